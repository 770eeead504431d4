#pragma once
// Serial (COM) and parallel (LPT) devices by the system's port names, written synchronously with a
// bounded wait. The POS printers and the customer display write through CommOpen/CommWrite/CommClose;
// the card and barcode readers receive through SerialControl (serial_control.h).
//
// Port names: a name holding '/' is a device path and is used as it stands; otherwise the
// environment value BROVAN_<NAME> (the name in upper case, e.g. BROVAN_COM1=/dev/ttyUSB0) names the
// device, so that a site can put a USB adapter behind COM1; otherwise COMn is /dev/ttyS<n-1> and
// LPTn is /dev/lp<n-1>.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct termios;

// The line settings a device record carries (the printer, display and reader records all do).
struct CommLineSettings {
    std::string port;     // "COM2", "LPT1" or a device path
    int32_t speed = 0;    // baud rate
    int32_t flowControl = 0;  // 0 none, 1 software (XON/XOFF), 2 hardware
    int32_t dataBits = 8;     // 5..8
    int32_t stopBits = 0;     // 0 one, 1 one and a half, 2 two
    int32_t parity = 0;       // 1 odd, 2 even, anything else none
};

// An open port; created by CommOpen, freed by CommClose.
struct CommDesc {
    int32_t printerPort = 0;  // the port name contains "lpt": no line set-up
    int32_t open = 0;
    uint32_t baud = 0;
    uint8_t dataBits = 0;
    uint8_t parity = 0;     // 1 odd, 2 even, else 0
    uint8_t stopBits = 0;
    uint8_t flowBits = 0;   // bit 0 DSR/DTR, bit 1 CTS/RTS, bit 2 XON/XOFF
    int handle = -1;
};

// The device file of a port name; empty when the name names no device.
std::string SerialDevicePath(std::string_view portName);

// Opens and configures the device, up to three attempts; nullptr on failure with nothing left open.
// The device is held exclusively: a second open of the same port fails while it is in use.
CommDesc* CommOpen(const CommLineSettings& settings);

// Any record with the device fields of the system's device records.
template <class DeviceRec>
    requires requires(const DeviceRec& r) {
        r.port;
        r.speed;
        r.flowControl;
        r.dataBits;
        r.stopBits;
        r.parity;
    }
CommDesc* CommOpen(const DeviceRec& rec) {
    CommLineSettings s;
    s.port = std::string(rec.port, ::strnlen(rec.port, sizeof rec.port));
    s.speed = rec.speed;
    s.flowControl = rec.flowControl;
    s.dataBits = rec.dataBits;
    s.stopBits = rec.stopBits;
    s.parity = rec.parity;
    return CommOpen(s);
}

// Writes every byte within 30 ms per byte plus 500 ms; count on success, 0 otherwise (a short write
// included).
int32_t CommWrite(CommDesc* desc, const void* bytes, size_t count);

// Drops DTR and purges a serial line, closes the device and frees the descriptor. Always 1.
int32_t CommClose(CommDesc* desc);

// Receives the layer's diagnostic lines (the trace file when the program installs it).
using CommTraceFn = void (*)(const char* line);
void CommSetTrace(CommTraceFn trace);
CommTraceFn CommTrace();

// Shared by CommOpen and SerialControl.
namespace serial_detail {

// Opens the device file for reading and writing, non-blocking, without becoming its controlling
// terminal, and takes it exclusively. -1 with the reason in error.
int OpenExclusive(const std::string& path, std::string* error);
// The raw line of the settings on top of tio. False with the reason when the line cannot take them.
bool MakeLineSettings(const CommLineSettings& settings, termios* tio, std::string* error);
// Raw line with the given settings, DTR and RTS on, both queues purged. False with the reason.
bool SetupLine(int fd, const CommLineSettings& settings, std::string* error);
void CloseDevice(int fd, bool dropLine);
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace serial_detail
