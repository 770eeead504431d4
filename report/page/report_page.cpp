/*
 * Lays out one A4 page: Header leaves y at the first row and sets the pitch, PrintPage walks the
 * chosen list past the rows of earlier pages, draws this page's share and hands the outcome to
 * EndPage. The footers start from y, so it must then stand at the end of the rows. The member line
 * is one shared buffer for rows, band texts and the operator line, and each use overwrites the
 * last. The smaller drawing helpers put back the font and pen they select, while PrintPage and
 * StampFooter leave theirs selected.
 */
#include "report/page/report_page.h"

#include <algorithm>
#include <cstdio>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/print/measuring_surface.h"

namespace print = platform::print;

namespace {


}  // namespace

CReportPage::CReportPage(const char* date, bool landscapeReport) : CReportBase(date, landscapeReport) {}

int CReportPage::SampleHeight(print::Surface& surface, int font, const char* sample) {
    const print::Font saved = surface.SelectFont(fonts[static_cast<size_t>(font)]);
    const int height = surface.TextExtent(sample).cy;
    surface.SelectFont(saved);
    return height;
}

void CReportPage::PrintTitle(print::Surface& surface, const char* title, int& top, int right, int divisor) {
    const print::Font saved = surface.SelectFont(fonts[kArialBold12]);
    int32_t height = 0;
    PrintCentered(surface, title, 305, top, right, &height);
    // height covers both lines when the title was split, so the gap grows with it: 90 with divisor
    // 5 gives 90 + 18 = 108.
    top += height + height / divisor;
    surface.SelectFont(saved);
}

void CReportPage::PrintBand(print::Surface& surface, const char* text, int left, int top, int right, int height,
                            int textOffset, int font, int pen) {
    const print::Pen savedPen = surface.SelectPen(pens[static_cast<size_t>(pen)]);
    surface.DrawRectangle(left, top, right, top + height);
    surface.SelectPen(savedPen);
    const print::Font saved = surface.SelectFont(fonts[static_cast<size_t>(font)]);
    StrCopyBounded(line, text);
    PrintCaptionLine(surface, top + textOffset, line);
    surface.SelectFont(saved);
}

int32_t CReportPage::RowsPerPage(int32_t pageHeight, int32_t firstRowY, int32_t advance, int reserve) {
    // Without this a zero advance would divide by zero.
    if (advance <= 0) {
        return 1;
    }
    // With height 2300, first row 2200, reserve 200 and advance 50 the quotient is -2, raised to
    // 1.
    return std::max<int32_t>(1, (pageHeight - firstRowY - reserve) / advance);
}

void CReportPage::SetPitch(print::Surface& surface, Pitch pitch, int reserve) {
    const int h = SampleHeight(surface, rowFont, kRowSample);
    lineGap = h / 10;
    if (pitch == Pitch::A) {
        // The gap is already part of lineHeight here: text 45 high gives a gap of 4 and rows 49
        // apart.
        lineHeight = h + lineGap;
        rowsPerPage = RowsPerPage(pageHeight, y, lineHeight, reserve);
    } else {
        lineHeight = h;
        lineGap = 0;
        rowsPerPage = RowsPerPage(pageHeight, y, lineHeight + lineGap, reserve);
    }
}

void CReportPage::PrintPage(print::Surface& surface, print::PrintInfo& info, int) {
    Header(surface, info);
    surface.SelectFont(fonts[static_cast<size_t>(rowFont)]);
    int top = y;
    // Page 3 with 40 rows a page passes over the first 80 counted rows.
    firstRowOfPage = (info.currentPage - 1) * rowsPerPage;
    int seen = 0;
    int drawn = 0;
    bool ranOut = true;
    for (void* row = ListFirst(rows[static_cast<size_t>(printedList)]); row != nullptr; row = ListNext(row)) {
        // Skipped before seen is raised, so such a row shifts neither the numbering nor the page
        // breaks.
        if (SkipsRow(row)) {
            continue;
        }
        if (++seen <= firstRowOfPage) {
            continue;
        }
        DrawRow(surface, row, seen, top);
        // ranOut stays true only when the walk reaches the end of the list; a page filled by the
        // very last row still reports false.
        if (++drawn == rowsPerPage) {
            ranOut = false;
            break;
        }
    }
    EndPage(surface, info, top, ranOut, drawn > 0, pageLimit);
}

void CReportPage::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    FormatRow(row, number);
    PrintTabbedLine(surface, top, line);
    top += lineHeight;
}

int CReportPage::DrawLastRule(print::Surface& surface) {
    const int top = y + 10;
    const print::Pen pen = surface.SelectPen(pens[kPen4]);
    surface.DrawLine(300, top, pageWidth, top);
    surface.SelectPen(pen);
    return top + 10;
}

void CReportPage::PrintTotals(print::Surface& surface, int top) {
    const print::Font saved = surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(footer == FooterShape::Stamp ? pageWidth : 2000, top, totalsText);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(saved);
}

void CReportPage::PageFooter(print::Surface& surface, print::PrintInfo& info) {
    if (footer == FooterShape::Stamp) {
        StampFooter(surface, info, false);
    } else {
        RuleFooter(surface, info, false);
    }
}

void CReportPage::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    if (footer == FooterShape::Stamp) {
        StampFooter(surface, info, true);
    } else {
        RuleFooter(surface, info, true);
    }
}

// The sales and the signature shapes differ only in the span of their rule.
void CReportPage::RuleFooter(print::Surface& surface, print::PrintInfo& info, bool last) {
    const bool sales = footer == FooterShape::Sales;
    const int left = sales ? 495 : 300;
    const int right = sales ? 2005 : pageWidth;
    const print::Font saved = surface.SelectFont(fonts[kArialBold7]);
    int top = y + 10;
    const print::Pen savedPen = surface.SelectPen(pens[last ? kPen4 : kPen2]);
    surface.DrawLine(left, top, right, top);
    surface.SelectPen(savedPen);
    if (last) {
        top += 10;
        PrintTotals(surface, top);
    }
    PrintPageNumber(surface, info.currentPage, last);
    // y no longer marks a place on the page, so the next Header has to set it before rows are
    // drawn.
    y = 0;
    surface.SelectFont(saved);
}

void CReportPage::StampFooter(print::Surface& surface, print::PrintInfo& info, bool last) {
    int top = y + 5;
    surface.SelectPen(pens[kPen4]);
    surface.DrawLine(300, top, pageWidth, top);
    top += 5;
    surface.SelectFont(fonts[static_cast<size_t>(last ? stampLastFont : stampFont)]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // The operator's name ends a blank before the totals on its line begin.
    int operatorRight = pageWidth;
    if (last) {
        print::MeasuringSurface measure(surface);
        PrintTotals(measure, top);
        operatorRight = measure.LeftmostText();
    }
    std::snprintf(line, sizeof line, "Operater: %s", g_reportRequest.operatorName);
    // With totals from x 1500 and a blank of 21 the text gets 1500 - 21 - 300 = 1179 units.
    surface.DrawText(300, top, FitText(surface, line, operatorRight - surface.TextExtent(" ").cx - 300));
    if (last) {
        PrintTotals(surface, top);
        top += lastStampDrop;
    }
    top += 3 * lineHeight;
    PrintStamp(surface, info, top, {1100, 1200, 1520, 1250});
}

// True reports a failure and fills errorText; a good load leaves the buffer untouched, and a null
// dbError gives an empty text.
bool CReportPage::PrepareFailed(bool loaded, const char* dbError, char* errorText, size_t errorSize) {
    if (loaded) {
        return false;
    }
    StrCopyBounded(errorText, errorSize, dbError != nullptr ? dbError : "");
    return true;
}

// True means the list is empty and noDataText was copied; with rows present errorText stays as it
// was.
bool CReportPage::NoRows(int list, const char* noDataText, char* errorText, size_t errorSize) {
    if (ListIsEmpty(rows[static_cast<size_t>(list)]) == 0) {
        return false;
    }
    StrCopyBounded(errorText, errorSize, noDataText);
    return true;
}
