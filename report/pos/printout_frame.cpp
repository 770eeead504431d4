#include "report/pos/printout_frame.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>

#include "common/cp1250.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "platform/process/process.h"
#include "report/pos/pos_output_rpt.h"

namespace {

constexpr int kPrinter = 1;
constexpr int kWidth = 40;

void Message(const char* text) {
    gui::DefaultHost().Message(text);
}

}  // namespace

const char* PosRequestLine(int line) {
    const ReportRequest& r = g_reportRequest;
    switch (line) {
        case 6: return r.dateFrom;
        case 7: return r.dateTo;
        case 8: return r.key1;
        case 25: return r.costCentre;
        case 26: return r.costCentreName;
        case 28: return r.firmName;
        case 29: return r.firmLine2;
        case 30: return r.finalFlag;
        default: return line >= 11 && line <= 21 ? r.param[line - 11] : "";
    }
}

int32_t PosRequestNumber(int line) {
    errno = 0;
    const long value = std::strtol(PosRequestLine(line), nullptr, 10);
    // A number outside 32 bits gives 0 rather than a cut-off value: "3000000000" gives 0, while
    // "12abc" gives 12.
    return errno != 0 || value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

std::string PosAmount(double value, int decimals) {
    return FormatFixed(value, decimals, 0);
}

void PosPrintoutFrame::ReadFailed(const char* errText) {
    Message(errText);
    failed_ = true;
}

bool PosPrintoutFrame::Open() {
    if (failed_) {
        return false;
    }
    if (QOpenRpt(kPrinter) == 0) {
        Message("Error printer port!!");
        failed_ = true;
        return false;
    }
    opened_ = true;
    margin_ = QLeftMarginRpt(kPrinter);
    return true;
}

void PosPrintoutFrame::Text(const std::string& text) {
    QPosPrintfRpt(kPrinter, "%s", text.c_str());
}

void PosPrintoutFrame::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Widths count one-byte CP1250 letters here, so "Brašno" fills 6 places of its column; in
    // UTF-8 it would take 7 and shift the rest of the line.
    const std::string line = Cp1250Format(format, args);
    va_end(args);
    Text(Cp1250ToUtf8(line));
    Cmd(kCmdLf);
}

void PosPrintoutFrame::Cmd(int slot) {
    QPosCmdRpt(kPrinter, slot);
}

void PosPrintoutFrame::EmptyLine() {
    Cmd(kCmdLf);
}

void PosPrintoutFrame::DashRule() {
    Line("%s%s", Margin(), StrRepeat(kWidth, "-").c_str());
}

void PosPrintoutFrame::DotRule() {
    Line("%s%s", Margin(), StrRepeat(kWidth, ".").c_str());
}

void PosPrintoutFrame::Title(const char* title) {
    Text(margin_);
    Cmd(kCmdDblOn);
    Text(title);
    Cmd(kCmdDblOff);
    Cmd(kCmdLf);
}

void PosPrintoutFrame::HeaderStart(bool marksTemporary, bool rightTrimOnly) {
    if (marksTemporary && PosRequestLine(30)[0] != 'T') {
        Line("%s         **PRIVREMENI DOKUMENT**", Margin());
    }
    Line("%s%s", Margin(), PosRequestLine(28));
    char second[sizeof g_reportRequest.firmLine2];
    StrCopyBounded(second, PosRequestLine(29));
    // Both checks also trim the local copy, so the request keeps its text: "  Ilica 1  " prints
    // from its first letter, or with its two leading blanks under rightTrimOnly.
    if (rightTrimOnly ? StrRTrimLen(second) > 0 : StrIsBlank(second) == 0) {
        Line("%s%s", Margin(), second);
    }
}

void PosPrintoutFrame::End() {
    if (!opened_) {
        return;
    }
    if (PosIsWinPrinterRpt(kPrinter) != 0) {
        QCloseRpt(kPrinter);
        SleepMs(1000);
        QOpenRpt(kPrinter);
        return;
    }
    Cmd(kCmdLf);
    Cmd(kCmdLf);
    QPosFeedRpt(kPrinter);
    Cmd(kCmdCut);
}

int PosPrintoutFrame::Close() {
    QCloseRpt(kPrinter);
    return failed_ ? 0 : 1;
}
