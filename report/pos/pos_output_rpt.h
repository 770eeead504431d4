#pragma once
// The report program's output to POS printer I, the only POS printer it writes to. The settings
// come from the configuration under the main program's PrinterI (the shared loader of
// common/pos_printer_settings.h); output goes only to a print file, never to a port: a port other
// than "FILE" (or "WIN_PRN...", kept as "FILE") takes the printout and writes nothing.
//
// Each printout writes a print file of its own in the root folder ("QP01-XXXXXX.PRN"), so that two
// runs, or a run and the main program, never write into one file. At the close a file of at least 2
// bytes is printed as text on the Windows printer's stand-in (Programs\notepadPrint, waited for) when
// the port was "WIN_PRN", and/or handed to the print server: copied into the destination folder as
// "QP01<register><count>.TXT" under the first free count, or sent raw to the CUPS queue of that
// name. The print file is then removed.
//
// Lines arrive as finished UTF-8 text and go out as CP1250 bytes translated by the printer's
// code-page table; escape commands go out as configured. Every operation takes the printer number:
// only 1 does anything, any other gets the neutral result noted.

#include <cstdint>
#include <string>

#include "common/pos_printer_settings.h"

struct PosPrinterParams {
    PosPrinterRec printer;  // settings and the open print file, in the main program's layout
    char printFile[512];    // the path of this printout's print file while it exists
};

extern PosPrinterParams g_posPrinterParams;

// Clears the block and loads printer I (escape commands through QGetEscOneRpt). Always 1.
int QGetRimParamsRpt(int32_t n);
// Model, port, print-server destination and flags of printer I. Always 1.
int QGetPrinterParamsRpt(int32_t n);
// One escape command of the model into its slot (0..14).
void QGetEscOneRpt(int32_t n, const char* model, int slot, const char* key);

// Creates the printout's print file: 0 when PrinterI is "0" or the file cannot be created, else 1
// (a port other than "FILE" opens nothing). An earlier printout still open is closed first.
int QOpenRpt(int32_t n);
// Formats, translates and writes one text: 1 unless nothing was formatted or written. A short write
// shows "ERROR PRINTER  ( I ) !!" and the printout goes on.
int QPosPrintfRpt(int32_t n, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the escape slot's command: the count written.
int QPosCmdRpt(int32_t n, int32_t slot);
int PosIsWinPrinterRpt(int32_t n);
// The margin of printer I as blanks (at most 127); "" for other numbers.
std::string QLeftMarginRpt(int32_t n);
// As many line feeds (slot 10) as the CMD_SKIP text gives, at most 127.
void QPosFeedRpt(int32_t n);
// Hands the print file over to the print server. 1, or 0 after the message.
int CopyToPrintServerRpt(int32_t n);
// Closes the printout: a print file of at least 2 bytes is printed and/or handed over, then removed.
// Always 1.
int QCloseRpt(int32_t n);
// 1 when the open print file holds at least 2 bytes.
int PosFileHasDataRpt(int32_t n);
