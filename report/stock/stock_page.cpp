/*
 * Draws the top of a stock register page in two steps: PrintRegisterLines leaves in top the y
 * below its two lines, and PrintBandAndPitch takes a y as its top and sets page.y for the first
 * row.
 */
#include "report/stock/stock_page.h"

#include "common/report_request.h"

namespace print = platform::print;

namespace stockrpt {

void PrintRegisterLines(CReportPage& page, print::Surface& surface, print::PrintInfo& info,
                        const char* registerCode, int& top) {
    const print::Font kept = surface.SelectFont(page.fonts[kArialBold8]);
    page.PrintCommonHeader(surface, info, 300);
    // Read after the common header, so the label lines start where it ended.
    top = page.y;
    page.PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
    page.PrintLabelLine(surface, "Dokument", ReportRequestLine(16), top);
    surface.SelectFont(kept);
}

void PrintBandAndPitch(CReportPage& page, print::Surface& surface, const char* captions, int top) {
    const int h = page.SampleHeight(surface, kArial10, kRowSample);
    page.PrintBand(surface, captions, 300, top, page.pageWidth, h + 10, 5, kArial10, kPen4);
    page.y = top + h + 15;
    page.SetPitch(surface, Pitch::A);
}

}  // namespace stockrpt
