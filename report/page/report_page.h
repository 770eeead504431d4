#pragma once
// The page skeleton shared by the printed A4 reports: construction, the Prepare contract, the
// header helpers, the line pitch and rows per page, the page walk with its last-page test and the
// three footer shapes. A report states its data calls, texts, tab stops, row format and footer;
// PrintPage is the skeleton's.
//
// Pitch A: rows advance by the text height plus a tenth of it. Pitch B: rows stand at the bare
// text height. Rows per page are (page height - first row y - reserve) / row advance, at least 1:
// a header that left no room would otherwise repeat the same rows on endless pages.

#include <cstddef>
#include <cstdint>
#include <string>

#include "report/page/report_base.h"

inline constexpr char kNoDataText[] = "Ne postoje podaci !";
inline constexpr char kNoDocumentLinesText[] = "Ne postoje stavke dokumenta ??";
inline constexpr char kNoRecordsText[] = "Ne postoje stavke?";
inline constexpr char kNoListDataText[] = "Ne postojeći podaci ??";

inline constexpr int kPortraitTitleRight = 2295;
inline constexpr int kLandscapeTitleRight = 3195;

enum class Pitch { A, B };

enum class FooterShape {
    Sales,     // thin rule 495-2005, totals at x 2000, "Potpis:" line on the last page
    Stamp,     // M.P.: operator line, stamp and responsible person
    Signature  // rule across the page, the report's totals, "Potpis:" line on the last page
};

class CReportPage : public CReportBase {
public:
    CReportPage(const char* date, bool landscapeReport);

    // Header, the rows of this page and the page's footer (the last one on the last page).
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;

    // The height of the sample text in the font.
    int SampleHeight(platform::print::Surface& surface, int font, const char* sample = kLineSample);
    // The title centred between x 305 and right in Arial Bold 12 pt (smaller or on two lines when
    // wider); y advances by th + th / divisor (5 or 10), th the height it took.
    void PrintTitle(platform::print::Surface& surface, const char* title, int& top, int right = kPortraitTitleRight,
                    int divisor = 5);
    // The column band: a frame with the pen from (left, top) to (right, top + height), the band text
    // tabbed at top + textOffset in the font.
    void PrintBand(platform::print::Surface& surface, const char* text, int left, int top, int right, int height,
                   int textOffset, int font, int pen);
    // lineHeight, lineGap and rowsPerPage from the "Lj" of rowFont below y, with the bottom reserve.
    void SetPitch(platform::print::Surface& surface, Pitch pitch, int reserve = 200);
    // The thick rule across the page (x 300 to the page width) 10 below y; gives the y 10 below it.
    int DrawLastRule(platform::print::Surface& surface);
    // rowsPerPage from y, the row advance and the reserve; never below 1.
    static int32_t RowsPerPage(int32_t pageHeight, int32_t firstRowY, int32_t advance, int reserve);


protected:
    // The report's page header; leaves y just below the column band and sets the pitch.
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override = 0;
    // Formats one row into line; number counts the printed rows from 1 over the whole report.
    virtual void FormatRow(const void* row, int number) = 0;
    // Draws one counted row at top and moves top on: by default the row as FormatRow gives it,
    // tabbed, one line height down. Reports with rules and headings among their rows draw those.
    virtual void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top);
    // A row that is neither printed nor counted for the paging.
    virtual bool SkipsRow(const void*) const { return false; }
    // The totals of the last footer, drawn at y (the Sales shape's default: totalsText in Arial 10 pt
    // right-aligned at x 2000; the Stamp shape's: right-aligned at the page width on the operator line).
    // The Stamp shape measures them once before it draws them, to cut the operator's name a blank
    // before where they begin: they draw and change nothing else.
    virtual void PrintTotals(platform::print::Surface& surface, int top);

    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    // Copies the error of a failed data call, or the no-data text when the list is empty; false then.
    bool PrepareFailed(bool loaded, const char* dbError, char* errorText, size_t errorSize);
    bool NoRows(int list, const char* noDataText, char* errorText, size_t errorSize);

    int printedList = 0;     // which of the row lists PrintPage walks
    int rowFont = kArial10;  // selected for the rows and left for the footer
    int32_t pageLimit = 2700;  // rows ending at or below it push the last footer on
    FooterShape footer = FooterShape::Sales;
    int stampFont = kArial10;      // the Stamp shape's operator line on the pages before the last
    int stampLastFont = kArial10;  // and on the last page
    int32_t lastStampDrop = 0;  // the stamp block of the last page sits this much lower
    std::string totalsText;

private:
    void RuleFooter(platform::print::Surface& surface, platform::print::PrintInfo& info, bool last);
    void StampFooter(platform::print::Surface& surface, platform::print::PrintInfo& info, bool last);
};
