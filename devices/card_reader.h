#pragma once
// Card and i-Button readers on a serial line: operators log in and authorise actions with a card or
// a key instead of typing their code. The reader settings are the program's blocks: the reader type
// and i-Button model (g_settingsFlags.Tip, .iModelCR), the reader configuration name
// (qparams.CardReaderName) and the framing of g_cardReaderParams.
//
// Use in a dialog (login, permission prompt):
//
//     CCardReaderComm reader_{this};                  // a member; empties the receive buffer
//     reader_.SetReceiveHandler([this] { OnReader(); });
//     reader_.OpenPort(1);                            // in the initialisation; the destructor closes
//     void OnReader() {
//         char code[32];
//         if (g_settingsFlags.Tip > 0 && reader_.ParseLogin(code) == 2) { /* fill, then OK */ }
//     }
//
// The handler runs on the GUI thread from the event loop (a socket notifier on the line) whenever
// the line has something to say; it must not wait.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/reader_line.h"

struct CardReaderParams;

// The port number of the reader's port name, read from its fourth character on ("COM3" gives 3, 0
// when there is nothing), and its settings text "speed,parity,data bits,stop bits" ("9600,N,8,1").
int32_t ReaderCommSettings(const CardReaderParams& params, std::string* settings);

class CCardReaderComm {
public:
    // Empties the receive buffer. Messages go through the host of owner's dialog.
    explicit CCardReaderComm(QWidget* owner = nullptr);
    virtual ~CCardReaderComm();
    CCardReaderComm(const CCardReaderComm&) = delete;
    CCardReaderComm& operator=(const CCardReaderComm&) = delete;

    void SetReceiveHandler(std::function<void()> handler) { line_.SetReceiveHandler(std::move(handler)); }

    // open 1 opens the reader's port ("Error port for Reader!!" when it does not open), 0 closes it.
    // Nothing happens without a reader configuration or for the OPOS types (5 and above). Always 1.
    int32_t OpenPort(int32_t open);
    bool IsPortOpen() const { return line_.IsOpen(); }
    ReaderLine& Line() { return line_; }

    // In the receive handler of the login and permission dialogs: 0 not a receive event, 1 nothing
    // to deliver (or not a serial reader type), 2 a complete code in code, 4 incomplete.
    int32_t ParseLogin(char* code, size_t codeSize);
    template <size_t N>
    int32_t ParseLogin(char (&code)[N]) {
        return ParseLogin(code, N);
    }
    // The same cut for the reader setup dialog, for any reader type; raw receives the whole buffer
    // text of every receive event.
    int32_t ParseSetup(char* code, size_t codeSize, char* raw, size_t rawSize);

    // An i-Button number (eight hexadecimal digits, first byte least significant) as the code: the
    // last iLen1 characters of the number formatted with ten digits.
    static void ParseIButton(const char* text, int32_t length, char* code, size_t codeSize);

    // What the last parse found: marker positions (-1 when not found) and the code.
    struct Positions {
        int p1 = -1, d1 = -1, p2 = -1, d2 = -1, p5 = -1, p6 = -1;
    };
    const Positions& LastPositions() const { return positions_; }
    const std::string& LastCode() const { return lastCode_; }

private:
    int32_t Cut(char* code, size_t codeSize, size_t dropAbove);

    ReaderLine line_;
    Positions positions_;
    std::string lastCode_;
};
