#pragma once
// The serial line of a card or barcode reader: a port by number or name, its settings text
// ("9600,N,8,1"), open and close, and the characters that arrived. Nothing here waits: the owner
// watches Fd() (a QSocketNotifier in a dialog) and calls Receive when the line becomes readable.

#include <string>
#include <string_view>

#include "platform/serial/serial_port.h"

// "speed,parity,data bits,stop bits": parity N, O or E (any case), stop bits 1, 1.5 or 2. False when
// the text cannot be read; settings is then unchanged.
bool ParseSettingsText(std::string_view text, CommLineSettings* settings);

class SerialControl {
public:
    enum class Event { None, Receive, Hangup };

    SerialControl() = default;
    ~SerialControl();
    SerialControl(const SerialControl&) = delete;
    SerialControl& operator=(const SerialControl&) = delete;

    // COM<number>.
    void SetCommPort(int number);
    void SetPortName(std::string name) { settings_.port = std::move(name); }
    const std::string& PortName() const { return settings_.port; }
    // False when the text cannot be read; the port then does not open.
    bool SetSettings(std::string_view text);

    // One attempt; false with the reason in error. An open port is closed first.
    bool Open(std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Appends everything that has arrived to text: Receive when characters arrived, None when
    // nothing was waiting, Hangup when the device has gone away (it stays open until Close).
    Event Receive(std::string* text);

private:
    CommLineSettings settings_;
    bool settingsValid_ = false;
    int fd_ = -1;
};
