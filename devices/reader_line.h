#pragma once
// The serial line of a card or barcode reader object: the port, the watcher that notices when the
// line has something to say, and what it brought. The owning dialog never reads the line itself: the
// reader object calls the dialog's handler, and the handler asks the reader to parse.

#include <functional>
#include <memory>
#include <string>

#include "platform/serial/serial_control.h"

class QSocketNotifier;
class QWidget;

// Characters of the readers not yet cut into a code: one text for every serial reader object of the
// program. Each receive event appends to it; a cut code or the parser's length limit empties it, and
// so does constructing any reader object.
extern std::string ReaderRxBuffer;

// The message when a reader's port does not open.
inline constexpr const char kReaderPortError[] = "Error port for Reader!!";

class ReaderLine {
public:
    // Messages go through the host of owner's dialog (the application's host without an owner).
    explicit ReaderLine(QWidget* owner);
    ~ReaderLine();
    ReaderLine(const ReaderLine&) = delete;
    ReaderLine& operator=(const ReaderLine&) = delete;

    void SetReceiveHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    // Closes an open port, then opens port (a port name or a device path) with the settings text;
    // shows kReaderPortError when it does not open. True when open.
    bool Open(const std::string& port, const std::string& settings);
    void Close();
    bool IsOpen() const { return control_.IsOpen(); }
    SerialControl& Control() { return control_; }

    // One event of the line: the handler runs once with it. The watcher calls it with what the line
    // brought; the setup dialog and the tests may hand over an event themselves.
    void Deliver(SerialControl::Event event, std::string text);
    // While the handler runs: whether the event is a receive event and the characters it brought.
    bool IsReceiveEvent() const { return event_ == SerialControl::Event::Receive; }
    const std::string& Received() const { return received_; }

private:
    void OnActivity();

    QWidget* owner_;
    SerialControl control_;
    std::unique_ptr<QSocketNotifier> watcher_;
    std::function<void()> handler_;
    SerialControl::Event event_ = SerialControl::Event::None;
    std::string received_;
};
