/*
 * Draws what printed reports share: headers, footers, stamps and lines of tab-separated fields,
 * inside a page whose size follows the orientation. PrepareFonts has to run first, because the
 * drawing methods select from the fonts and pens it fills. Text too wide for its room goes through
 * one of two helpers: FittingHead cuts it, DrawShrunk prints it smaller. A report draws its rows
 * and then calls EndPage, which decides whether the page is the last and picks the footer, trying
 * the last footer on a measuring surface beforehand. The members y, line and tabs are shared
 * working state that these steps overwrite.
 */
#include "report/page/report_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/print/measuring_surface.h"

namespace print = platform::print;

namespace {

// A blank's width in the selected font: the least room kept between two fields of a line.
int FieldGap(print::Surface& surface) { return std::max(1, surface.TextExtent(" ").cx); }

// The longest head of text, in whole characters, that is at most width wide.
std::string_view FittingHead(print::Surface& surface, std::string_view text, int width) {
    // Callers pass differences such as pageWidth - x, which can be zero or negative; nothing is
    // shown then.
    if (width <= 0) {
        return {};
    }
    size_t chars = Utf8Length(text);
    std::string_view head = text;
    // One character goes per measurement, and Utf8PrefixBytes turns the count into bytes, so a
    // letter of two bytes is not split. Five characters of 20 units each in a width of 50 measure
    // 100, 80, 60, then 40: two remain.
    while (chars > 0 && surface.TextExtent(head).cx > width) {
        head = text.substr(0, Utf8PrefixBytes(text, --chars));
    }
    return chars == 0 ? std::string_view{} : head;
}

// Draws text at x with the current alignment in the selected font made as much smaller as it takes
// to be at most width wide; a number is never cut, it prints smaller. Gives the width drawn.
int DrawShrunk(print::Surface& surface, int x, int top, std::string_view text, int width) {
    const print::Font font = surface.CurrentFont();
    const int natural = surface.TextExtent(text).cx;
    if (natural <= width) {
        surface.DrawText(x, top, text);
        return natural;
    }
    const int ascent = surface.Metrics().ascent;
    print::Font smaller = font;
    // A first guess in proportion, rounded down: size 100 with a text 400 wide and room for 300
    // gives 75. The inner max keeps a width of zero or less from producing a negative size, the
    // outer one keeps the size at 1 or more.
    smaller.sizeTenths = std::max(1, font.sizeTenths * std::max(width, 1) / natural);
    surface.SelectFont(smaller);
    // Glyph widths need not follow the size exactly, so the guess is measured and lowered a tenth
    // at a time. At size 1 the loop ends even if the text is still too wide.
    while (smaller.sizeTenths > 1 && surface.TextExtent(text).cx > width) {
        --smaller.sizeTenths;
        surface.SelectFont(smaller);
    }
    // On the baseline of the line it stands in.
    const bool fromTop = surface.CurrentTextAlign().v == print::VAlign::Top;
    // With top alignment a smaller font would sit too high: an ascent of 40 shrunk to 30 moves the
    // text down by 10, which puts both baselines level.
    surface.DrawText(x, fromTop ? top + ascent - surface.Metrics().ascent : top, text);
    // Has to be measured before the caller's font comes back, since callers place the next field
    // by this width.
    const int drawn = surface.TextExtent(text).cx;
    surface.SelectFont(font);
    return drawn;
}

// How many of the texts run into another or past the page's foot.
int Clashes(const std::vector<print::Rect>& boxes, int pageHeight) {
    int clashes = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // One for each text past the foot and one for each overlapping pair: three texts that all
        // overlap, one of them past the foot, count 4.
        clashes += boxes[i].bottom > pageHeight ? 1 : 0;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            clashes += print::Overlap(boxes[i], boxes[j]) ? 1 : 0;
        }
    }
    return clashes;
}

}  // namespace

CReportBase::CReportBase() {
    for (ListAnchor*& list : rows) {
        list = ListCreate();
    }
}

// Delegates to the default constructor so that the row lists exist before a derived report fills
// them.
CReportBase::CReportBase(const char* date, bool landscapeReport) : CReportBase() {
    rowsPerPage = 0;
    morePages = 1;
    SetLandscape(landscapeReport);
    StrCopyBounded(dateText, date != nullptr ? date : "");
    firstRowOfPage = 0;
}

CReportBase::~CReportBase() {
    for (ListAnchor*& list : rows) {
        // A slot that is already null is skipped, so code that destroys a list early must leave
        // null in its place.
        if (list != nullptr) {
            ListDestroy(&list);
        }
    }
}

bool CReportBase::Prepare(char*, size_t) { return true; }

// A page without rows. It does not itself set maxPage or morePages, so an override that prints
// rows has to settle both, as EndPage does.
void CReportBase::PrintPage(print::Surface& surface, print::PrintInfo& info, int) {
    Header(surface, info);
    LastFooter(surface, info);
}

void CReportBase::PrepareFonts(print::Surface& surface, print::PrintInfo&) {
    // Called for each page, but the fonts are scaled once, from the pageWidth of that moment. A
    // SetLandscape after this has no effect on them until DeleteFonts clears the flag.
    if (fontsCreated == 0) {
        pens = PagePens();
        fonts = ScaledPageFonts(pageWidth, surface.PrintableSize().cx);
        fontsCreated = 1;
    }
    // A null result leaves the picture loaded earlier in place, so a call that loads nothing does
    // not blank the cover; the logo below works the same way.
    if (print::Picture picture = LoadChangedPictureIfPresent(kCoverPicturePath, 1500, 1900); !picture.IsNull()) {
        cover = picture;
        coverLoaded = 1;
    }
    if (print::Picture picture = LoadChangedPictureIfPresent(kLogoPicturePath, 300, 250); !picture.IsNull()) {
        logo = picture;
        logoLoaded = 1;
    }
}

void CReportBase::DeleteFonts() {
    fontsCreated = 0;
    pens = {};
    fonts = {};
}

print::Picture CReportBase::LoadPicture(const std::string& path, int width, int height) {
    return print::Picture::Load(path, width, height);
}

void CReportBase::PrintCommonHeader(print::Surface& surface, print::PrintInfo&, int x) {
    ReportRequest& request = g_reportRequest;
    DrawHeaderPictures(surface, cover, logo);
    const print::Font saved = surface.SelectFont(fonts[kArialBold10]);
    const int h = surface.TextExtent(request.firmName).cy;
    // The bold font's height plus a tenth, 44 for a height of 40, also spaces the lines in the
    // regular font below.
    const int step = h + h / 10;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // From the firm's name on, top is the line last drawn, so an optional line adds step before
    // drawing and a blank one leaves no gap. With step 44, a final request with only the name
    // leaves y at 244; the banner makes it 288.
    int top = 200;
    if (request.finalFlag[0] != 'T') {
        surface.DrawText(x + 750, top, kTemporaryDocumentBanner);
        top += step;
    }
    // The firm's lines are cut at the page's edge.
    surface.DrawText(x, top, FittingHead(surface, request.firmName, pageWidth - x));
    surface.SelectFont(fonts[kArial10]);
    if (StrIsBlank(request.firmLine2) == 0) {
        top += step;
        surface.DrawText(x, top, FittingHead(surface, request.firmLine2, pageWidth - x));
    }
    if (StrIsBlank(request.costCentre) == 0) {
        top += step;
        // Cut to the line buffer at a character boundary.
        StrCopyBounded(line, std::string("Mjesto troška: ") + request.costCentre + " " + request.costCentreName);
        surface.DrawText(x, top, FittingHead(surface, line, pageWidth - x));
    }
    y = top + step;
    surface.SelectFont(saved);
}

void CReportBase::Header(print::Surface& surface, print::PrintInfo& info) { PrintCommonHeader(surface, info, headerX); }

void CReportBase::PageFooter(print::Surface&, print::PrintInfo&) { y = 0; }

// Goes through the virtual PageFooter, so a report that overrides only that one gets the same
// footer on its last page.
void CReportBase::LastFooter(print::Surface& surface, print::PrintInfo& info) { PageFooter(surface, info); }

std::string_view CReportBase::FitText(print::Surface& surface, std::string_view text, int width) {
    return FittingHead(surface, text, width);
}

int CReportBase::PrintTabbedLine(print::Surface& surface, int top, char* text) {
    return PrintFields(surface, top, text, tabs, false);
}

int CReportBase::PrintTabbedLine(print::Surface& surface, int top, char* text, std::span<const ReportTabStop> stops) {
    return PrintFields(surface, top, text, stops, false);
}

int CReportBase::PrintCaptionLine(print::Surface& surface, int top, char* text) {
    return PrintFields(surface, top, text, tabs, true);
}

// A text is cut where the next field begins (a caption drawn smaller), a number is drawn whole
// (smaller when the field before it leaves too little room): fields never run together, a blank's
// width always lies between them.
int CReportBase::PrintFields(print::Surface& surface, int top, char* text, std::span<const ReportTabStop> stops,
                             bool shrinkTexts) {
    int leftmost = pageWidth;
    if (text == nullptr) {
        return leftmost;
    }
    struct Field {
        std::string_view text;
        ReportTabStop stop;
        int width;
    };
    // All fields are split and measured before any is drawn, because a text's room depends on the
    // width of the number after it.
    std::vector<Field> fields;
    char* rest = nullptr;
    // The views kept in fields point into text, which strtok_r modifies, so the buffer must be
    // writable and stay alive until the return. To leave a column empty, put a blank between the
    // tabs: the field trims to nothing but still uses up its stop. Fields beyond the last stop are
    // dropped.
    for (char* field = strtok_r(text, "\t", &rest); field != nullptr && fields.size() < stops.size();
         field = strtok_r(nullptr, "\t", &rest)) {
        StrTrim(field, 0);
        fields.push_back({field, stops[fields.size()], surface.TextExtent(field).cx});
    }
    const int gap = FieldGap(surface);
    // Nothing stands to the left of the first field yet. Half the minimum keeps f.stop.x -
    // leftBound from overflowing, which the full minimum would cause at any stop of 0 or more.
    int leftBound = std::numeric_limits<int>::min() / 2;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const bool right = f.stop.rightAligned == 1;
        surface.SetTextAlign({right ? print::HAlign::Right : print::HAlign::Left, print::VAlign::Top});
        // An empty field leaves leftBound and leftmost alone, so its neighbours may spread into
        // its column.
        if (f.text.empty()) {
            surface.DrawText(f.stop.x, top, f.text);
            continue;
        }
        if (right) {
            // The room runs from the end of the field before, gap included: with leftBound 420 and
            // the stop at 500, a number 100 wide is shrunk to fit 80.
            const int drawn = DrawShrunk(surface, f.stop.x, top, f.text, f.stop.x - leftBound);
            leftmost = std::min(leftmost, f.stop.x - drawn);
            leftBound = f.stop.x + gap;
            continue;
        }
        int rightBound = pageWidth;
        // Looks past empty fields to the next one with text. With a gap of 10, a number 120 wide
        // ending at 900 lets this text run to 770; a left-aligned field at 800 lets it run to 790.
        for (size_t j = i + 1; j < fields.size(); ++j) {
            if (!fields[j].text.empty()) {
                const Field& next = fields[j];
                rightBound = (next.stop.rightAligned == 1 ? next.stop.x - next.width : next.stop.x) - gap;
                break;
            }
        }
        // A field before that reaches past this stop pushes the start to the right: stop 300 after
        // a number ending at 295, with a gap of 10, starts at 305.
        const int x = std::max(f.stop.x, leftBound);
        leftmost = std::min(leftmost, x);
        if (shrinkTexts) {
            leftBound = x + DrawShrunk(surface, x, top, f.text, rightBound - x) + gap;
            continue;
        }
        const std::string_view shown = FittingHead(surface, f.text, rightBound - x);
        surface.DrawText(x, top, shown);
        // Measured on the text as shown, so after a cut the next field is held off by what was
        // really drawn.
        leftBound = x + surface.TextExtent(shown).cx + gap;
    }
    return leftmost;
}

void CReportBase::SetTabs(std::span<const ReportTabStop> stops) {
    for (size_t i = 0; i < stops.size() && i < tabs.size(); ++i) {
        tabs[i] = stops[i];
    }
}

void CReportBase::PrintLabelLine(print::Surface& surface, const char* label, const char* value, int& top,
                                 int gap) {
    const print::Font saved = surface.SelectFont(fonts[kArial10]);
    // The height comes from the sample, so a line with an empty label or value still advances top
    // in full.
    const int h = surface.TextExtent(kRowSample).cy;
    // The colon ends at 615, the label a blank before it, the value at the page's edge.
    // The label ends where the colon begins; the value stands clear of the colon.
    const int valueX = std::max(620, 602 + surface.TextExtent(":").cx);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, FittingHead(surface, label != nullptr ? label : "", 600 - 300));
    surface.DrawText(600, top, ":");
    surface.DrawText(valueX, top, FittingHead(surface, value != nullptr ? value : "", pageWidth - valueX));
    top += h + gap;
    surface.SelectFont(saved);
}

void CReportBase::PrintCentered(print::Surface& surface, const char* text, int left, int top, int right,
                                int32_t* height) {
    const std::string_view whole = text != nullptr ? text : "";
    const int band = right - left;
    const print::Size extent = surface.TextExtent(whole);
    if (height != nullptr) {
        *height = extent.cy;
    }
    const int middle = left + band / 2;
    // Fits as it is: a text 200 wide in a band of 300 starts 50 from the left.
    if (extent.cx <= band) {
        surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
        surface.DrawText(left + (band - extent.cx) / 2, top, whole);
        return;
    }
    // Centred alignment lets DrawShrunk change the font without a new x; the middle stays the
    // same.
    surface.SetTextAlign({print::HAlign::Centre, print::VAlign::Top});
    const size_t half = whole.size() / 2;
    // Positions count bytes, and a blank is a single byte in UTF-8, so a split there cannot break
    // a character. In "Ukupno po artiklu" half is 8 and the blanks are at 6 and 9: the one at 9 is
    // nearer, giving "Ukupno po" and "artiklu". On a tie the earlier blank wins.
    const size_t before = whole.rfind(' ', half);
    const size_t after = whole.find(' ', half);
    // In whole numbers, extent at most 4/3 of the band: for a band of 300, a text up to 400 wide
    // stays on one line.
    if (extent.cx * 3 <= band * 4 || (before == std::string_view::npos && after == std::string_view::npos)) {
        // A third too wide at most, or no blank to break at: one line, drawn smaller, a blank's
        // room kept from the band's neighbours.
        DrawShrunk(surface, middle, top, whole, band - FieldGap(surface));
    } else {
        // Wider: two lines split at the blank nearest the middle, each drawn smaller if it must.
        const size_t at = before == std::string_view::npos ||
                                  (after != std::string_view::npos && after - half < half - before)
                              ? after
                              : before;
        std::string_view first = whole.substr(0, at);
        std::string_view second = whole.substr(at);
        while (!first.empty() && first.back() == ' ') {
            first.remove_suffix(1);
        }
        // The split leaves the blank at the head of the second part, where it would push the
        // centred text off the middle.
        while (!second.empty() && second.front() == ' ') {
            second.remove_prefix(1);
        }
        DrawShrunk(surface, middle, top, first, band - FieldGap(surface));
        // The second line is one full-size line height lower even when the first was shrunk, which
        // agrees with the height reported.
        DrawShrunk(surface, middle, top + extent.cy, second, band - FieldGap(surface));
        if (height != nullptr) {
            *height = 2 * extent.cy;
        }
    }
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
}

// Measured on a surface that draws nothing; what the footer changes of the report (the line, the tab
// stops, y) is given back. A footer that clashes even alone from the page's top is not made better
// by a page of its own.
bool CReportBase::LastFooterFits(print::Surface& surface, print::PrintInfo& info, int top) {
    // Runs the report's own LastFooter, so an override is called for trials as well as for
    // printing. Apart from line, tabs and y, whatever it changes in the report stays changed.
    const auto clashesFrom = [&](int from) {
        print::MeasuringSurface measure(surface);
        y = from;
        LastFooter(measure, info);
        return Clashes(measure.TextBoxes(), pageHeight);
    };
    const int32_t keptY = y;
    const std::array<ReportTabStop, kReportTabStops> keptTabs = tabs;
    std::array<char, sizeof line> keptLine{};
    std::memcpy(keptLine.data(), line, sizeof line);
    // Compared with a count rather than with zero, since a footer may clash within itself: 2
    // clashes below the rows against 2 from the top fits, 3 against 2 does not.
    const bool fits = clashesFrom(top) <= clashesFrom(0);
    std::memcpy(line, keptLine.data(), sizeof line);
    tabs = keptTabs;
    y = keptY;
    return fits;
}

void CReportBase::EndPage(print::Surface& surface, print::PrintInfo& info, int top, bool ranOut, bool drewRows,
                          int32_t limit) {
    // The trial comes last because it draws the footer twice; the cheaper tests skip it on most
    // pages. If the rows run out at top 2900 with limit 2800, this page is not the last; the next
    // one draws no rows and so becomes it, whatever its top.
    if (ranOut && (!drewRows || (top < limit && LastFooterFits(surface, info, top)))) {
        info.maxPage = info.currentPage;
        if (!info.preview) {
            morePages = 0;
        }
    }
    // The footers start from y, so it is set to the end of the rows before either is called.
    y = top;
    // Tests maxPage, not the branch above, so a page that info already names as the last gets the
    // last footer too.
    if (info.currentPage == info.maxPage) {
        LastFooter(surface, info);
    } else {
        PageFooter(surface, info);
    }
}

void CReportBase::SetLandscape(bool on) {
    landscape = on ? 1 : 0;
    pageWidth = on ? 3200 : 2300;
    pageHeight = on ? 2300 : 3200;
}

std::string CReportBase::PageText(int page) {
    char text[48];
    // The longest result, 10 bytes of label and blank, 11 for the lowest int and the terminator,
    // takes 22 of the 48.
    std::snprintf(text, sizeof text, "%s %d", "Stranica:", page);
    return text;
}

int CReportBase::PrintOperatorBox(print::Surface& surface, int top, int left, int right, int textX) {
    const print::Font kept = surface.SelectFont(fonts[kArial8]);
    const int h = surface.TextExtent(kLineSample).cy;
    const print::Pen keptPen = surface.SelectPen(pens[kPen2]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawRectangle(left, top, right, top + h + 10);
    // The blank is measured in the small font selected above: right 1000, a blank of 8 and textX
    // 310 leave 682 for the name.
    surface.DrawText(textX, top + 5, FittingHead(surface, g_reportRequest.operatorName, right - FieldGap(surface) - textX));
    surface.SelectPen(keptPen);
    surface.SelectFont(kept);
    // The box is 10 taller than h, so a caller that goes on below it has to add that itself.
    return h;
}

void CReportBase::PrintStamp(print::Surface& surface, print::PrintInfo& info, int top, const StampPlace& place) {
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(fonts[kArial7]);
    surface.DrawText(place.mark, top, "M.P.");
    // lineHeight is the report's member, not measured here, and starts at 0; until the report sets
    // it, the rule would run along the top of "M.P.".
    top += lineHeight;
    surface.DrawLine(place.ruleLeft, top, place.ruleRight, top);
    top += 5;
    surface.DrawText(place.signer, top, "Odgovorna osoba");
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth, pageHeight - 50, PageText(info.currentPage));
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    y = 0;
}

// The start is worked back from the foot by the two steps PrintStamp takes. In portrait with
// lineHeight 35 it is 3110, the rule lies at 3145 and the signer at 3150, level with the page
// number.
void CReportBase::PrintFootStamp(print::Surface& surface, print::PrintInfo& info) {
    // Its last line stands on the page number's, both on the page.
    PrintStamp(surface, info, pageHeight - 50 - lineHeight - 5, {300, 400, 700, 450});
}

void CReportBase::PrintPageNumber(print::Surface& surface, int page, bool signature) {
    const print::Font kept = surface.SelectFont(fonts[kArial7]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth, pageHeight - 150, PageText(page));
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (signature) {
        // Overwrites the shared line buffer, so a row text still needed from it must be drawn
        // before this call.
        std::snprintf(line, sizeof line, "%s", "Potpis:____________________________");
        surface.DrawText(300, pageHeight - 150, line);
    }
    surface.SelectFont(kept);
}
