/*
 * Turns settings text into line settings and drives one serial port with them, leaving the device
 * work to serial_detail. Settings must have been read successfully before Open gets as far as the
 * device, and the descriptor is kept only once the line is set up. Receive then drains the
 * non-blocking descriptor until nothing is left or the line has gone.
 */
#include "platform/serial/serial_control.h"

#include <unistd.h>

#include <cerrno>

namespace {

// A whole decimal number of at most seven digits.
bool ReadNumber(std::string_view text, int32_t* value) {
    // Seven digits reach 9999999 at most, so the sum below cannot overflow an int32_t.
    if (text.empty() || text.size() > 7)
        return false;
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *value = n;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParseSettingsText(std::string_view text, CommLineSettings* settings) {
    std::string_view fields[4];
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',');
        // The first three fields need a comma after them and the fourth must have none: "9600,N,8"
        // fails at the third field, "9600,N,8,1,x" at the fourth.
        if ((i < 3) != (comma != std::string_view::npos))
            return false;
        fields[i] = Trimmed(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    // Works on a copy, so a failure in a later field leaves the caller's settings untouched.
    CommLineSettings s = *settings;
    if (!ReadNumber(fields[0], &s.speed) || s.speed == 0 || !ReadNumber(fields[2], &s.dataBits))
        return false;
    if (fields[1].size() != 1)
        return false;
    switch (fields[1][0]) {
        case 'N': case 'n': s.parity = 0; break;
        case 'O': case 'o': s.parity = 1; break;
        case 'E': case 'e': s.parity = 2; break;
        default: return false;
    }
    // The value stored is a code and not the count: "1" gives 0, "1.5" gives 1 and "2" gives 2.
    if (fields[3] == "1")
        s.stopBits = 0;
    else if (fields[3] == "1.5")
        s.stopBits = 1;
    else if (fields[3] == "2")
        s.stopBits = 2;
    else
        return false;
    *settings = s;
    return true;
}

SerialControl::~SerialControl() {
    Close();
}

void SerialControl::SetCommPort(int number) {
    settings_.port = "COM" + std::to_string(number);
}

bool SerialControl::SetSettings(std::string_view text) {
    settingsValid_ = ParseSettingsText(text, &settings_);
    return settingsValid_;
}

bool SerialControl::Open(std::string* error) {
    Close();
    if (!settingsValid_) {
        if (error)
            *error = "no usable line settings";
        return false;
    }
    int fd = serial_detail::OpenExclusive(SerialDevicePath(settings_.port), error);
    if (fd < 0)
        return false;
    if (!serial_detail::SetupLine(fd, settings_, error)) {
        // The line was never set up, so there is no output to wait for.
        serial_detail::CloseDevice(fd, false);
        return false;
    }
    fd_ = fd;
    return true;
}

void SerialControl::Close() {
    serial_detail::CloseDevice(fd_, fd_ >= 0);
    fd_ = -1;
}

SerialControl::Event SerialControl::Receive(std::string* text) {
    if (fd_ < 0)
        return Event::None;
    bool received = false;
    char chunk[256];
    for (;;) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            text->append(chunk, static_cast<size_t>(n));
            received = true;
            continue;
        }
        // A signal interrupted the read before any data came; it says nothing about the line.
        if (n < 0 && errno == EINTR)
            continue;
        // Everything waiting has been read.
        if (n < 0 && errno == EAGAIN)
            return received ? Event::Receive : Event::None;
        // End of file, or EIO once the other end of the line has gone.
        return received ? Event::Receive : Event::Hangup;
    }
}
