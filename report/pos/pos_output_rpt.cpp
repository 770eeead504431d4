/*
 * Keeps one printer record and the path of its print file in a single global block, and carries a
 * printout from settings to paper through it. The settings must be loaded before a printout is
 * opened, because opening looks at the loaded port. Text and commands then go to the record, and
 * closing prints or hands over the file before deleting it. A printer number other than 1 becomes
 * a null record, which the operations test for or pass on to the shared routines.
 */
#include "report/pos/pos_output_rpt.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/number.h"
#include "common/pos_output.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/paths/paths.h"

PosPrinterParams g_posPrinterParams{};

namespace {

constexpr int kMaxFeed = 127;

PosPrinterRec* PrinterI(int32_t n) {
    return n == 1 ? &g_posPrinterParams.printer : nullptr;
}

const char* ConfigName() {
    return g_registrySettings.PrinterI;
}

// The comparison ignores case and is bounded by the field's size, so a port text that fills the
// whole field is not read past its end.
bool IsFilePort(const PosPrinterRec& p) {
    return strncasecmp(p.device.port, "FILE", sizeof p.device.port) == 0;
}

// A new print file of this printout in the root folder, created exclusively; null when it cannot be.
FILE* CreatePrintFile(char* path, size_t size) {
    const std::string root = MapPath(std::string(kRootFolderName));
    if (root.empty() || std::snprintf(path, size, "%s/QP01-XXXXXX.PRN", root.c_str()) >= static_cast<int>(size)) {
        return nullptr;
    }
    // The 4 is the length of ".PRN", which must stay behind the six X characters that are
    // replaced, as in QP01-a1B2c3.PRN.
    const int fd = ::mkostemps(path, 4, O_CLOEXEC);
    if (fd < 0) {
        path[0] = '\0';
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed here and the new file removed.
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path);
        path[0] = '\0';
    }
    return file;
}

}  // namespace

int QGetPrinterParamsRpt(int32_t n) {
    if (PosPrinterRec* p = PrinterI(n)) {
        ReadPrinterParams(*p, ConfigName(), true, false);
    }
    return 1;
}

void QGetEscOneRpt(int32_t n, const char* model, int slot, const char* key) {
    if (PosPrinterRec* p = PrinterI(n)) {
        ReadEscCommand(p->escapes, model, slot, key);
    }
}

int QGetRimParamsRpt(int32_t n) {
    PosPrinterRec* p = PrinterI(n);
    if (p == nullptr) {
        return 1;
    }
    // Must come before the memset, which would wipe the file handle and the path and leave the
    // open print file out of reach.
    if (p->file != nullptr) {
        QCloseRpt(n);
    }
    std::memset(&g_posPrinterParams, 0, sizeof g_posPrinterParams);
    LoadPosPrinterSettings(*p, ConfigName(), true, false);
    for (int slot = 0; slot < kEscCmdCount; ++slot) {
        QGetEscOneRpt(n, p->naziv, slot, kEscCmdKeys[slot]);
    }
    return 1;
}

int QOpenRpt(int32_t n) {
    PosPrinterRec* p = PrinterI(n);
    if (p == nullptr) {
        return 1;
    }
    if (std::strcmp(ConfigName(), "0") == 0) {
        return 0;
    }
    // The close also has to precede CreatePrintFile, which writes the new path over the old one.
    if (p->file != nullptr) {
        QCloseRpt(n);
    }
    if (!IsFilePort(*p)) {
        return 1;
    }
    FILE* file = CreatePrintFile(g_posPrinterParams.printFile, sizeof g_posPrinterParams.printFile);
    return PosRecAttachFile(*p, file);
}

int QPosPrintfRpt(int32_t n, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = PosRecPrint(PrinterI(n), n, format, args);
    va_end(args);
    return result;
}

int QPosCmdRpt(int32_t n, int32_t slot) {
    return PosRecCmd(PrinterI(n), slot);
}

int PosIsWinPrinterRpt(int32_t n) {
    const PosPrinterRec* p = PrinterI(n);
    return p != nullptr ? p->windowsPrinter : 0;
}

std::string QLeftMarginRpt(int32_t n) {
    const PosPrinterRec* p = PrinterI(n);
    return StrSpaces(p != nullptr ? p->nLeft : 0);
}

void QPosFeedRpt(int32_t n) {
    const PosPrinterRec* p = PrinterI(n);
    if (p == nullptr) {
        return;
    }
    const int lines = LeadingInt(reinterpret_cast<const char*>(p->escapes.cmd[kCmdSkip]));
    // A CMD_SKIP text of "12" gives 12 line feeds and "200" stops at 127; zero or a negative
    // number feeds nothing.
    for (int i = 0; i < lines && i < kMaxFeed; ++i) {
        QPosCmdRpt(n, kCmdLf);
    }
}

int PosFileHasDataRpt(int32_t n) {
    return PosRecHasData(PrinterI(n));
}

int CopyToPrintServerRpt(int32_t n) {
    const PosPrinterRec* p = PrinterI(n);
    if (p == nullptr) {
        return 0;
    }
    // The report program names no station.
    return HandToPrintServer(*p, n, g_posPrinterParams.printFile, g_registrySettings.Blagajna, "");
}

int QCloseRpt(int32_t n) {
    PosPrinterRec* p = PrinterI(n);
    if (p == nullptr) {
        return 1;
    }
    char* printFile = g_posPrinterParams.printFile;
    // The file is closed before anything reads it by its path, so that buffered output has reached
    // it.
    if (PosRecCloseFile(*p) != 0) {
        if (p->windowsPrinter != 0) {
            std::string copy(printFile);
            // Swaps the last four characters, ".PRN", so QP01-a1B2c3.PRN becomes
            // QP01-a1B2c3_UTF8.TXT beside it.
            copy.replace(copy.size() - 4, 4, "_UTF8.TXT");
            PrintSpoolAsText(printFile, copy, true);
            ::unlink(copy.c_str());
        }
        if (p->bPrintSer != 0) {
            CopyToPrintServerRpt(n);
        }
    }
    // Runs for a printout without data too. Emptying the path makes a second close leave the file
    // system alone.
    if (printFile[0] != '\0') {
        ::unlink(printFile);
        printFile[0] = '\0';
    }
    return 1;
}
