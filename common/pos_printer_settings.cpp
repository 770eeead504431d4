/*
 * Fills the printer records from the configuration table. QGetRimParams runs the whole load for
 * one printer: it clears the record, reads the port and line settings, picks the code-page table,
 * and last fetches the escape commands under the model name just read. ParseByteList turns the
 * decimal lists of both commands and tables into bytes. CodeTranslate later applies the loaded
 * table to outgoing text. The loaders that take a record also serve records outside g_posPrinters.
 */
#include "common/pos_printer_settings.h"

#include <cstring>
#include <string_view>

#include "common/db_config.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/sql/text.h"

PosPrinterRec g_posPrinters[kPosPrinterCount] = {};

// Indexed by EscCmdSlot, so the order here must match the enum; a key out of place would load its
// command into another slot.
const char* const kEscCmdKeys[kEscCmdCount] = {
    "CMD_INIT",  "CMD_DRAWER", "CMD_DBL_ON", "CMD_DBL_OFF", "CMD_COND_ON", "CMD_COND_OFF", "CMD_UNDER_ON", "CMD_UNDER_OFF",
    "CMD_CUT",   "CMD_SKIP",   "CMD_LF",     "CMD_FF",      "CMD_DRAFT",   "CMD_BOLD_ON",  "CMD_BOLD_OFF",
};

namespace {

constexpr char kPrinterGroup[] = "ppos_printer";
constexpr char kEscGroup[] = "spos";
constexpr char kCodePageGroup[] = "upos_cp";
constexpr size_t kScanChars = 255;

bool ValidPrinter(int32_t n) {
    return n >= 1 && n <= kPosPrinterCount;
}

// Reduces a text of blanks to an empty view, so callers need one test for both cases.
std::string_view Blank(std::string_view text) {
    return IsBlankText(text) ? std::string_view() : text;
}

}  // namespace

const char* PosPrinterRoman(int n) {
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V"};
    return ValidPrinter(n) ? kRoman[n - 1] : "?";
}

size_t ParseByteList(const char* text, unsigned char* out, size_t cap, bool stopAtZero) {
    if (cap == 0) {
        return 0;
    }
    size_t count = 0;
    bool inRun = false;
    unsigned value = 0;
    auto endRun = [&]() {
        // Leaves room for the closing zero: with cap 64 at most 63 bytes are stored and further
        // runs are dropped.
        if (inRun && count + 1 < cap) {
            out[count++] = static_cast<unsigned char>(value);
        }
        inRun = false;
        value = 0;
    };
    for (size_t i = 0; text != nullptr && text[i] != '\0' && i < kScanChars; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            inRun = true;
            // Reducing at each digit keeps long runs from overflowing and gives the same
            // remainder: 300 goes 3, 30, 44.
            value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
        } else {
            endRun();
        }
    }
    // Stores a run that reaches the end of the text or the scan limit, such as the 64 in "27,64",
    // which no separator closes.
    endRun();
    if (stopAtZero) {
        // The list 27, 0, 5 is cut to one byte, and the two bytes after it are cleared.
        const size_t end = strnlen(reinterpret_cast<const char*>(out), count);
        std::memset(out + end, 0, count - end);
        count = end;
    }
    out[count] = 0;
    return count;
}

int32_t ParityCode(const char* text) {
    char upper[16];
    sql::CopyText(upper, sizeof upper, text != nullptr ? text : "", sizeof upper);
    for (char* c = upper; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
    if (std::strcmp(upper, "ODD") == 0) {
        return 1;
    }
    return std::strcmp(upper, "EVEN") == 0 ? 2 : 0;
}

int32_t FlowControlCode(const char* text) {
    std::string_view t(text != nullptr ? text : "");
    if (t == "XON/XOFF" || t == "SOFTWARE") {
        return 1;
    }
    return t == "HARDWARE" || t == "RTS/CTS" ? 2 : 0;
}

void ReadPrinterParams(PosPrinterRec& p, const char* name, bool first, bool lineSettings) {
    char text[16];
    ConfigGetString(name, kPrinterGroup, "", "naziv", "DEFAULT", p.naziv, 64);
    ConfigGetString(name, kPrinterGroup, "", "port", "WIN_PRN", p.device.port, 10);
    ConfigGetString(name, kPrinterGroup, "", "szPrintSer", "", p.szPrintSer, 64);
    p.bPrintSer = ConfigGetInt(name, kPrinterGroup, "", "bPrintSer", 0, 1, 0);
    p.bRaw = ConfigGetInt(name, kPrinterGroup, "", "bRaw", 0, 1, first ? 1 : 0);
    // Stops before the header, line and cutter fields, which then keep what the record held.
    if (!lineSettings) {
        return;
    }
    p.bUpHeader = ConfigGetInt(name, kPrinterGroup, "", "bUpHeader", 0, 1, first ? 0 : 1);
    p.device.speed = ConfigGetInt(name, kPrinterGroup, "", "speed", 1200, 128000, 9600);
    ConfigGetString(name, kPrinterGroup, "", "parity", "NONE", text, 10);
    p.device.parity = ParityCode(text);
    p.device.dataBits = ConfigGetInt(name, kPrinterGroup, "", "databits", 5, 8, 8);
    p.device.stopBits = ConfigGetInt(name, kPrinterGroup, "", "stopbits", 0, 2, 0);
    p.iSjekac = ConfigGetInt(name, kPrinterGroup, "", "iSjekac", 0, 10, 4);
    p.iSecW = ConfigGetInt(name, kPrinterGroup, "", "iSecW", 0, 1000, 0);
    ConfigGetString(name, kPrinterGroup, "", "flowcontrol", "NONE", text, 10);
    p.device.flowControl = FlowControlCode(text);
    // Must follow the reading of bUpHeader, because it overrides the configured value for the
    // first printer.
    if (first && g_settingsFlags.bBillLogo != 0) {
        p.bUpHeader = 1;
    }
}

int QGetPrinterParams(int32_t n) {
    if (ValidPrinter(n)) {
        ReadPrinterParams(g_posPrinters[n - 1], g_activePrinterNames.Printer[n - 1], n == 1, true);
    }
    return 1;
}

void ReadEscCommand(EscCmdTable& table, const char* model, int slot, const char* key) {
    if (slot < 0 || slot >= kEscCmdCount) {
        return;
    }
    unsigned char* cmd = table.cmd[slot];
    char text[kConfigValueSize];
    ConfigGetString(kConfigProgramWide, kEscGroup, model, key, "", text, 256);
    // Clears what an earlier, longer command left behind, so the zeros that end the new one follow
    // directly.
    std::memset(cmd, 0, kEscCmdSize);
    // Kept as text because PosSkipLines reads a number from it.
    if (slot == kCmdSkip) {
        sql::CopyText(reinterpret_cast<char*>(cmd), kEscCmdSize, text, kEscCmdSize - 1);
        return;
    }
    // At most 63 bytes: the slot keeps its closing zero.
    size_t count = Blank(text).empty() ? 0 : ParseByteList(text, cmd, kEscCmdSize, false);
    // Catches a list that starts with 0 as well as an empty one, so the line-feed slot never
    // begins with a zero byte.
    if (slot == kCmdLf && (count == 0 || cmd[0] == 0)) {
        std::memset(cmd, 0, kEscCmdSize);
        cmd[0] = 10;
    }
}

void QGetEscOne(int32_t n, const char* model, int slot, const char* key) {
    if (ValidPrinter(n)) {
        ReadEscCommand(g_posPrinters[n - 1].escapes, model, slot, key);
    }
}

int QGetEsc(int32_t n, const char* model) {
    TraceWrite("QGetEsc()");
    for (int slot = 0; slot < kEscCmdCount; ++slot) {
        QGetEscOne(n, model, slot, kEscCmdKeys[slot]);
    }
    TraceWrite("QGetEsc(), always ok  = 1");
    return 1;
}

int QGetCodeTrans(const char* codePage, unsigned char* from, unsigned char* to) {
    TraceWrite("QGetCodeTrans()");
    struct List {
        const char* key;
        unsigned char* bytes;
    };
    int result = 1;
    for (const List& list : {List{"from", from}, List{"to", to}}) {
        char text[kConfigValueSize];
        ConfigGetString(kConfigProgramWide, kCodePageGroup, codePage, list.key, "", text, 256);
        // A missing "from" list ends the loop before "to" is read.
        if (Blank(text).empty() || ParseByteList(text, list.bytes, 256, false) == 0) {
            result = 0;
            break;
        }
    }
    // Both lists are cleared together, since one without the other has no pairs; CodeTranslate
    // then leaves text unchanged.
    if (result == 0) {
        std::memset(from, 0, 256);
        std::memset(to, 0, 256);
    }
    TraceWrite("QGetCodeTrans(), ok = %d", result);
    return result;
}

void CodeTranslate(const unsigned char* from, const unsigned char* to, char* text) {
    // The ends of the list are trimmed like a text, without moving the positions, so that from[k]
    // keeps its partner to[k].
    size_t end = strnlen(reinterpret_cast<const char*>(from), 256);
    while (end > 0 && (from[end - 1] == ' ' || from[end - 1] == '\t' || from[end - 1] == '\n' || from[end - 1] == '\r')) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && (from[begin] == ' ' || from[begin] == '\t')) {
        ++begin;
    }
    if (begin == end || text == nullptr) {
        return;
    }
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        for (size_t k = begin; k < end; ++k) {
            // The first pair with a usable partner wins; where "to" is shorter its zeros are
            // skipped and the byte stays as it was. Each byte is translated once: with from 165,
            // 185 and to 164, 165, a 185 becomes 165 and is not turned into 164.
            if (from[k] == c && to[k] != 0) {
                text[i] = static_cast<char>(to[k]);
                break;
            }
        }
    }
}

void LoadPosPrinterSettings(PosPrinterRec& p, const char* name, bool first, bool lineSettings) {
    // This also wipes comm and file without closing them, so the printer's job must be closed
    // before its settings are loaded.
    std::memset(&p, 0, sizeof p);
    ReadPrinterParams(p, name, first, lineSettings);
    // Has to come before the code-page choice, which depends on windowsPrinter. A printer with no
    // port configured lands here too, WIN_PRN being the default.
    if (std::strncmp(p.device.port, "WIN_PRN", 7) == 0) {
        std::snprintf(p.device.port, sizeof p.device.port, "FILE");
        p.windowsPrinter = 1;
    }
    if (p.windowsPrinter == 0) {
        ConfigGetString(name, kPrinterGroup, "", "CMD_CP", "1250->852", p.CMD_CP, 12);
        if (!Blank(p.CMD_CP).empty() && QGetCodeTrans(p.CMD_CP, p.codeTable.from, p.codeTable.to) == 0) {
            // Loading goes on with an empty table, so texts go out untranslated.
            TraceWrite("Error QGetCodeTrans!!");
        }
    } else {
        // The table stays zeroed, so the spool file keeps the CP1250 bytes that PrintSpoolAsText
        // expects.
        std::snprintf(p.CMD_CP, sizeof p.CMD_CP, "1250->1250");
    }
    p.nLeft = ConfigGetInt(name, kPrinterGroup, "", "nLeft", 0, 256, 0);
    p.opos = std::strcmp(p.device.port, "OPOS") == 0 ? 1 : 0;
}

int QGetRimParams(int32_t n) {
    TraceWrite("QGetRimParams(): %2d ", n);
    if (!ValidPrinter(n)) {
        return 0;
    }
    PosPrinterRec& p = g_posPrinters[n - 1];
    // Cleared before the name is checked, so a printer that lost its name does not keep its old
    // settings.
    std::memset(&p, 0, sizeof p);
    if (Blank(g_activePrinterNames.Printer[n - 1]).empty()) {
        TraceWrite("Printer params (pos%s) not defined !!!", PosPrinterRoman(n));
        return 0;
    }
    LoadPosPrinterSettings(p, g_activePrinterNames.Printer[n - 1], n == 1, true);
    // Must come after the load, which sets naziv and would wipe escape commands read earlier.
    QGetEsc(n, p.naziv);
    TraceWrite("QGetRimParams(): %2d     ok = %1d", n, 1);
    return 1;
}
