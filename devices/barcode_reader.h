#pragma once
// Barcode scanner on a serial line: articles are scanned into the barcode search and the price-list
// edit. The scanner frames each code with '#' marks. Its settings are Bool\bBarcRS232
// (g_settingsFlags.bBarcRS232) and the port text Bool\sPortParams ("1,9600,N,8,1").
//
// Use in a dialog: a CBarcodeReaderComm member, SetReceiveHandler, OpenPort(1) in the
// initialisation; in the handler, Parse(code) == 1 delivers a complete code. The handler runs on the
// GUI thread from the event loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/reader_line.h"

// Splits a barcode port text: the number before the first comma is the port, the rest (trimmed of
// blanks) the serial settings. The port number, or 0 when the text is not usable (a port of 17 or
// more, or settings shorter than 8 characters).
int32_t SplitBarcodePortText(const char* text, std::string* settings);

class CBarcodeReaderComm {
public:
    // Empties the receive buffer. Messages go through the host of owner's dialog.
    explicit CBarcodeReaderComm(QWidget* owner = nullptr);
    virtual ~CBarcodeReaderComm();
    CBarcodeReaderComm(const CBarcodeReaderComm&) = delete;
    CBarcodeReaderComm& operator=(const CBarcodeReaderComm&) = delete;

    void SetReceiveHandler(std::function<void()> handler) { line_.SetReceiveHandler(std::move(handler)); }

    // open 1 opens the scanner's port ("Error port for Reader!!" when it does not open), 0 closes it.
    // Nothing without the scanner enabled; a port text that is not usable switches the scanner off
    // for the rest of the run (the settings file keeps its value). Always 1.
    int32_t OpenPort(int32_t open);
    bool IsPortOpen() const { return line_.IsOpen(); }
    ReaderLine& Line() { return line_; }

    // 0 scanner off or not a receive event, 1 a complete code in code, 4 incomplete.
    int32_t Parse(char* code, size_t codeSize);
    template <size_t N>
    int32_t Parse(char (&code)[N]) {
        return Parse(code, N);
    }
    const std::string& LastScan() const { return lastScan_; }

private:
    ReaderLine line_;
    std::string lastScan_;
};
