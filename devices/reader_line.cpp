#include "devices/reader_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "common/trace.h"
#include "platform/gui/host.h"

std::string ReaderRxBuffer;

namespace {

void TraceSerialLine(const char* line) {
    TraceWrite("%s", line);
}

// The serial layer's diagnostic lines go to the trace file of the program.
const bool kSerialTraceInstalled = (CommSetTrace(&TraceSerialLine), true);

}  // namespace

ReaderLine::ReaderLine(QWidget* owner) : owner_(owner) {}

ReaderLine::~ReaderLine() {
    Close();
}

bool ReaderLine::Open(const std::string& port, const std::string& settings) {
    Close();
    control_.SetPortName(port);
    control_.SetSettings(settings);
    std::string error;
    if (!control_.Open(&error)) {
        TraceWrite("Reader port %s: %s", port.c_str(), error.c_str());
        gui::HostFor(owner_).Message(kReaderPortError);
        return false;
    }
    // The watcher needs the application's event loop; without one the owner hands events over.
    if (QCoreApplication::instance() != nullptr) {
        if (!watcher_) {
            watcher_ = std::make_unique<QSocketNotifier>(QSocketNotifier::Read);
            QObject::connect(watcher_.get(), &QSocketNotifier::activated, [this] { OnActivity(); });
        }
        watcher_->setSocket(control_.Fd());
        watcher_->setEnabled(true);
    }
    return true;
}

void ReaderLine::Close() {
    // The watcher is kept: Close may come from the handler that the watcher itself is running.
    if (watcher_)
        watcher_->setEnabled(false);
    control_.Close();
}

void ReaderLine::OnActivity() {
    std::string text;
    SerialControl::Event event = control_.Receive(&text);
    if (event == SerialControl::Event::Hangup && watcher_)
        watcher_->setEnabled(false);  // a line that has gone stays readable; stop listening to it
    if (event != SerialControl::Event::None)
        Deliver(event, std::move(text));
}

void ReaderLine::Deliver(SerialControl::Event event, std::string text) {
    event_ = event;
    received_ = std::move(text);
    if (handler_)
        handler_();
    event_ = SerialControl::Event::None;
    received_.clear();
}
