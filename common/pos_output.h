#pragma once
// Output of the POS printers I to V (records g_posPrinters, pos_printer_settings.h). A printout is one
// job: QOpen, any number of QPosCmd and QPosPrintf, QClose, inside one handler.
//
// A printer prints in one of two ways, chosen by its port:
// - a serial or parallel port: the bytes go straight to the device (platform/serial);
// - "FILE": the bytes go to the spool file "C:\1ORBELAN\QP0n.PRN" (each line feed stored as CR LF),
//   and at QClose a printer configured as "WIN_PRN" prints a UTF-8 copy of it with the text-printer
//   program (Programs\notepadPrint, `lp`), and with bPrintSer set the file is handed to the print
//   server: copied into the folder szPrintSer, or with bRaw sent as it stands to the spooler queue
//   named by szPrintSer (Programs\lpRaw, `lp -o raw`).
// Texts are formatted on UTF-8 characters and sent as CP1250 bytes translated by the printer's
// code-page table; escape commands go out untranslated.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/pos_printer_settings.h"

// 1 = open (also for an index outside 1..5, which then sends nothing), 0 = failed. A printer still
// open from an earlier job is closed first.
int QOpen(int32_t n);
// 1 when the text went out (or nothing was due), 0 when a device write failed or the text was empty.
// A short write shows the printer's error message; the job goes on.
int QPosPrintf(int32_t n, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The escape command of the slot, untranslated: the number of bytes written.
int QPosCmd(int32_t n, int32_t slot);
// Closes the job; a spool file of at least 2 bytes is printed and/or handed over. Always 1.
int QClose(int32_t n);

int PosIsWinPrinter(int32_t n);
int PosHasUpHeader(int32_t n);
// nLeft blanks (at most 127).
std::string PosLeftMargin(int32_t n);
// CMD_LF k times, k at most 127.
void PosFeedLines(int32_t n, int32_t k);
// As many line feeds as the CMD_SKIP text of the printer gives.
void PosSkipLines(int32_t n);
// The bytes of a text of decimal numbers (at most 127) followed by a zero; a static buffer.
const char* QGetEscCmd(const char* text);

// The helpers of QClose.
std::string PosSpoolFilePath(int32_t n);
int PosFileHasData(int32_t n);
int PrintFileWithNotepad(int32_t n);
int CopyToPrintServer(int32_t n);
// One more hand-over of this program: the copies are numbered from the count on.
void PosCountHandOver();
// Copies the print file source of printer n into the folder as "QP0n<register><station><count>.TXT"
// under the first number from the count on that is free (a copy not yet taken is never replaced).
// Three tries one second apart, then "Printer destination ??"; a register or station that would lead
// out of the folder is refused the same way. 1/0.
int CopyToPrintServerFolder(int32_t n, const std::string& source, const char* folder, const char* registerCode,
                            const char* station);
// The hand-over of a print file to the print server of printer n's record (counted first): "Data for
// print server<n> ??" without a destination, the raw queue with bRaw, else the folder copy. 1/0.
int HandToPrintServer(const PosPrinterRec& p, int32_t n, const std::string& source, const char* registerCode,
                      const char* station);
// Prints a print file on the text printer (Programs\notepadPrint) through a UTF-8 copy written to
// copyPath; wait: until the printer program ends (its exit code 0 counts as printed), else only its
// start. "Error printing !!" when it fails. 1/0.
int PrintSpoolAsText(const std::string& spoolPath, const std::string& copyPath, bool wait);

// The output of one printer record, on which the layers of both programs stand; n names the printer
// in the messages, a null record sends nothing. PosRecPrint formats and sends one text (the rules of
// QPosPrintf), PosRecCmd one escape slot (the count sent), PosRecHasData tells whether the open print
// file holds at least 2 bytes; PosRecAttachFile makes an open file the record's print file, and
// PosRecCloseFile closes it, 1 when it held at least 2 bytes.
int PosRecPrint(PosPrinterRec* p, int32_t n, const char* format, va_list args);
int PosRecCmd(PosPrinterRec* p, int32_t slot);
int PosRecHasData(PosPrinterRec* p);
int PosRecAttachFile(PosPrinterRec& p, FILE* file);
int PosRecCloseFile(PosPrinterRec& p);
int SendRawToPrinter(const char* path, const char* printerName);
