/*
 * Prints the price calculation of one goods document. Prepare reads the document header, converts
 * the lines into rows[kLines] and builds the tax recapitulation from them in rows[kRecap]. Header
 * and FormatRow print the lines, and LastFooter sets the invoice totals on the left and the retail
 * charge with the recapitulation on the right. The invoice, charge and margin figures come from
 * the stored header and are not summed from the lines; only the recapitulation is. CalcRow is
 * shared state that names the line being calculated.
 */
#include "report/stock/goods_receipt_calc.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/item_row.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/head_queries.h"
#include "report/stock/stock_page.h"

namespace print = platform::print;

namespace {

// Indexes into the report's row lists: the document's lines and the tax recapitulation built from
// them.
constexpr int kLines = 0;
constexpr int kRecap = 5;

// "(%s)" of the amount in "%16.2f" without its blanks.
std::string InParentheses(double amount) {
    char number[32];
    // 12.5 becomes (12.50) and -12.5 becomes (-12.50).
    StrPrintfTo(number, sizeof number, "%16.2f", amount);
    StrTrim(number, 0);
    return StrPrintf("(%s)", number);
}

}  // namespace

CRptGoodsReceiptCalc::CRptGoodsReceiptCalc(const char* date) : CReportPage(date, true) {
    pageLimit = 2700;
    footer = FooterShape::Signature;
    rowFont = kArial85;
}

// Two tests give four titles: 'P' as the third character picks the partner's pair, and a negative
// purchase value picks the return or transfer title of the pair. A value of 0 counts as a receipt,
// and a number shorter than three characters as internal.
const char* CRptGoodsReceiptCalc::TitleFormat(const char* number, double purchaseValue) {
    const bool fromPartner = std::strlen(number) > 2 && number[2] == 'P';
    if (fromPartner) {
        return purchaseValue < 0 ? " POVRATNICA / KALKULACIJA Br: %s" : " PRIMKA / KALKULACIJA Br: %s";
    }
    return purchaseValue < 0 ? " INTERNA PRIJELAZNICA Br: %s" : " PRIMKA INTERNA Br: %s";
}

bool CRptGoodsReceiptCalc::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[kLines]);
    // Cleared first, so that no figure of an earlier document remains in a field the read does not
    // fill.
    header = ReportDocHeaderRec{};
    const char* number = ReportRequestLine(8);
    const char* costCentre = g_reportRequest.costCentre;
    // The helper takes success as its first argument, hence the comparison with 0.
    if (PrepareFailed(mirvex::QDGetGlavaDocMtRpt(connection, &header, number, costCentre, dbError) != 0, dbError,
                      errorText, errorSize)) {
        return false;
    }
    // The query delivers ItemRec records, but the recapitulation and FormatRow work on
    // ReportItemRec, so each line is converted and copied into the report's own list.
    const OwnedList lines;
    if (QDbGetKalkStavke(connection, lines.get(), number, costCentre, dbError) == 0 || ListIsEmpty(lines.get())) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }
    for (const auto* l = ListFirstAs<ItemRec>(lines.get()); l != nullptr; l = ListNextAs(l)) {
        const ReportItemRec row = ToReportItem(*l);
        ListAppendCopy(rows[kLines], &row, sizeof row);
    }
    // The recapitulation is built up line by line, so it has to start empty or a second Prepare
    // would count the document twice.
    ListClear(rows[kRecap]);
    for (const auto* r = ListFirstAs<ReportItemRec>(rows[kLines]); r != nullptr; r = ListNextAs(r)) {
        CalcRow = r;
        // The retail value goes in rounded to two decimals, the deposit unrounded as pieces x unit
        // price x quantity: 24 x 0.07 x 2 adds 3.36.
        TaxRecapAdd(rows[kRecap], r->posto_poreza, r->posto_potrosnje, RoundDec(r->kolicina * r->prodajna, 2),
                    r->nak_broj_komada * r->nak_jedinicna_cijena * r->kolicina, 0);
    }
    // A closing call without amounts, its last argument 1 where the lines pass 0. It belongs after
    // the last line and runs once.
    TaxRecapAdd(rows[kRecap], 0, 0, 0, 0, 1);
    return true;
}

void CRptGoodsReceiptCalc::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    surface.SelectFont(fonts[kArialBold14]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // The title depends on the purchase value in the header record, so Prepare must have read it
    // before a page is printed.
    StrPrintfTo(line, sizeof line, TitleFormat(ReportRequestLine(8), header.vri_nabave), ReportRequestLine(8));
    int32_t t = 0;
    PrintCentered(surface, line, 305, top, 3200, &t);
    // t is the height PrintCentered reports; a tenth is added as spacing, so 60 moves top by 66.
    top += t + t / 10;

    surface.SelectFont(fonts[kArial10]);
    StrPrintfTo(line, sizeof line, "Dobavljač: %s\tRačun: %s\tDostavnica: %s\t%s", ReportRequestLine(11),
                ReportRequestLine(12), ReportRequestLine(13), ReportRequestLine(7));
    const ReportTabStop stops[] = {{620, 0}, {2300, 1}, {2950, 1}, {pageWidth, 1}};
    PrintTabbedLine(surface, top, line, stops);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});

    const int h = PrintOperatorBox(surface, top, 300, 600, 340);
    top += h + 20;
    const int band = h + 20;
    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    surface.DrawRectangle(300, top, pageWidth, top + band);
    // Divides the band right of the tenth stop (1980), between the Fakturna and Ztk columns.
    surface.DrawLine(1985, top, 1985, top + band);
    surface.SelectPen(keptPen);
    // Eighteen stops for the eighteen captions below and the eighteen fields of FormatRow; a
    // column has to be added to all three, in the same order.
    static constexpr ReportTabStop kTabs[] = {{305, 0},  {400, 0},  {520, 0},  {1050, 1}, {1250, 1}, {1400, 1},
                                              {1570, 1}, {1690, 1}, {1810, 1}, {1980, 1}, {2100, 1}, {2270, 1},
                                              {2410, 1}, {2590, 1}, {2710, 1}, {2810, 1}, {3000, 1}, {3195, 1}};
    SetTabs(kTabs);
    surface.SelectFont(fonts[kArialBold7]);
    StrCopyBounded(line, " Br\t Šifra\t Roba\t Jm\t Količina\t Tara\t Vpc\t Rab[%]\t Ztd[%]\t Fakturna\t Ztk[%]\t "
                         "Nabavna\t Marža[%]\t Osnovica\t PDV[%]\t Nak.\t Mpc\t Mpv");
    PrintCaptionLine(surface, top + 10, line);
    // Rows start 5 units under the band.
    y = top + band + 5;
    SetPitch(surface, Pitch::B);
    surface.SelectFont(kept);
}

void CRptGoodsReceiptCalc::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // The Calc functions take no arguments and work on CalcRow, so it must point to this row
    // before the first of them is called; otherwise the line would show another line's prices.
    CalcRow = r;
    StrPrintfTo(line, sizeof line,
                  " %d\t %s\t %s\t %s\t %14.3f\t %14.3f\t %14.2f\t %7.2f\t %7.2f\t %14.2f\t %7.2f\t %14.2f\t %7.2f\t "
                  "%14.2f\t %7.2f\t %14.2f\t %14.2f\t %15.2f\t",
                  r->prioritet_popusta, r->sifra_robe, r->roba, r->jedinica_mjere, r->kolicina, r->tara,
                  r->cijena_nabave, r->rabat_ulaz_izlaz, CalcSupplierCostPct(), CalcNetUnitPrice(), CalcBuyerCostPct(),
                  CalcPurchaseUnitPrice(), CalcRealMarginPct(), CalcNetOfRetail(), r->posto_poreza, CalcDepositValue(),
                  r->prodajna, CalcRetailValue());
}

void CRptGoodsReceiptCalc::InvoiceTotals(print::Surface& surface, int top) {
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // The colons stand a blank after the longest caption.
    const int x1 = 305 + surface.TextExtent("Vrijednost fakturne osnovice ").cx;
    const ReportTabStop stops[] = {{305, 0}, {x1, 0}, {x1 + 200, 1}, {x1 + 210, 0}};
    SetTabs(stops);
    const std::string inputVat = InParentheses(header.vri_potrosnje) + "  -> " + header.text_jedan;
    // The second row's note carries two things: the amount in parentheses and the header's text
    // after the arrow.
    const struct {
        const char* caption;
        double amount;
        std::string note;
    } totals[] = {
        {"Vrijednost fakturne osnovice", header.vri_popusta, InParentheses(header.vri_por_osnove)},
        {"Vrijednost predporez", header.vri_poreza, inputVat},
        {"Vrijednost bez PDV-a", header.vri_priznati_iznis, InParentheses(header.vri_bez_poreza)},
        {"Vrijednost pov. naknade", header.dec_jedan, " "},
    };
    for (const auto& t : totals) {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %16.2f\t %s\t", t.caption, ":", t.amount, t.note.c_str());
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    }
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t", " ", " ", "-------------------", " ");
    PrintTabbedLine(surface, top, line);
    top += lineHeight;
    // The amount to pay takes vri_potrosnje, shown in parentheses in the second row, and not
    // vri_poreza from the amount column. With 100.00, (25.00), 10.00 and 2.00 it is 137.00.
    StrPrintfTo(line, sizeof line, "%s\t %s\t %16.2f\t %s\t", "P L A T I T I", ":",
                  header.vri_popusta + header.vri_potrosnje + header.vri_priznati_iznis + header.dec_jedan,
                  DefaultCurrency);
    PrintTabbedLine(surface, top, line);
}

// Prints three lines at the right edge and returns the position 20 units below them, where the
// recapitulation starts.
int CRptGoodsReceiptCalc::ChargeAndMargin(print::Surface& surface, int top) {
    surface.SelectFont(fonts[kArial10]);
    const int h = surface.TextExtent(kRowSample).cy;
    // The colon follows its right-aligned caption a blank after it.
    static constexpr ReportTabStop kStops[] = {{2875, 1}, {2880, 0}, {3195, 1}};
    SetTabs(kStops);
    char caption[64];
    StrPrintfTo(caption, sizeof caption, "ZADUŽENJE MALOPRODAJE [%s]", DefaultCurrency);
    // The header holds this amount as text, so it is printed with %s and keeps the format it was
    // stored in; the two amounts below are numbers.
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t", caption, ":", header.maticni_id_podkupca);
    PrintTabbedLine(surface, top, line);
    top += h;
    StrPrintfTo(line, sizeof line, "%s\t %s\t %16.2f\t", "Vrijednost marže", ":", header.vri_marze);
    PrintTabbedLine(surface, top, line);
    top += h;
    StrPrintfTo(line, sizeof line, "%s\t %s\t %16.2f\t", "Vrijednost vlastitog troška", ":", header.vri_ztk);
    PrintTabbedLine(surface, top, line);
    return top + h + 20;
}

void CRptGoodsReceiptCalc::Recapitulation(print::Surface& surface, int top) {
    surface.SelectFont(fonts[kArial85]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(3195, top, "REKAPITULACIJA POREZA I OSNOVICA ZADUŽENJA MALOPRODAJE");
    // Set back to left before the table, since the heading above is aligned to the right edge.
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    top += lineHeight;
    static constexpr ReportTabStop kStops[] = {{2395, 0}, {2795, 1}, {2995, 1}, {3195, 1}};
    SetTabs(kStops);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t", "Stopa[%]", "Osnovica", "PDV", "Iznos");
    PrintTabbedLine(surface, top, line);
    top += lineHeight;
    double deposit = 0;
    // The call returns the finished text lines and also sets deposit, so the test of deposit has
    // to stay after the loop. Each text is copied into line within its size before printing.
    for (const std::string& text : mirvex::TaxRecapLines(rows[kRecap], &deposit, false)) {
        StrCopyBounded(line, text);
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    }
    if (deposit != 0) {
        // The two empty fields keep the amount in the fourth column, under Iznos. A deposit of 0
        // prints no line.
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %16.2f\t", "Povratna naknada ->", "", "", deposit);
        PrintTabbedLine(surface, top, line);
    }
}

void CRptGoodsReceiptCalc::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const int top = DrawLastRule(surface);
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    // Both columns start at the same top. The invoice totals go first because they need Arial 8.5,
    // and ChargeAndMargin changes the font to Arial 10; Recapitulation selects its own again.
    InvoiceTotals(surface, top);
    // The inner call runs first, and its result is the recapitulation's top, so that block moves
    // down with the lines above it.
    Recapitulation(surface, ChargeAndMargin(surface, top));
    PrintPageNumber(surface, info.currentPage, true);
    y = 0;
    surface.SelectFont(kept);
}

ReportCatalog GoodsReceiptCalcCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 1, "CRptGoodsReceiptCalc", &MakeReport<CRptGoodsReceiptCalc>, nullptr},
    };
    return rows;
}
