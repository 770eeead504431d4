/*
 * Maps port names to device paths, opens devices for one user at a time, and sets up, writes to
 * and closes serial lines. CommOpen and the serial_detail functions share the same path:
 * OpenExclusive locks the device, SetupLine applies the settings through MakeLineSettings, and
 * CloseDevice undoes it. Printer ports are opened the same way but get no line settings.
 * Descriptors are non-blocking, so CommWrite waits with poll up to a deadline. A descriptor from
 * CommOpen belongs to the caller until CommClose.
 */
#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// One trace function for the whole program; while it is null, Trace returns before it formats
// anything.
CommTraceFn g_trace = nullptr;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number after a prefix such as "COM" (any case): "COM10" gives 10; 0 when the rest is not a
// plain positive number.
int PortNumber(std::string_view name, std::string_view prefix) {
    // A name that is only the prefix, such as "COM", has no number and gives 0 as well.
    if (name.size() <= prefix.size() || Lower(name.substr(0, prefix.size())) != Lower(prefix))
        return 0;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        // The limit is tested before the next digit is added, so 99999 is the largest result and n
        // cannot overflow.
        if (c < '0' || c > '9' || n > 9999)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// termios takes its own codes for speeds, so a speed without an entry in the table below cannot be
// set.
struct BaudEntry {
    int32_t speed;
    speed_t code;
};

constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},
    {150, B150},       {200, B200},       {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// Looks at the path as well as the name, because a port name may be mapped to a printer device
// through the environment.
bool IsPrinterPort(std::string_view name, const std::string& path) {
    std::string lowerPath = Lower(path);
    return Lower(name).find("lpt") != std::string::npos || lowerPath.find("lpt") != std::string::npos ||
           lowerPath.starts_with("/dev/lp") || lowerPath.starts_with("/dev/usb/lp");
}

// Setting 1 gives 4, which MakeLineSettings turns into XON/XOFF; setting 2 gives 3, whose bit 2 it
// turns into RTS/CTS. Other values mean no flow control.
uint8_t FlowBits(int32_t flowControl) {
    if (flowControl == 1)
        return 4;
    if (flowControl == 2)
        return 3;
    return 0;
}

// The bytes as a trace line may show them: control bytes become dots.
std::string PrintableText(const void* bytes, size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(p[i] < 0x20 || p[i] == 0x7f ? '.' : static_cast<char>(p[i]));
    return out;
}

}  // namespace

namespace serial_detail {

void Trace(const char* format, ...) {
    if (g_trace == nullptr)
        return;
    // A longer line is cut to 511 characters, so a trace of a long write shows only its beginning.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_trace(line);
}

int OpenExclusive(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error)
            *error = "no such port";
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads from blocking. O_NOCTTY
    // keeps the line from becoming the controlling terminal, and O_CLOEXEC keeps it, and the lock
    // with it, out of programs started later.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return -1;
    }
    // The lock keeps out every program that asks for it; TIOCEXCL keeps out the rest of this user.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error = path + ": in use";
        ::close(fd);
        return -1;
    }
    // Only a terminal knows TIOCEXCL; a printer device or plain file relies on the lock alone.
    if (::isatty(fd) != 0 && ::ioctl(fd, TIOCEXCL) != 0) {
        if (error)
            *error = path + ": in use";
        ::close(fd);
        return -1;
    }
    return fd;
}

// Checks speed, data bits and stop bits before it changes anything, so tio is as it was after a
// failure. Flags not named here keep the values the caller put in.
bool MakeLineSettings(const CommLineSettings& settings, termios* tio, std::string* error) {
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    const BaudEntry* baud = nullptr;
    for (const BaudEntry& b : kBauds) {
        if (b.speed == settings.speed)
            baud = &b;
    }
    if (baud == nullptr)
        return fail("unsupported speed");
    tcflag_t size = 0;
    switch (settings.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return fail("unsupported data bits");
    }
    if (settings.stopBits < 0 || settings.stopBits > 2)
        return fail("unsupported stop bits");

    // Turns off whatever would change, swallow or act on bytes. With ICRNL, for one, a carriage
    // return from a reader would arrive as a newline, and with ISIG a control byte could raise a
    // signal.
    tio->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                           IXOFF | IXANY | INPCK);
    tio->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    // CREAD turns the receiver on, and CLOCAL ignores the carrier line, so a device that does not
    // drive it still works.
    tio->c_cflag |= CREAD | CLOCAL | size;
    // 1 is odd and 2 is even; any other value leaves parity off, since the flags were cleared
    // above.
    if (settings.parity == 1)
        tio->c_cflag |= PARENB | PARODD;
    else if (settings.parity == 2)
        tio->c_cflag |= PARENB;
    if (settings.parity == 1 || settings.parity == 2)
        tio->c_iflag |= INPCK;
    // One and a half stop bits do not exist here; two is the nearest that keeps the receiver in step.
    if (settings.stopBits != 0)
        tio->c_cflag |= CSTOPB;
    // The DSR/DTR handshake has no counterpart: DTR simply stays on.
    uint8_t flow = FlowBits(settings.flowControl);
    if ((flow & 2) != 0)
        tio->c_cflag |= CRTSCTS;
    if ((flow & 4) != 0) {
        tio->c_iflag |= IXON | IXOFF;
        // The usual XON and XOFF characters, Ctrl-Q and Ctrl-S; with this handshake they steer the
        // flow and do not reach the reader as data.
        tio->c_cc[VSTART] = 17;
        tio->c_cc[VSTOP] = 19;
    }
    // A read returns what is there; with nothing there a non-blocking read says so (EAGAIN) and an
    // end of file means the line has gone.
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;
    ::cfsetispeed(tio, baud->code);
    ::cfsetospeed(tio, baud->code);
    return true;
}

bool SetupLine(int fd, const CommLineSettings& settings, std::string* error) {
    // Starts from the line's present settings, so what MakeLineSettings does not touch stays as
    // the system had it. The call fails on anything that is not a terminal.
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        if (error)
            *error = "not a serial line";
        return false;
    }
    if (!MakeLineSettings(settings, &tio, error))
        return false;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        if (error)
            *error = "the line settings were refused";
        return false;
    }
    // Raises DTR and RTS to tell the device that this side is ready. The flush after it drops
    // bytes received or queued under the previous settings.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

// With dropLine it lets pending output go out and lowers DTR first; without it, as for printers or
// a failed setup, it only gives up exclusive use and closes. A negative fd is ignored, so closing
// twice does no harm to a caller that resets its own.
void CloseDevice(int fd, bool dropLine) {
    if (fd < 0)
        return;
    if (dropLine) {
        // What was written still goes out (a flush would cut the tail of the last text); only a
        // device that holds the line stopped loses what is left after a bounded wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Stays 0 when the device cannot tell its queue length, so there is no wait then and only
        // input is dropped. Otherwise the queue is asked every 5 ms, and output still left after 2
        // s is discarded too.
        int pending = 0;
        while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 && std::chrono::steady_clock::now() < deadline)
            ::usleep(5000);
        ::tcflush(fd, pending > 0 ? TCIOFLUSH : TCIFLUSH);
        int lines = TIOCM_DTR;
        ::ioctl(fd, TIOCMBIC, &lines);
    }
    // Exclusive mode belongs to the terminal and not to this descriptor, so it is lifted before
    // the close.
    if (::isatty(fd) != 0)
        ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

}  // namespace serial_detail

using serial_detail::Trace;

void CommSetTrace(CommTraceFn trace) {
    g_trace = trace;
}

CommTraceFn CommTrace() {
    return g_trace;
}

// Tries a path, then the environment, then the COM and LPT numbers. An empty result means no such
// port, and OpenExclusive refuses it with that reason.
std::string SerialDevicePath(std::string_view portName) {
    if (portName.empty())
        return {};
    if (portName.find('/') != std::string_view::npos)
        return std::string(portName);
    // "com3" looks for BROVAN_COM3, so a port can be pointed at another device, a USB adapter for
    // example. A character other than a letter or digit ends the search with an empty path.
    std::string variable = "BROVAN_";
    for (char c : portName) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return {};
        variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (const char* mapped = std::getenv(variable.c_str()); mapped != nullptr && *mapped != '\0')
        return mapped;
    // COM ports count from 1 and the devices from 0: COM1 is /dev/ttyS0 and COM10 is /dev/ttyS9.
    // LPT numbers below are shifted the same way.
    if (int n = PortNumber(portName, "COM"); n > 0)
        return "/dev/ttyS" + std::to_string(n - 1);
    if (int n = PortNumber(portName, "LPT"); n > 0)
        return "/dev/lp" + std::to_string(n - 1);
    return {};
}

// Returns a new descriptor that the caller gives back through CommClose, or null after three
// failed attempts, which follow each other without a pause.
CommDesc* CommOpen(const CommLineSettings& settings) {
    auto* desc = new CommDesc;
    desc->baud = static_cast<uint32_t>(settings.speed);
    desc->dataBits = static_cast<uint8_t>(settings.dataBits);
    // Records what the line will really use: MakeLineSettings treats values other than 1 and 2 as
    // no parity.
    desc->parity = static_cast<uint8_t>(settings.parity == 1 || settings.parity == 2 ? settings.parity : 0);
    desc->stopBits = static_cast<uint8_t>(settings.stopBits);
    desc->flowBits = FlowBits(settings.flowControl);
    const std::string path = SerialDevicePath(settings.port);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = serial_detail::OpenExclusive(path, nullptr);
        if (fd < 0) {
            Trace("CommOpen(), Cannot open comm port handle");
            continue;
        }
        // A printer device is no terminal, so SetupLine would fail on it.
        if (IsPrinterPort(settings.port, path)) {
            desc->handle = fd;
            desc->open = 1;
            desc->printerPort = 1;
            return desc;
        }
        if (!serial_detail::SetupLine(fd, settings, nullptr)) {
            Trace("SetupConenction() Failed: SetCommState");
            Trace("CommCreate(), SetupConenction ");
            // Has to come before the next attempt, which would otherwise find the device locked by
            // this one.
            serial_detail::CloseDevice(fd, false);
            continue;
        }
        desc->handle = fd;
        desc->open = 1;
        Trace("CommCreate(), Connected");
        return desc;
    }
    delete desc;
    return nullptr;
}

// Gives count once all bytes were accepted, or 0 on failure or timeout, even if part of the text
// had already gone out. The limit on count keeps the result within int32_t.
int32_t CommWrite(CommDesc* desc, const void* bytes, size_t count) {
    if (desc == nullptr || desc->handle < 0 || count > INT32_MAX)
        return 0;
    Trace("CommWrite(), line = %s", PrintableText(bytes, count).c_str());
    using Clock = std::chrono::steady_clock;
    // Half a second plus 30 ms per byte, so slow lines get time in proportion: 100 bytes may take
    // 3.5 s in all.
    const auto deadline = Clock::now() + std::chrono::milliseconds(500 + 30 * static_cast<int64_t>(count));
    const auto* p = static_cast<const unsigned char*>(bytes);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(desc->handle, p + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN only means that the output queue is full; it goes on to the wait below.
        if (n < 0 && errno != EAGAIN) {
            Trace("CommWrite(), WriteFile failed, error = %d", errno);
            return 0;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        // Waits for room for no longer than the time left. A timeout or a signal leads back to
        // another write, after which the deadline decides.
        pollfd pfd{desc->handle, POLLOUT, 0};
        if (::poll(&pfd, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            Trace("CommWrite(), WriteFile failed, error = %d", errno);
            return 0;
        }
    }
    Trace("CommWrite(), ok = %d", static_cast<int>(count));
    return static_cast<int32_t>(count);
}

int32_t CommClose(CommDesc* desc) {
    if (desc == nullptr)
        return 1;
    // Only an open serial line has output to wait for and a DTR to lower; a printer port is just
    // closed.
    const bool serialLine = desc->open != 0 && desc->printerPort == 0;
    desc->open = 0;
    serial_detail::CloseDevice(desc->handle, serialLine);
    delete desc;
    return 1;
}
