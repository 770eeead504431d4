/*
 * Drives the customer display over one serial handle, g_lcdDisplay.comm, where null means closed.
 * QLcdOpen fills it and QLcdClose empties it; between the two, QLcdPrintf sends translated text
 * and QLcdCmd sends stored escape sequences. On a closed port the two differ: a non-empty text
 * still counts as success, a command counts as 0 bytes.
 */
#include "common/lcd_output.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "common/cp1250.h"
#include "common/display_settings.h"
#include "common/params.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/serial/serial_port.h"

int QLcdOpen() {
    TraceWrite("QOpen(), Učitavanje parametara");
    if (StrIsSpaces(qparams.iLcd) != 0) {
        return 0;
    }
    TraceWrite("Open and seting communication port Lcd-a");
    // An already open port is kept, so a second call without a close opens nothing new and still
    // gives 1.
    if (g_lcdDisplay.comm == nullptr) {
        g_lcdDisplay.comm = CommOpen(g_lcdDisplay.device);
    }
    if (g_lcdDisplay.comm == nullptr) {
        TraceWrite("Error port for Lcd!!");
    }
    const int ok = g_lcdDisplay.comm != nullptr ? 1 : 0;
    TraceWrite("QOpen(), ok = %d", ok);
    return ok;
}

int QLcdPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = Cp1250Format(format, args);
    va_end(args);
    // Applied after the conversion, so the limit counts CP1250 bytes: a text of 1500 bytes loses
    // its last 477.
    if (line.size() > 1023) {
        line.resize(1023);
    }
    // Cuts at an embedded zero byte, so that the size sent matches the zero-terminated text that
    // is translated.
    line.resize(std::strlen(line.c_str()));
    if (line.empty()) {
        return 0;
    }
    CodeTranslate(g_lcdDisplay.codeTable.from, g_lcdDisplay.codeTable.to, line.data());
    if (g_lcdDisplay.comm == nullptr) {
        return 1;
    }
    return CommWrite(g_lcdDisplay.comm, line.data(), line.size()) != 0 ? 1 : 0;
}

int QLcdCmd(int32_t slot) {
    TraceWrite("QLcdCmd()");
    int written = 0;
    if (slot >= 0 && slot < kLcdCmdCount) {
        const int length = EscSeqLen(g_lcdDisplay.escapes[slot]);
        if (length >= 1 && g_lcdDisplay.comm != nullptr) {
            written = CommWrite(g_lcdDisplay.comm, g_lcdDisplay.escapes[slot], static_cast<size_t>(length));
        }
    }
    TraceWrite("QLcdCmd(), ok = %d", written);
    return written;
}

int QLcdClose() {
    TraceWrite("QLcdClose()");
    if (g_lcdDisplay.comm != nullptr) {
        CommClose(g_lcdDisplay.comm);
        // Null lets the next QLcdOpen open the port again and makes a repeated close harmless.
        g_lcdDisplay.comm = nullptr;
    }
    TraceWrite("QLcdClose()");
    return 1;
}
