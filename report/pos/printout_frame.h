#pragma once
// The frame every text printout of the report program on POS printer I shares: 40 characters a
// line after the printer's margin, written through report/pos/pos_output_rpt.h. Rows are read
// first, printer I is opened only when nothing failed, then a header block, the body, the end of
// printout and the close. The printouts read the run's request (g_reportRequest) through
// PosRequestLine.

#include <cstdint>
#include <string>

// The request line (6, 7, 8, 11 to 21, 25, 26, 28, 29, 30) as the printouts read it; "" for others.
const char* PosRequestLine(int line);
// The whole number a request line starts with (0 when it has none).
int32_t PosRequestNumber(int line);

class PosPrintoutFrame {
public:
    PosPrintoutFrame() = default;
    PosPrintoutFrame(const PosPrintoutFrame&) = delete;
    PosPrintoutFrame& operator=(const PosPrintoutFrame&) = delete;

    // A reader failed: its text in a message box; nothing is printed.
    void ReadFailed(const char* errText);
    bool Failed() const { return failed_; }
    // A check of the printout failed (its message already shown): nothing is printed.
    void Fail() { failed_ = true; }
    // Opens printer I unless something failed ("Error printer port!!" when it cannot be opened) and
    // takes the margin. True when the printout is to be written.
    bool Open();
    const char* Margin() const { return margin_.c_str(); }

    // A finished line (margin included by the format's first "%s"), then slot 10. The line is
    // formatted on characters and written as a text, so a '%' of the data is printed as it stands.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A finished text without a line end.
    void Text(const std::string& text);
    void Cmd(int slot);
    void EmptyLine();
    void DashRule();
    void DotRule();
    // The margin in normal width, then the title in double width and the line end.
    void Title(const char* title);
    // Items 1 to 3 of the header block: the "**PRIVREMENI DOKUMENT**" line for a printout that marks
    // temporary documents when line 30 does not start with "T", the firm line 28, and line 29 when
    // it is not blank (trimmed on both sides, or with rightTrimOnly on the right only).
    void HeaderStart(bool marksTemporary, bool rightTrimOnly = false);
    // The end of printout: through the Windows printer it closes (printing what was written), pauses
    // 1000 ms and opens a new empty print file; otherwise 2 line feeds, the feed lines and the cut.
    void End();
    // Closes printer I: the printout's result.
    int Close();

private:
    bool failed_ = false;
    bool opened_ = false;
    std::string margin_;
};

// Amount texts of the printouts ("%.*f" in the C locale, rounded as every amount of the system).
std::string PosAmount(double value, int decimals);
