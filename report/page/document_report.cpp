/*
 * Prepares and draws the document-shaped reports. CDocumentReport::Header fixes the frame of a
 * page and calls the virtual HeadLines for the part that differs; CItemListReport fills that part,
 * the loading and the columns from its ItemListKind entry. Prepare must succeed before printing,
 * since it loads list 0, the tab stops and the totals line. The total and the printed rows both go
 * through RowValue, so they agree.
 */
#include "report/page/document_report.h"

#include <cstdio>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_state.h"

namespace print = platform::print;

CDocumentReport::CDocumentReport(const char* date, int rowsFont) : CReportPage(date, false) {
    footer = FooterShape::Stamp;
    pageLimit = 2700;
    rowFont = rowsFont;
}

void CDocumentReport::PrintCenteredLine(print::Surface& surface, const char* text, int font, int divisor,
                                        int& top) {
    const print::Font saved = surface.SelectFont(fonts[static_cast<size_t>(font)]);
    int32_t height = 0;
    PrintCentered(surface, text, 305, top, kPortraitTitleRight, &height);
    // Integer division: a height of 40 with divisor 10 advances top by 44. The divisor must not be
    // 0.
    top += height + height / divisor;
    surface.SelectFont(saved);
}

void CDocumentReport::SkipLine(print::Surface& surface, int& top) {
    top += SampleHeight(surface, kArial10, kRowSample) + 5;
}

void CDocumentReport::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    // Starts where the common header left y; HeadLines moves top down by whatever it prints, and
    // the band follows there.
    int top = y;
    HeadLines(surface, top);
    const int h = SampleHeight(surface, kArial10, kRowSample);
    PrintBand(surface, band, 300, top, pageWidth, h + 10, 5, kArial10, kPen4);
    // The band takes h + 10, so 5 units stay free below it: with h 40 and top 500 it ends at 550
    // and the rows start at 555.
    y = top + h + 15;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

void CDocumentReport::SetTotals(const char* format) {
    char text[200];
    // The format must take a string and then a double, in that order.
    StrPrintfTo(text, sizeof text, format, DefaultCurrency, total);
    totalsText = text;
}

bool CDocumentReport::Refused(int loaded, char* errorText, size_t errorSize) {
    // The failure is tested first, so a failed read shows its database error and not the text for
    // an empty document.
    return PrepareFailed(loaded != 0, dbError, errorText, errorSize) ||
           NoRows(0, kNoDocumentLinesText, errorText, errorSize);
}

// Keeps a reference to the entry, which must therefore outlive the report. The base class is built
// before kind is set, so it reads the font from the parameter.
CItemListReport::CItemListReport(const char* date, const ItemListKind& listKind)
    : CDocumentReport(date, listKind.rowFont), kind(listKind) {
    band = kind.band;
}

namespace {

double PriceOf(const ReportItemRec& r, ItemRowShape shape) {
    return shape == ItemRowShape::Usage ? r.cijena_dva : r.prodajna;
}

// Adding 0.0 turns the -0.00 of a quantity summing to 0 at a negative price into 0.00.
double RowValue(const ReportItemRec& r, ItemRowShape shape) {
    // Rounded per row: 2.345 at 1.99 is 4.66655 and counts as 4.67.
    return RoundDec(r.kolicina * PriceOf(r, shape), 2) + 0.0;
}

}  // namespace

bool CItemListReport::Prepare(char* errorText, size_t errorSize) {
    // Clears the rows and error text of an earlier call, so preparing twice does not double the
    // list.
    ListClear(rows[0]);
    dbError[0] = '\0';
    if (Refused(kind.load(*this), errorText, errorSize)) {
        return false;
    }
    total = 0;
    // The blank form is filled in by hand, so its total stays 0.
    if (kind.shape != ItemRowShape::Blank) {
        for (const auto* r = ListFirstAs<ReportItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            total += RowValue(*r, kind.shape);
        }
    }
    SetTabs(kind.tabs);
    SetTotals(kind.totals);
    return true;
}

void CItemListReport::PrintRegisterTitle(print::Surface& surface, const char* registerCode, int& top) {
    PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
    PrintLabelLine(surface, "Dokument", ReportRequestLine(16), top);
    PrintTitle(surface, title.c_str(), top, kPortraitTitleRight, 10);
}

void CItemListReport::HeadLines(print::Surface& surface, int& top) {
    kind.headLines(*this, surface, top);
}

void CItemListReport::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // The number of tab-separated fields has to match the entry's tab stops and band: eight for
    // Sale and Blank, nine for the two shapes with a partner.
    switch (kind.shape) {
        case ItemRowShape::Sale:
            StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %7.2f\t %14.3f\t %14.2f\t %15.2f",
                          r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere, r->posto_poreza,
                          r->kolicina, r->prodajna, RowValue(*r, kind.shape));
            break;
        case ItemRowShape::SaleByPartner:
        // Shares the format with SaleByPartner; PriceOf puts the purchase price in the price
        // column here, and RowValue uses the same one.
        case ItemRowShape::Usage:
            StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %7.2f\t %14.3f\t %14.2f\t %15.2f",
                          r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere,
                          r->sifra_partnera, r->posto_poreza, r->kolicina, PriceOf(*r, kind.shape),
                          RowValue(*r, kind.shape));
            break;
        case ItemRowShape::Blank:
            StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %7.2f\t %s\t %14.2f\t %s",
                          r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere, r->posto_poreza,
                          "____________________", r->prodajna, "_____________");
            break;
    }
}
