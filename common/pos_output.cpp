/*
 * Carries a printout from formatted text to a port or a spool file. The functions that take a
 * printer number look up its record and pass it to the PosRec functions, which work on any record.
 * Text and escape commands both end in Send, which chooses by the record's fileMode, file and
 * comm; QOpen sets these and QClose clears them. The record's settings must be loaded before
 * QOpen, which reads the port from them. After closing a spool file, QClose starts the text
 * printer or the print-server copy, whose names draw on one shared counter.
 */
#include "common/pos_output.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "common/cp1250.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/serial/serial_port.h"

namespace {

// A formatted text is cut to one byte less than this, 1023 bytes.
constexpr size_t kLineSize = 1024;
constexpr int kMaxFeed = 127;
constexpr int kHandOverTries = 3;

// The serial layer's lines go to the trace file in every program that prints (the report program too).
const bool kSerialTraceInstalled = (CommSetTrace([](const char* line) { TraceWrite("%s", line); }), true);

// Program-wide, so that the copies of one run never share a number.
int32_t g_handOverCounter = 0;

PosPrinterRec* Printer(int32_t n) {
    return n >= 1 && n <= kPosPrinterCount ? &g_posPrinters[n - 1] : nullptr;
}

// The comparison ignores case and needs the whole name: "file" matches, "FILE1" does not.
bool IsFilePort(const PosPrinterRec& p) {
    return strncasecmp(p.device.port, "FILE", sizeof p.device.port) == 0;
}

void Show(const std::string& text, gui::Icon icon = gui::Icon::None, const std::string& caption = {}) {
    gui::DefaultHost().Message(text, icon, caption);
}

// Writes bytes to the spool file as a text-mode file stores them: each line feed as CR LF.
bool WriteSpool(FILE* file, const char* bytes, size_t count) {
    std::string out;
    out.reserve(count + 8);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            out.push_back('\r');
        }
        out.push_back(bytes[i]);
    }
    const bool whole = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The flush comes first in the condition so that it runs even after a short write.
    return std::fflush(file) == 0 && whole;
}

// The bytes go to the printer's file or port, whichever is open: the count written, -1 when
// neither is open.
int32_t Send(PosPrinterRec& p, const char* bytes, size_t count) {
    // An open print file takes precedence over an open port.
    if (p.fileMode != 0 && p.file != nullptr) {
        // Returns the caller's count, not the enlarged one: "A\n" is stored as three bytes but
        // reported as 2, so PosRecPrint can compare the result with the length it passed.
        return WriteSpool(p.file, bytes, count) ? static_cast<int32_t>(count) : 0;
    }
    if (p.comm != nullptr) {
        return CommWrite(p.comm, bytes, count);
    }
    return -1;
}

// The flag tells only whether the file could be opened; an unopened file gives an empty string.
std::string ReadFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name that would take the copy out of the print-server folder.
bool UnsafeNamePart(const char* text) {
    std::string_view t(text);
    return t.find_first_of("/\\") != std::string_view::npos || t.find("..") != std::string_view::npos;
}

// Creates the first free copy name from the counter on, never replacing a file that the print server
// has not taken yet. 1 written; 0 after a failure (the folder missing, a write error).
int WriteNewCopy(const char* folder, int32_t n, const char* registerCode, const char* station,
                 const std::string& data) {
    for (int probe = 0; probe < 100000; ++probe) {
        char name[512];
        // Printer 2, register "1", station "3" and counter 7 give QP021300007.TXT.
        std::snprintf(name, sizeof name, "%s\\QP%02d%s%s%05d.TXT", folder, n, registerCode, station,
                      g_handOverCounter);
        const std::string path = MapPath(name);
        if (path.empty()) {
            return 0;
        }
        // O_EXCL makes the test for a free name and the creation one step, so two writers cannot
        // both take the same name.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            // The shared counter itself moves on, so later copies and later tries start past the
            // names already found taken.
            ++g_handOverCounter;
            continue;
        }
        if (fd < 0) {
            TraceWrite("CopyToPrintServer(), %s: %s", path.c_str(), std::strerror(errno));
            return 0;
        }
        size_t done = 0;
        // A write may take only part of the data, so the loop goes on from the bytes done; an
        // interrupted call is simply repeated.
        while (done < data.size()) {
            ssize_t w = ::write(fd, data.data() + done, data.size() - done);
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                break;
            }
            done += static_cast<size_t>(w);
        }
        const bool whole = done == data.size();
        // The file is closed in every case, because close is evaluated first. A copy that is not
        // whole is then removed, which also frees its name for the next try.
        if (::close(fd) != 0 || !whole) {
            ::unlink(path.c_str());
            return 0;
        }
        return 1;
    }
    return 0;
}

// The printer's name travels as one word "-d<name>": a name that could read as an option or split
// into words names no printer.
bool UsableQueueName(const char* name) {
    if (IsBlankText(name) || name[0] == '-') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        // Without the cast, bytes above 127 would be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7f) {
            return false;
        }
    }
    return true;
}

// The bytes the spooler receives: the file read as text (CR LF becomes LF), line by line in pieces of
// at most 249 bytes, each piece up to its first two zero bytes in a row, empty pieces skipped.
std::string RawDocument(const std::string& file) {
    std::string text;
    text.reserve(file.size());
    for (size_t i = 0; i < file.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') {
            continue;
        }
        text.push_back(file[i]);
    }
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at < 249) {
            // The line feed belongs to the piece it ends. A line of 300 bytes, line feed included,
            // gives pieces of 249 and 51 bytes.
            if (text[end++] == '\n') {
                break;
            }
        }
        // The array starts zeroed and a piece fills at most 249 of its 256 bytes, so at least
        // seven zeros follow and mark the end for DoubleNulLen.
        unsigned char piece[256] = {};
        std::memcpy(piece, text.data() + at, end - at);
        out.append(reinterpret_cast<const char*>(piece), DoubleNulLen(piece, sizeof piece));
        at = end;
    }
    return out;
}

}  // namespace

std::string PosSpoolFilePath(int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s\\QP%02d.PRN", std::string(kRootFolderName).c_str(), n);
    return MapPath(name);
}

int QOpen(int32_t n) {
    TraceWrite("QOpen(), ucitavanje parametara");
    PosPrinterRec* p = Printer(n);
    if (p == nullptr) {
        TraceWrite("QOpen(), ok = %d", 1);
        return 1;
    }
    // A printer named "0" fails here, before any port or file is touched.
    if (std::strcmp(g_activePrinterNames.Printer[n - 1], "0") == 0) {
        return 0;
    }
    // QClose does more than release the handles: a spool file left from the earlier job is also
    // printed or handed over before "wb" below empties it.
    if (p->comm != nullptr || p->file != nullptr) {
        QClose(n);
    }
    if (n == 1) {
        TraceWrite("Open and seting communication port - posI");
    } else {
        TraceWrite("Open and seting printer port pos%s", PosPrinterRoman(n));
    }
    int ok = 1;
    if (!IsFilePort(*p)) {
        p->comm = CommOpen(p->device);
        if (p->comm == nullptr) {
            ok = 0;
            TraceWrite("%s", n == 1   ? "Error at communication port!!"
                             : n <= 3 ? "Error open communication port!!"
                                      : "Error open communication port");
        }
    } else {
        const std::string path = PosSpoolFilePath(n);
        p->file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        if (p->file == nullptr) {
            ok = 0;
            TraceWrite("Error open file -> %s", path.c_str());
        } else {
            // Set only once the file is open, since Send and PosRecCloseFile take fileMode
            // together with file as the sign of a running spool job.
            p->fileMode = 1;
        }
    }
    TraceWrite("QOpen(), ok = %d", ok);
    return ok;
}

int PosRecPrint(PosPrinterRec* p, int32_t n, const char* format, va_list args) {
    std::string line = Cp1250Format(format, args);
    if (line.size() > kLineSize - 1) {
        // The text is single-byte CP1250 by now, so the cut cannot split a character.
        line.resize(kLineSize - 1);
    }
    // A zero byte ends the line, as it ends a C text.
    line.resize(std::strlen(line.c_str()));
    // Tested before the record, so an empty text gives 0 even for a printer that does not exist,
    // while other text to such a printer gives 1.
    if (line.empty()) {
        return 0;
    }
    if (p == nullptr) {
        return 1;
    }
    // Replaces byte for byte, so the length passed to Send still holds.
    CodeTranslate(p->codeTable.from, p->codeTable.to, line.data());
    const int32_t written = Send(*p, line.data(), line.size());
    // Send answers -1 when neither file nor port is open; that counts as nothing due, not as an
    // error.
    if (written < 0) {
        return 1;
    }
    // With 10 of 40 bytes written the message appears and the result is 1; with none written the
    // message appears and the result is 0.
    if (static_cast<size_t>(written) != line.size()) {
        const char* roman = PosPrinterRoman(n);
        Show(std::string("ERROR PRINTER ") + (n == 1 ? " " : "") + "( " + roman + " ) !!", gui::Icon::Information,
             std::string(" PRINTER ( ") + roman + " ) ??");
    }
    return written != 0 ? 1 : 0;
}

int QPosPrintf(int32_t n, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = PosRecPrint(Printer(n), n, format, args);
    va_end(args);
    return result;
}

int PosRecCmd(PosPrinterRec* p, int32_t slot) {
    if (p == nullptr || slot < 0 || slot >= kEscCmdCount) {
        return 0;
    }
    const unsigned char* cmd = p->escapes.cmd[slot];
    const int length = EscSeqLen(cmd);
    if (length == 0) {
        return 0;
    }
    // No code-page translation here, as it would alter command bytes. In a spool file WriteSpool
    // still stores a byte 10 of the command as CR LF, yet the count returned is that of the
    // command.
    const int32_t written = Send(*p, reinterpret_cast<const char*>(cmd), static_cast<size_t>(length));
    return written < 0 ? 0 : written;
}

int QPosCmd(int32_t n, int32_t slot) {
    TraceWrite("QPosCmd()");
    return PosRecCmd(Printer(n), slot);
}

int PosRecHasData(PosPrinterRec* p) {
    if (p == nullptr || p->file == nullptr) {
        return 0;
    }
    // Bytes still in the stream's buffer are missing from the size that fstat reports, so they are
    // flushed first. A single line feed already counts as data, being stored as CR LF.
    std::fflush(p->file);
    struct stat st {};
    return ::fstat(::fileno(p->file), &st) == 0 && st.st_size >= 2 ? 1 : 0;
}

int PosFileHasData(int32_t n) {
    return PosRecHasData(Printer(n));
}

// From here on the record owns the file, and PosRecCloseFile closes it. A file the record already
// holds is not closed here, so close that one first.
int PosRecAttachFile(PosPrinterRec& p, FILE* file) {
    p.file = file;
    p.fileMode = file != nullptr ? 1 : 0;
    return p.fileMode;
}

int PosRecCloseFile(PosPrinterRec& p) {
    if (p.fileMode == 0 || p.file == nullptr) {
        return 0;
    }
    // Must be asked before fclose, because the size is read through the open stream.
    const int hasData = PosRecHasData(&p);
    std::fclose(p.file);
    p.file = nullptr;
    p.fileMode = 0;
    return hasData;
}

int QClose(int32_t n) {
    TraceWrite("QClose()");
    PosPrinterRec* p = Printer(n);
    // The file is closed before either helper reads it by its path. Both may run for one job,
    // printing first, and their results do not change the return value.
    if (p != nullptr && PosRecCloseFile(*p) != 0) {
        if (p->windowsPrinter != 0) {
            PrintFileWithNotepad(n);
        }
        if (p->bPrintSer != 0) {
            CopyToPrintServer(n);
        }
    }
    if (p != nullptr && p->comm != nullptr) {
        CommClose(p->comm);
        p->comm = nullptr;
    }
    TraceWrite("QClose()");
    return 1;
}

int PosIsWinPrinter(int32_t n) {
    const PosPrinterRec* p = Printer(n);
    return p != nullptr ? p->windowsPrinter : 0;
}

int PosHasUpHeader(int32_t n) {
    const PosPrinterRec* p = Printer(n);
    return p != nullptr ? p->bUpHeader : 0;
}

std::string PosLeftMargin(int32_t n) {
    const PosPrinterRec* p = Printer(n);
    return StrSpaces(p != nullptr ? p->nLeft : 0);
}

void PosFeedLines(int32_t n, int32_t k) {
    // A request for 200 lines feeds 127; zero or a negative count feeds none.
    for (int32_t i = 0; i < k && i < kMaxFeed; ++i) {
        QPosCmd(n, kCmdLf);
    }
}

void PosSkipLines(int32_t n) {
    const PosPrinterRec* p = Printer(n);
    if (p == nullptr) {
        return;
    }
    // This slot holds text, not command bytes: "5" feeds five lines. That is why it is read as a
    // number and not sent with QPosCmd.
    const int lines = LeadingInt(reinterpret_cast<const char*>(p->escapes.cmd[kCmdSkip]));
    if (lines > 0) {
        PosFeedLines(n, lines);
    }
}

// "27,64" gives the bytes 27 and 64, then zeros. The next call overwrites the result, so use or
// copy it before calling again.
const char* QGetEscCmd(const char* text) {
    static char buffer[128];
    TraceWrite("QGetEscCmd()");
    std::memset(buffer, 0, sizeof buffer);
    if (IsBlankText(text)) {
        return buffer;
    }
    // The bytes in a row and a zero after them, so the escape test can send them as one text.
    ParseByteList(text, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, false);
    return buffer;
}

int PrintSpoolAsText(const std::string& spoolPath, const std::string& copyPath, bool wait) {
    // The spool file holds CP1250; the text printer reads UTF-8.
    bool ok = false;
    const std::string data = ReadFile(spoolPath, &ok);
    std::ofstream out(copyPath, std::ios::binary | std::ios::trunc);
    out << Cp1250ToUtf8(data);
    // Closed before the stream is tested, so that an error in the final flush is noticed, and
    // before the helper starts to read the copy.
    out.close();
    const bool printed = ok && out &&
                         (wait ? RunHelper(HelperProgram::TextPrinter, {copyPath}) == 0
                               : StartHelper(HelperProgram::TextPrinter, {copyPath}) > 0);
    if (!printed) {
        Show("Error printing !!", gui::Icon::None, "Error");
        return 0;
    }
    return 1;
}

int PrintFileWithNotepad(int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s\\QP%02d_UTF8.TXT", std::string(kRootFolderName).c_str(), n);
    // Its own copy, so that the slip's next open cannot empty it before the printer has read it.
    return PrintSpoolAsText(PosSpoolFilePath(n), MapPath(name), false);
}

int HandToPrintServer(const PosPrinterRec& p, int32_t n, const std::string& source, const char* registerCode,
                      const char* station) {
    // Counted before any check, so a hand-over that fails uses up a number too.
    PosCountHandOver();
    if (IsBlankText(p.szPrintSer)) {
        Show(std::string("Data for print server") + PosPrinterRoman(n) + " ??", gui::Icon::Information, " ERROR ");
        return 0;
    }
    // The raw way reads szPrintSer as a queue name and needs neither register nor station, as no
    // copy is named.
    if (p.bRaw != 0) {
        return SendRawToPrinter(source.c_str(), p.szPrintSer);
    }
    return CopyToPrintServerFolder(n, source, p.szPrintSer, registerCode, station);
}

int CopyToPrintServer(int32_t n) {
    PosPrinterRec* p = Printer(n);
    if (p == nullptr) {
        PosCountHandOver();
        return 0;
    }
    return HandToPrintServer(*p, n, PosSpoolFilePath(n), g_registrySettings.Blagajna, g_registrySettings.DefStol);
}

void PosCountHandOver() {
    ++g_handOverCounter;
}

int CopyToPrintServerFolder(int32_t n, const std::string& source, const char* folder, const char* registerCode,
                            const char* station) {
    bool ok = !UnsafeNamePart(registerCode) && !UnsafeNamePart(station);
    if (ok) {
        // Read once, before the tries, so each try writes the same bytes; a source that cannot be
        // opened fails at once without waiting.
        const std::string data = ReadFile(source, &ok);
        for (int attempt = 0; ok && attempt < kHandOverTries; ++attempt) {
            if (attempt > 0) {
                SleepMs(1000);
            }
            if (WriteNewCopy(folder, n, registerCode, station, data) != 0) {
                break;
            }
            // After the first and second failure this stays true (1 < 3, 2 < 3) and the loop goes
            // on; after the third, 3 < 3 is false, which both ends the loop and brings up the
            // message. The waits add up to two seconds.
            ok = attempt + 1 < kHandOverTries;
        }
    }
    if (!ok) {
        Show("Printer destination ??", gui::Icon::None, "Error");
        return 0;
    }
    return 1;
}

int SendRawToPrinter(const char* path, const char* printerName) {
    const char* name = printerName != nullptr ? printerName : "";
    // The name is checked first, so the queue helper never receives one that reads as an option.
    if (!UsableQueueName(name) || RunHelper(HelperProgram::PrinterQueues, {"-p", name}) != 0) {
        Show("Error OpenPrinter !!");
        return 0;
    }
    std::string document;
    // A null, blank or unreadable path leaves the document empty, which ends below with 1 and no
    // job.
    if (path != nullptr && !IsBlankText(path)) {
        bool ok = false;
        const std::string file = ReadFile(path, &ok);
        if (ok) {
            document = RawDocument(file);
        }
    }
    // An empty document has nothing to print; the spooler would refuse it as a job.
    if (document.empty()) {
        return 1;
    }
    // The document goes to the helper as its input, not as a file name among the arguments.
    if (RunHelper(HelperProgram::RawPrinter, {"-o", "raw", "-t", "Printing Document", std::string("-d") + name},
                  document) != 0) {
        Show("Error StartDocPrinter !!");
        return 0;
    }
    return 1;
}
