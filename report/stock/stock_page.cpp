#include "report/stock/stock_page.h"

#include "common/report_request.h"

namespace print = platform::print;

namespace stockrpt {

void PrintRegisterLines(CReportPage& page, print::Surface& surface, print::PrintInfo& info,
                        const char* registerCode, int& top) {
    const print::Font kept = surface.SelectFont(page.fonts[kArialBold8]);
    page.PrintCommonHeader(surface, info, 300);
    top = page.y;
    surface.SelectFont(page.fonts[kArial10]);
    const int h = page.SampleHeight(surface, kArial10, kRowSample);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    const struct {
        const char* caption;
        const char* value;
    } lines[] = {{"Blagajna (MKD)", registerCode}, {"Dokument", ReportRequestLine(16)}};
    for (const auto& l : lines) {
        surface.DrawText(300, top, l.caption);
        surface.DrawText(600, top, ":");
        surface.DrawText(620, top, l.value);
        top += h + 5;
    }
    surface.SelectFont(kept);
}

void PrintBandAndPitch(CReportPage& page, print::Surface& surface, const char* captions, int top) {
    const int h = page.SampleHeight(surface, kArial10, kRowSample);
    page.PrintBand(surface, captions, 300, top, page.pageWidth, h + 10, 5, kArial10, kPen4);
    page.y = top + h + 15;
    page.SetPitch(surface, Pitch::A);
}

int PrintOperatorBox(CReportPage& page, print::Surface& surface, int top) {
    const print::Font kept = surface.SelectFont(page.fonts[kArial8]);
    const int h = surface.TextExtent(kLineSample).cy;
    const print::Pen keptPen = surface.SelectPen(page.pens[kPen2]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawRectangle(300, top, 600, top + h + 10);
    surface.DrawText(340, top + 5, ReportRequestLine(22));
    surface.SelectPen(keptPen);
    surface.SelectFont(kept);
    return h;
}

}  // namespace stockrpt
