#pragma once
// Settings of the POS printers I to V of this workstation: model, port, line settings, margin,
// cutter and print-server hand-over from the configuration table (group "ppos_printer" under the
// printer's device name), the escape commands of the model (config "0", group "spos") and the
// code-page translation table (config "0", group "upos_cp"). Printouts are laid out on the
// single-byte CP1250 form of the text and translated by the printer's table on the way out.

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CommDesc;  // an open serial port of the device layer

// The line settings that the serial layer reads; every device record carries them.
struct CommDeviceRec {
    char port[14];        // "FILE", "OPOS", a COM or LPT device name
    int32_t speed;        // baud rate
    int32_t flowControl;  // 0 none, 1 software, 2 hardware
    int32_t dataBits;     // 5..8
    int32_t stopBits;     // 0 one, 1 one and a half, 2 two
    int32_t parity;       // 0 none, 1 odd, 2 even
};

// Position k of `from` is translated into position k of `to`; both end with a zero byte. An empty
// `from` means no translation.
struct CodeTransTable {
    unsigned char from[256];
    unsigned char to[256];
};

inline constexpr int kEscCmdCount = 15;
inline constexpr size_t kEscCmdSize = 64;

// Slots of EscCmdTable.
enum EscCmdSlot : int {
    kCmdInit,
    kCmdDrawer,
    kCmdDblOn,
    kCmdDblOff,
    kCmdCondOn,
    kCmdCondOff,
    kCmdUnderOn,
    kCmdUnderOff,
    kCmdCut,
    kCmdSkip,  // holds its configuration text: the number of lines fed before a cut
    kCmdLf,
    kCmdFf,
    kCmdDraft,
    kCmdBoldOn,
    kCmdBoldOff,
};
// The configuration key of each slot.
extern const char* const kEscCmdKeys[kEscCmdCount];

// A command is its bytes up to the first two zero bytes in a row (so it may hold single zeros).
struct EscCmdTable {
    unsigned char cmd[kEscCmdCount][kEscCmdSize];
};

struct PosPrinterRec {
    char naziv[74];        // printer model; subgroup of its escape commands
    CommDeviceRec device;  // port "WIN_PRN" is kept as "FILE" with windowsPrinter set
    char szPrintSer[128];  // print-server folder, or the Windows printer of a raw hand-over
    int32_t bPrintSer;     // a FILE printout goes to the print server when closed
    int32_t bUpHeader;     // slips print the firm header at the top
    int32_t iSjekac;       // cutter row setting 0..10, 0 = no cutter
    int32_t iSecW;         // wait value 0..1000
    CommDesc* comm;        // output state of the printer driver
    FILE* file;
    int32_t fileMode;
    int32_t windowsPrinter;
    int32_t bRaw;          // the hand-over sends the file raw to the printer named in szPrintSer
    int32_t opos;          // port is exactly "OPOS"
    int32_t nLeft;         // left margin in blanks
    char CMD_CP[64];       // code-page table name, e.g. "1250->852"
    CodeTransTable codeTable;
    EscCmdTable escapes;
};

inline constexpr int kPosPrinterCount = 5;

// Printer n (1..5) at index n - 1.
extern PosPrinterRec g_posPrinters[kPosPrinterCount];

// Roman number of printer n ("I".."V"); "?" outside 1..5.
const char* PosPrinterRoman(int n);

// Loads printer n (1..5) from the configuration: 0 when it has no device name (the record stays
// cleared), else 1. Nothing is written back.
int QGetRimParams(int32_t n);
// Reads the ppos_printer rows of printer n except CMD_CP and nLeft. Always 1.
int QGetPrinterParams(int32_t n);

// The loader both programs share, on any record and configuration name. ReadPrinterParams reads
// model, port, print server and raw flag (the first printer's raw default is 1), with lineSettings
// also header, line and cutter settings. LoadPosPrinterSettings clears the record and loads all of
// it but the escape commands: port "WIN_PRN..." is kept as "FILE" with windowsPrinter set and code
// page "1250->1250", otherwise CMD_CP (default "1250->852") and its table; then nLeft and opos.
void ReadPrinterParams(PosPrinterRec& p, const char* configName, bool first, bool lineSettings);
void LoadPosPrinterSettings(PosPrinterRec& p, const char* configName, bool first, bool lineSettings);
// One escape command of the model into its slot: CMD_SKIP keeps its text, the others their bytes
// (at most 63, so the slot keeps its zero); an empty CMD_LF is the byte 10.
void ReadEscCommand(EscCmdTable& table, const char* model, int slot, const char* key);
// Fills the escape commands of printer n from the rows of the model. Always 1.
int QGetEsc(int32_t n, const char* model);
void QGetEscOne(int32_t n, const char* model, int slot, const char* key);
// Fills a translation table: 1 when both lists were found non-empty, else 0 with both empty.
int QGetCodeTrans(const char* codePage, unsigned char* from, unsigned char* to);
// Translates a zero-terminated text in place.
void CodeTranslate(const unsigned char* from, const unsigned char* to, char* text);

// Decimal byte list of a configuration text: within its first 255 characters each run of digits is
// one byte (its value modulo 256), anything else separates. At most cap - 1 bytes are stored, then
// a zero byte; returns the number of bytes. With stopAtZero the list ends before its first zero.
size_t ParseByteList(const char* text, unsigned char* out, size_t cap, bool stopAtZero);

// Line settings from their configuration texts: "ODD" 1, "EVEN" 2 (any case), else 0; "XON/XOFF" or
// "SOFTWARE" 1, "HARDWARE" or "RTS/CTS" 2 (exact case), else 0.
int32_t ParityCode(const char* text);
int32_t FlowControlCode(const char* text);
