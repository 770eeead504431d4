/*
 * Looks up an operator's receipts and draws the page head of the sales reports. PrintSalesHeader
 * calls the drawing steps from top to bottom, handing a local top from one to the next and storing
 * the result in page.y for the rows. The steps format their text in the shared page.line, so it
 * holds only until the next one writes there.
 */
#include "report/sales/sales_page.h"

#include <cstdio>

#include "common/report_request.h"
#include "common/text.h"
#include "report/sales/settlement_queries.h"

namespace print = platform::print;

namespace sales {

char* RequestLine(int number) { return ReportRequestLine(number); }

bool ReadOperatorReceipts(DbConnection* conn, char* dbError, ReceiptRange& range, char* errorText,
                          size_t errorSize) {
    // The result is 0 both for a failed reading and when no receipt is found, and both range texts
    // are then empty. Any database message stays in dbError.
    if (mirvex::QDbGetRacOdDo(conn, RequestLine(8), RequestLine(13), RequestLine(17), RequestLine(18),
                              range.first, range.last, RequestLine(15), dbError) != 0) {
        return true;
    }
    StrCopyBounded(errorText, errorSize, "Ne postoje računi za traženog operatera !");
    return false;
}

void PrintRegisterLine(CReportPage& page, print::Surface& surface, int& top) {
    surface.SelectFont(page.fonts[kArial10]);
    const int h = page.SampleHeight(surface, kArial10);
    std::snprintf(page.line, sizeof page.line, "Broj blagajne: %s", RequestLine(13));
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, page.line);
    // One and a half text heights in whole units: h = 35 advances top by 35 + 17 = 52.
    top += h + h / 2;
}

void PrintDateRight(CReportPage& page, print::Surface& surface, int top, const char* date) {
    surface.SelectFont(page.fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    std::snprintf(page.line, sizeof page.line, "Datum: %s", date);
    surface.DrawText(2000, top, page.line);
    // Alignment stays set on the surface, so it goes back to left for whatever is drawn next.
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
}

void PrintOperatorBox(CReportPage& page, print::Surface& surface, int& top) {
    top += page.PrintOperatorBox(surface, top, 495, 800, 510) + 20;
}

void PrintSalesHeader(CReportPage& page, print::Surface& surface, print::PrintInfo& info,
                      const HeaderLines& lines) {
    const print::Font kept = surface.SelectFont(page.fonts[kArialBold8]);
    page.PrintCommonHeader(surface, info, 300);
    int top = page.y;
    PrintRegisterLine(page, surface, top);
    page.PrintTitle(surface, lines.title, top);
    page.PrintTitle(surface, lines.second, top);
    // Must come before the operator box, which moves top, as the two share a line.
    PrintDateRight(page, surface, top, lines.date);
    PrintOperatorBox(page, surface, top);
    const int band = page.SampleHeight(surface, kArial10) + 20;
    page.PrintBand(surface, lines.band, 495, top, 2005, band, 10, kArialBold10, kPen4);
    // A text height of 40 gives a band of 60, so the rows start 65 below the band's top.
    page.y = top + band + 5;
    page.SetPitch(surface, Pitch::B, lines.reserve);
    surface.SelectFont(kept);
}

}  // namespace sales
