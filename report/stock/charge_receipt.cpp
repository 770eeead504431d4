/*
 * Prints the receipt note that charges one goods document to retail. Prepare reads the document's
 * lines into rows[0], adds up their values and formats the totals text; Header, FormatRow and
 * PrintTotals then work from those rows, that text and the request without another read. FormatRow
 * and Prepare share RowValue, so the printed values add up to the printed total.
 */
#include "report/stock/charge_receipt.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/item_row.h"
#include "report/page/report_state.h"
#include "report/stock/stock_page.h"

namespace print = platform::print;

namespace {

// Rounded per line to two decimals: 1.333 x 2.99 = 3.98567 gives 3.99. Adding 0.0 turns a negative
// zero, which a tiny negative quantity can round to, into plain zero, so no line prints -0.00.
double RowValue(const ItemRec& r) { return RoundDec(r.kolicina * r.prodajna, 2) + 0.0; }

}  // namespace

CRptPkvReceipt::CRptPkvReceipt(const char* date) : CReportPage(date, false) {
    pageLimit = 2700;
    footer = FooterShape::Signature;
    rowFont = kArial10;
}

bool CRptPkvReceipt::Prepare(char* errorText, size_t errorSize) {
    // Rows of an earlier Prepare would otherwise be printed and summed again.
    ListClear(rows[0]);
    const int loaded =
        QDbGetKalkStavke(connection, rows[0], ReportRequestLine(8), g_reportRequest.costCentre, dbError);
    // The read's result is tested first, so a database error is reported as such and not as a
    // document without lines.
    if (PrepareFailed(loaded != 0, dbError, errorText, errorSize) ||
        NoRows(0, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    // The sum is of rounded values: three lines worth 1.004 each count 1.00 and give 3.00, not
    // 3.01.
    total = 0;
    for (const auto* r = ListFirstAs<ItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        total += RowValue(*r);
    }
    char text[160];
    StrPrintfTo(text, sizeof text, "ZADUŽENJE MALOPRODAJE [%s]: %16.2f", DefaultCurrency, total);
    totalsText = text;
    return true;
}

void CRptPkvReceipt::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const char* number = ReportRequestLine(8);
    surface.SelectFont(fonts[kArialBold14]);
    const int t = surface.TextExtent(kLineSample).cy;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // The third character picks the title: 'P' gives PKT, anything else PKV. The length is tested
    // first, so a shorter number is not read past its end.
    StrPrintfTo(line, sizeof line, std::strlen(number) > 2 && number[2] == 'P' ? "PRIMKA ZADUŽENJE PKT Br: %s"
                                                                           : "PRIMKA ZADUŽENJE PKV Br: %s",
                  number);
    surface.DrawText(740, top, line);
    top += t + t / 10;

    surface.SelectFont(fonts[kArial10]);
    const int h13 = surface.TextExtent(kLineSample).cy;
    const bool byNote = StrIsBlank(ReportRequestLine(12)) != 0;
    StrPrintfTo(line, sizeof line, "Dobavljač: %s\t%s: %s\t%s", ReportRequestLine(11), byNote ? "Dostavnica" : "Račun",
                ReportRequestLine(byNote ? 13 : 12), ReportRequestLine(7));
    const ReportTabStop stops[] = {{620, 0}, {2080, 1}, {pageWidth, 1}};
    PrintTabbedLine(surface, top, line, stops);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});

    const int h9 = PrintOperatorBox(surface, top, 300, 600, 340);

    top += h9 + 20;
    const int band = h13 + 20;
    // The eight stops serve the band's captions and FormatRow's eight fields alike, so a column
    // must be added in all three places. The last three are right-aligned for the numbers.
    constexpr ReportTabStop kTabs[] = {{305, 0}, {450, 0}, {600, 0}, {1200, 0}, {1300, 0}, {1800, 1}, {2100, 1}, {2295, 1}};
    SetTabs(kTabs);
    PrintBand(surface, " Br\t Šifra\t Roba\t Jm\t Ean/Upc\t Količina\t Cijena\t Iznos", 300, top, pageWidth, band, 10,
              kArialBold10, kPen4);
    // Rows start 5 units under the band.
    y = top + band + 5;
    SetPitch(surface, Pitch::B);
    surface.SelectFont(kept);
}

void CRptPkvReceipt::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ItemRec>(row);
    StrPrintfTo(line, sizeof line, "%d \t %s\t %s\t %s\t %s\t %14.3f\t %14.2f\t %15.2f", r->prioritet_popusta,
                  r->sifra_robe, r->roba, r->jedinica_mjere, r->ean_upc, r->kolicina, r->prodajna, RowValue(*r));
}

void CRptPkvReceipt::PrintTotals(print::Surface& surface, int top) {
    const print::Font saved = surface.SelectFont(fonts[kArial10]);
    // Right-aligned, so the text ends 5 units inside the page edge whatever its length. The
    // alignment is set back by hand, since restoring the font does not cover it.
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth - 5, top, totalsText);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(saved);
}

ReportCatalog ChargeReceiptCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 2, "CRptPkvReceipt", &MakeReport<CRptPkvReceipt>, nullptr},
    };
    return rows;
}
