#include "devices/barcode_reader.h"

#include <algorithm>
#include <cstring>

#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/reader_text.h"

namespace {

constexpr size_t kDropAbove = 17;

}  // namespace

int32_t SplitBarcodePortText(const char* text, std::string* settings) {
    std::string_view whole(text);
    size_t comma = whole.find(',');
    const int32_t port = LeadingInt(std::string(whole.substr(0, comma)));
    *settings = comma == std::string_view::npos ? std::string() : std::string(TrimmedView(whole.substr(comma + 1)));
    // A negative number names no port: like 0 it switches the reader off.
    return port > 0 && port < 17 && settings->size() >= 8 ? port : 0;
}

CBarcodeReaderComm::CBarcodeReaderComm(QWidget* owner) : line_(owner) {
    ReaderRxBuffer.clear();
}

CBarcodeReaderComm::~CBarcodeReaderComm() = default;

int32_t CBarcodeReaderComm::OpenPort(int32_t open) {
    if (g_settingsFlags.bBarcRS232 == 0)
        return 1;
    std::string settings;
    const int32_t port = SplitBarcodePortText(g_settingsFlags.sPortParams, &settings);
    if (port == 0) {
        g_settingsFlags.bBarcRS232 = 0;
        return 1;
    }
    if (open != 0)
        line_.Open("COM" + std::to_string(port), settings);
    else
        line_.Close();
    return 1;
}

int32_t CBarcodeReaderComm::Parse(char* code, size_t codeSize) {
    if (g_settingsFlags.bBarcRS232 == 0 || !line_.IsReceiveEvent())
        return 0;
    ReaderRxBuffer += line_.Received();
    const std::string& buffer = ReaderRxBuffer;
    const int size = static_cast<int>(buffer.size());
    const int open = FindText(buffer, "#", 0);
    // The closing mark must be among the last three characters, and must not be the opening mark
    // itself: a scanner that sends one character per event would else deliver empty codes.
    const int close = open < 0 ? -1 : FindText(buffer, "#", std::max(size - 3, open + 1));
    if (open >= 0 && close >= 0) {
        lastScan_ = std::string(TrimmedView(std::string_view(buffer).substr(open + 1, close - open - 1)));
        StrCopyBounded(code, codeSize, lastScan_);
        ReaderRxBuffer.clear();
        return 1;
    }
    if (buffer.size() > kDropAbove)
        ReaderRxBuffer.clear();
    return 4;
}
