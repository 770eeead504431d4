#pragma once
// The base class of every printed report: the page geometry in logical units of 1/300 inch, the 23
// fonts and 4 pens of a page (scaled to the printable width once per printing), the cover picture
// and the logo, six row lists, a line buffer, 25 tab stops and the line position. The report view
// calls Prepare once, then for each page PrepareFonts and PrintPage, and DeleteFonts at the end;
// before each page it copies morePages into the job's continue flag.
//
// A report's constructor sets rows per page 0, morePages 1, its orientation (SetLandscape) and the
// date text. PrintPage may be asked for any page, more than once and out of order (the preview), so
// a page is printed from the row lists alone; on its last page a report sets PrintInfo::maxPage to
// it and, unless previewing, clears morePages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/list.h"
#include "platform/print/page_loop.h"
#include "platform/print/picture.h"
#include "platform/print/surface.h"
#include "ui/print_page.h"

inline constexpr size_t kReportErrorSize = 512;
inline constexpr int kReportRowLists = 6;
inline constexpr int kReportTabStops = 25;
inline constexpr char kTemporaryDocumentBanner[] = "** PRIVREMENI DOKUMENT **";

// The sample texts whose heights stand for a font's line height.
inline constexpr char kRowSample[] = "Lj";
inline constexpr char kCapsSample[] = "LJ";
inline constexpr char kLineSample[] = "Neki Text";

struct ReportTabStop {
    int32_t x;
    int32_t rightAligned;  // 1: the field ends at x; anything else: it starts there
};

class CReportBase {
public:
    CReportBase();
    // A report's start: no rows per page yet, pages to print, the orientation and the date text.
    CReportBase(const char* date, bool landscapeReport);
    virtual ~CReportBase();
    CReportBase(const CReportBase&) = delete;
    CReportBase& operator=(const CReportBase&) = delete;

    // Loads the rows before printing; false with the message in errorText (blank: nothing to say).
    virtual bool Prepare(char* errorText, size_t errorSize);
    // Prints page `page` (1-based).
    virtual void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page);

    // Fonts and pens once per printing; the pictures at every call, each when its file exists.
    void PrepareFonts(platform::print::Surface& surface, platform::print::PrintInfo& info);
    void DeleteFonts();
    // The picture scaled to width x height pixels (0: its own); null when it cannot be read.
    static platform::print::Picture LoadPicture(const std::string& path, int width, int height);

    // The pictures, the temporary-document banner unless the request is final, the firm's lines and
    // the cost centre of the request, from y 200 at x; y goes below them.
    void PrintCommonHeader(platform::print::Surface& surface, platform::print::PrintInfo& info, int x);
    virtual void Header(platform::print::Surface& surface, platform::print::PrintInfo& info);
    virtual void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info);
    virtual void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info);
    // Ends a page whose rows stop at top: when the rows ran out, end above limit and leave the last
    // footer room below them (or the page drew none, so a header or footer too tall for any page
    // cannot add pages without end) it is the last page; then the page's footer, the last one on the
    // last page. A last footer without room goes onto a page of its own.
    void EndPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int top, bool ranOut,
                 bool drewRows, int32_t limit);

    // The tab-separated fields of text (split in place; runs of tabs are one separator, leading tabs
    // are skipped), each trimmed, at tab stops 0, 1, ... aligned as the stop says. No two fields run
    // together: a left-aligned field is cut, in whole characters, a blank's width before the next
    // field begins (the page's edge for the last); a right-aligned one is drawn whole, in a smaller
    // font when the field before it leaves less room than it needs.
    // Gives the left edge of the first field drawn (the page's width when none was).
    int PrintTabbedLine(platform::print::Surface& surface, int y, char* text);
    // The same at the given stops in place of the report's own.
    int PrintTabbedLine(platform::print::Surface& surface, int y, char* text, std::span<const ReportTabStop> stops);
    // Column captions at the report's stops: as PrintTabbedLine, but a caption too wide for its room
    // is drawn smaller, never cut.
    int PrintCaptionLine(platform::print::Surface& surface, int y, char* text);
    // The longest head of text, in whole characters, at most width wide in the selected font.
    static std::string_view FitText(platform::print::Surface& surface, std::string_view text, int width);
    // Tab stops 0, 1, ... from stops (any beyond the last stop are dropped); the others keep theirs.
    void SetTabs(std::span<const ReportTabStop> stops);
    void SetTabs(std::initializer_list<ReportTabStop> stops) {
        SetTabs(std::span(stops.begin(), stops.size()));
    }
    // The text centred between left and right at y. A text wider than the band is never left out:
    // up to a third wider it is drawn smaller, wider still on two lines split at a blank (each
    // smaller if it must be). height receives the height taken: one line's or two lines'.
    void PrintCentered(platform::print::Surface& surface, const char* text, int left, int y, int right,
                       int32_t* height);

    // "<label>" at (300, top), ":" at (600, top) and the value at (620, top) in Arial 10 pt (further
    // right when the colon is wider than 18), aligned left and top (the alignment stays, the font is
    // kept), the label cut at the colon and the value at the page's edge; top advances by the line
    // height and gap.
    void PrintLabelLine(platform::print::Surface& surface, const char* label, const char* value, int& top,
                        int gap = 5);

    // The operator's name of the request in Arial 8 pt in a box from (left, top) to (right, top + h +
    // 10), at textX and 5 below the top, cut a blank before the box's right side; the font and pen
    // are kept. Gives h, the height of a line of Arial 8 pt.
    int PrintOperatorBox(platform::print::Surface& surface, int top, int left, int right, int textX);

    // Where a stamp stands: "M.P." at x mark, one line lower a rule from ruleLeft to ruleRight and
    // under it "Odgovorna osoba" at x signer.
    struct StampPlace {
        int32_t mark;
        int32_t ruleLeft;
        int32_t ruleRight;
        int32_t signer;
    };
    // In Arial 7 pt, aligned left and top, the stamp at place from top, and "Stranica: <n>"
    // right-aligned at (page width, page height - 50); y = 0. Arial 7 pt stays selected.
    void PrintStamp(platform::print::Surface& surface, platform::print::PrintInfo& info, int top,
                    const StampPlace& place);
    // The stamp at the foot of the page: "M.P." at x 300, the rule from x 400 to 700 and "Odgovorna
    // osoba" at (450, page height - 50), on the line of the page number.
    void PrintFootStamp(platform::print::Surface& surface, platform::print::PrintInfo& info);

    // "Stranica: <n>".
    static std::string PageText(int page);
    // In Arial 7 pt "Stranica: <n>" right-aligned at (page width, page height - 150) and, with
    // signature, the "Potpis:" line left-aligned at (300, page height - 150); the font is kept.
    void PrintPageNumber(platform::print::Surface& surface, int page, bool signature);

    // Switches the page to landscape (3200 x 2300) or portrait (2300 x 3200).
    void SetLandscape(bool on);

    int32_t morePages = 0;
    char dateText[28] = {};
    std::array<platform::print::Font, kPrintPageFontCount> fonts{};
    std::array<platform::print::Pen, kPrintPagePenCount> pens{};
    int32_t lineHeight = 0;
    int32_t lineGap = 0;
    int32_t pageWidth = 2300;
    int32_t pageHeight = 3200;
    std::array<ListAnchor*, kReportRowLists> rows{};
    int32_t firstRowOfPage = 0;
    char line[512] = {};
    std::array<ReportTabStop, kReportTabStops> tabs{};
    int32_t y = 0;
    int32_t headerX = 300;
    int32_t rowsPerPage = 0;
    platform::print::Picture cover;
    platform::print::Picture logo;
    int32_t coverLoaded = 0;
    int32_t logoLoaded = 0;
    int32_t fontsCreated = 0;
    int32_t landscape = 0;

private:
    // Whether the last footer drawn below rows ending at top runs into its own foot (the page number,
    // the stamp) or past the page no more than it does alone from the page's top.
    bool LastFooterFits(platform::print::Surface& surface, platform::print::PrintInfo& info, int top);
    int PrintFields(platform::print::Surface& surface, int y, char* text, std::span<const ReportTabStop> stops,
                    bool shrinkTexts);
};
