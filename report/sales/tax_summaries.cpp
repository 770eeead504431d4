/*
 * Turns loaded sales rows into sums of VAT, consumption tax and deposit and prints them as a list
 * of tagged print rows. Prepare has the concrete report fill rows[0], stops when nothing was
 * loaded, and then lets BuildRows read that list, empty it and refill it with what goes on paper.
 * The kind letter in ean_upc links the two halves: BuildRows sets it, and DrawRow and FormatRow
 * pick the layout by it. rows[1], rows[2] and rows[5] hold the sums per rate pair, per VAT rate
 * and per group, while rows[3] keeps the daily report's closings for its header. Row text goes
 * through the shared member line.
 */
#include "report/sales/tax_summaries.h"

#include <cstdio>
#include <string>

#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/text_row.h"
#include "db/item_row.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/closing_queries.h"
#include "report/sales/production_queries.h"
#include "report/sales/sales_page.h"

namespace print = platform::print;
using sales::RequestLine;

namespace {

// A print row: its kind letter in ean_upc, texts in roba and roba_duzi_naziv, the amounts in the
// rate, base and amount fields.
ReportItemRec PrintRow(const char* kind, const char* text = "", const char* longText = "") {
    // The empty braces zero the whole row, so an amount that a kind does not set is 0 and not a
    // leftover from the stack.
    ReportItemRec row{};
    StrCopyBounded(row.ean_upc, kind);
    StrCopyBounded(row.roba, text);
    StrCopyBounded(row.roba_duzi_naziv, longText);
    return row;
}

void Append(ListAnchor* list, const ReportItemRec& row) {
    ListAppendCopy(list, &row, sizeof row);
}

// The blank kind letter has no case of its own, so these rows take the default branch in both
// DrawRow and FormatRow. The amount is base plus VAT only: base 100 with VAT 25 gives 125, even
// when the same sums carry a consumption tax of 3, which gets its own row.
void AppendVat(ListAnchor* list, const TaxRecapRow& t) {
    ReportItemRec row = PrintRow(" ", "PDV");
    row.posto_poreza = t.vatRate;
    row.porezna_osnovica = t.netBase;
    row.cijena_dva = t.vatAmount;
    row.prodajna = t.netBase + t.vatAmount;
    Append(list, row);
}

// For this kind prodajna holds the tax itself, not a gross value; FormatRow prints it in the last
// column and leaves base and VAT blank.
void AppendConsumptionTax(ListAnchor* list, const TaxRecapRow& t) {
    ReportItemRec row = PrintRow("P", "PP");
    row.posto_potrosnje = t.pnpRate;
    row.prodajna = t.pnpAmount;
    Append(list, row);
}

// The base is printed for kind U alone; N and V show just text and amount, so their callers leave
// it at 0.
void AppendAmount(ListAnchor* list, const char* kind, const char* text, double amount, double base = 0) {
    ReportItemRec row = PrintRow(kind, text);
    row.porezna_osnovica = base;
    row.prodajna = amount;
    Append(list, row);
}

constexpr char kSignatureLine[] = "Potpis:____________________________";

}  // namespace

// DrawRow also uses rowFont as the index for going back to the normal font after a bold or centred
// line, so changing it here changes the rows consistently.
CRptTaxSummary::CRptTaxSummary(const char* date) : CReportPage(date, false) {
    pageLimit = 3200;
    footer = FooterShape::Sales;
    rowFont = kArial10;
}

bool CRptTaxSummary::Prepare(char* errorText, size_t errorSize) {
    // The check for no rows has to come before BuildRows, which adds headings and rules even for
    // empty input and would make the list look filled.
    if (!LoadSales(errorText, errorSize) || NoRows(0, kNoDataText, errorText, errorSize)) {
        return false;
    }
    BuildRows();
    // Four stops for the four tab-separated columns of FormatRow and DrawRow; the outer ones, 500
    // and 2000, are also the ends of the rules drawn between the sections.
    constexpr ReportTabStop kTabs[] = {{500, 0}, {1100, 1}, {1550, 1}, {2000, 1}};
    SetTabs(kTabs);
    return true;
}

// Uses rows[0] first as input and then as output, so it must run once per LoadSales: a second run
// would add up its own print rows as if they were sales.
void CRptTaxSummary::BuildRows() {
    ListAnchor* sales = rows[0];
    ListAnchor* byRates = rows[1];
    ListAnchor* byVat = rows[2];
    ListAnchor* byGroup = rows[5];
    ListClear(byRates);
    ListClear(byGroup);
    for (const auto* r = ListFirstAs<ReportItemRec>(sales); r != nullptr; r = ListNextAs(r)) {
        // The value is rounded per sales row before it is summed, so 1.25 at 1.99 enters both
        // summaries as 2.49 and not as 2.4875. Both receive the same figure, which keeps their
        // inputs equal.
        const double gross = RoundDec(r->kolicina * r->prodajna, 2);
        // Pieces per unit times deposit per piece times quantity: 6 pieces at 0.07, sold twice,
        // give 0.84. This product is passed on unrounded.
        const double deposit = r->nak_broj_komada * r->nak_jedinicna_cijena * r->kolicina;
        mirvex::ListGroupByKey(byGroup, r->posto_poreza, r->posto_potrosnje, gross, deposit, r->sif_gr, 0);
        TaxRecapAdd(byRates, r->posto_poreza, r->posto_potrosnje, gross, deposit, 0);
    }
    // The calls with 1 as last argument carry no sale; they end the accumulation and must come
    // after the last row and before the sums are read below.
    mirvex::ListGroupByKey(byGroup, 0, 0, 0, 0, "", 1);
    TaxRecapAdd(byRates, 0, 0, 0, 0, 1);

    // The sales rows are fully summed by now, so their list can be reused for the print rows.
    ListClear(sales);
    ListClear(byVat);
    Append(sales, PrintRow("O", "", "PO GRUPAMA"));
    Append(sales, PrintRow("I"));
    Append(sales, PrintRow("C"));
    for (const auto* g = ListFirstAs<TaxRecapRow>(byGroup); g != nullptr; g = ListNextAs(g)) {
        Append(sales, PrintRow("R", g->groupCode, g->groupDescription));
        AppendVat(sales, *g);
        // A group without consumption tax or deposit gets no line for it, rather than a line of
        // zeros.
        if (g->pnpAmount != 0) {
            AppendConsumptionTax(sales, *g);
        }
        if (g->deductionSum != 0) {
            AppendAmount(sales, "N", "Povratna naknada", g->deductionSum);
        }
    }
    Append(sales, PrintRow("C"));
    Append(sales, PrintRow("S"));
    Append(sales, PrintRow("O", "", "PO STOPAMA"));
    Append(sales, PrintRow("I"));
    Append(sales, PrintRow("C"));
    // These three collect the closing totals from the rate pairs only; adding the group rows as
    // well would count the same sales twice.
    double pnpBase = 0;
    double pnpSum = 0;
    double depositSum = 0;
    for (const auto* t = ListFirstAs<TaxRecapRow>(byRates); t != nullptr; t = ListNextAs(t)) {
        // Folds the rate pairs into the per-VAT-rate list printed under the last heading, so pairs
        // such as 25/0 and 25/3 end up in one row of 25.
        mirvex::ListMergeSum(byVat, t);
        AppendVat(sales, *t);
        if (t->pnpAmount != 0) {
            AppendConsumptionTax(sales, *t);
            // Only bases that bear consumption tax are added: pairs with base 100 and tax 3, and
            // base 50 and tax 0, give a total base of 100.
            pnpBase += t->netBase;
            pnpSum += t->pnpAmount;
        }
        if (t->deductionSum != 0) {
            AppendAmount(sales, "N", "Povratna naknada", t->deductionSum);
            depositSum += t->deductionSum;
        }
    }
    Append(sales, PrintRow("C"));
    Append(sales, PrintRow("S"));
    Append(sales, PrintRow("Z", "", "STOPE ZBROJENO:"));
    for (const auto* v = ListFirstAs<TaxRecapRow>(byVat); v != nullptr; v = ListNextAs(v)) {
        AppendVat(sales, *v);
    }
    if (pnpSum != 0) {
        AppendAmount(sales, "U", "PP UKUPNO", pnpSum, pnpBase);
    }
    if (depositSum != 0) {
        AppendAmount(sales, "V", "Povratna naknada: ", depositSum);
    }
}

// top runs down the page from the y left by the common header, and each block moves it on. The
// final y is where the rows begin, so a header block added here has to advance top or it will be
// overprinted.
void CRptTaxSummary::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    if (registerLine) {
        sales::PrintRegisterLine(*this, surface, top);
    }
    // The title has its own buffer, separate from line, which the document lines of the report may
    // overwrite.
    char title[sizeof line];
    FormatTitle(title, sizeof title);
    surface.SelectFont(fonts[kArialBold12]);
    int32_t titleHeight = 0;
    PrintCentered(surface, title, 305, top, kPortraitTitleRight, &titleHeight);
    // Adds a fifth of the title's height as spacing: a height of 50 moves top by 60.
    top += titleHeight + titleHeight / 5;
    PrintDocumentLines(surface, top, titleHeight);
    sales::PrintOperatorBox(*this, surface, top);
    const print::Pen pen = surface.SelectPen(pens[kPen4]);
    surface.DrawLine(500, top, 2000, top);
    surface.SelectPen(pen);
    y = top + 35;
    SetPitch(surface, Pitch::B, 200);
    surface.SelectFont(kept);
}

// Only fills line and draws nothing. Each format has three tabs to reach the fourth stop, with
// single blanks standing for empty columns.
void CRptTaxSummary::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    switch (r->ean_upc[0]) {
        case 'P':
            StrPrintfTo(line, sizeof line, "  \t %s %4.1f %s\t \t %15.2f", "PP", r->posto_potrosnje, "[%]",
                          r->prodajna);
            break;
        case 'N':
        case 'V':
            StrPrintfTo(line, sizeof line, " %s\t  \t  \t %15.2f", r->roba, r->prodajna);
            break;
        case 'U':
            StrPrintfTo(line, sizeof line, " %s\t  \t OSN=%15.2f\t IZN=%15.2f", r->roba,
                          r->porezna_osnovica, r->prodajna);
            break;
        default:
            StrPrintfTo(line, sizeof line, "%s  %4.1f%s\t %15.2f\t %15.2f\t %15.2f", "PDV", r->posto_poreza,
                          "%", r->porezna_osnovica, r->cijena_dva, r->prodajna);
            break;
    }
}

void CRptTaxSummary::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // Prints what line holds at the given height and puts the row font back, so callers must
    // format line first.
    const auto bold = [&](int at) {
        surface.SelectFont(fonts[kArialBold10]);
        PrintTabbedLine(surface, at, line);
        surface.SelectFont(fonts[static_cast<size_t>(rowFont)]);
    };
    switch (r->ean_upc[0]) {
        // A rule takes less than a text line: with a lineHeight of 45 it moves top by 15 + 5 = 20,
        // and the return skips the full line added at the end.
        case 'C': {
            top += lineHeight / 3;
            const print::Pen pen = surface.SelectPen(pens[kPen4]);
            surface.DrawLine(500, top, 2000, top);
            surface.SelectPen(pen);
            top += 5;
            return;
        }
        case 'S':
            top += 5;
            break;
        case 'O': {
            surface.SelectFont(fonts[kArialBold10]);
            int32_t height = 0;
            PrintCentered(surface, r->roba_duzi_naziv, 500, top, 2000, &height);
            surface.SelectFont(fonts[static_cast<size_t>(rowFont)]);
            break;
        }
        case 'I':
            StrPrintfTo(line, sizeof line, " Stopa\t Osnova\t PDV\t Iznos [%s]", DefaultCurrency);
            bold(top);
            break;
        case 'R':
            StrPrintfTo(line, sizeof line, " %s - %s\t  \t  \t ", r->roba, r->roba_duzi_naziv);
            // Drawn 10 lower than top to set the group heading off from the rule or rows above it;
            // the extra third of a line then keeps the following VAT row clear of it.
            bold(top + 10);
            top += lineHeight / 3;
            break;
        case 'Z':
            StrPrintfTo(line, sizeof line, " %s\t  \t  \t  ", r->roba_duzi_naziv);
            bold(top);
            top += lineHeight / 3;
            break;
        default:
            // The base class receives top by reference and advances it itself, hence the return
            // before the shared advance.
            CReportPage::DrawRow(surface, row, number, top);
            return;
    }
    top += lineHeight;
}

// No totals line; the signature line stands at the height of the page text, on the paper.
void CRptTaxSummary::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const print::Font saved = surface.SelectFont(fonts[kArialBold7]);
    const int top = y + 10;
    const print::Pen pen = surface.SelectPen(pens[kPen4]);
    surface.DrawLine(495, top, 2005, top);
    surface.SelectPen(pen);
    surface.SelectFont(fonts[kArial7]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth, pageHeight - 150, PageText(info.currentPage));
    // Back to left alignment before the signature, which would otherwise end at 500 instead of
    // starting there.
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "%s", kSignatureLine);
    surface.DrawText(500, pageHeight - 150, line);
    y = 0;
    surface.SelectFont(saved);
}

// The list is emptied first because the readers append. The reader's 1 for success becomes the
// flag PrepareFailed expects, and the negation turns its answer back into true for success.
bool CRptTaxes::LoadSales(char* errorText, size_t errorSize) {
    ListClear(rows[0]);
    return !PrepareFailed(mirvex::QDbGetArhPorStav(connection, rows[0], RequestLine(8), RequestLine(9),
                                                   RequestLine(13), dbError) != 0,
                          dbError, errorText, errorSize);
}

void CRptTaxes::FormatTitle(char* title, size_t size) const {
    StrPrintfTo(title, size, "ISPIS POREZA ZA PERIOD: %s - %s", RequestLine(6), RequestLine(7));
}

void CRptTaxes::PrintDocumentLines(print::Surface& surface, int& top, int) {
    StrPrintfTo(line, sizeof line, "DOKUMENTI: %s - %s", RequestLine(8), RequestLine(9));
    PrintTitle(surface, line, top);
    sales::PrintDateRight(*this, surface, top, RequestLine(7));
}

// Reads the closings before the sales: a date without closings ends here with its own message and
// spares the sales query. Both queries take the same request line, and the closings stay in
// rows[3] for the header.
bool CRptDailyTaxes::LoadSales(char* errorText, size_t errorSize) {
    ListAnchor* closings = rows[3];
    ListClear(closings);
    if (PrepareFailed(mirvex::QDbGetLstZakDan(connection, closings, RequestLine(6), dbError) != 0, dbError,
                      errorText, errorSize) ||
        NoRows(3, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    ListClear(rows[0]);
    return !PrepareFailed(mirvex::QDbGetDaySkupniPorStav(connection, rows[0], RequestLine(6), dbError) != 0,
                          dbError, errorText, errorSize);
}

void CRptDailyTaxes::FormatTitle(char* title, size_t size) const {
    StrPrintfTo(title, size, "SKUPNI IZVJEŠTAJ POREZA ZA DATUM: %s", RequestLine(6));
}

// The closings of the date, "  BL<register>-<number>" each, on centred lines of a little over 80
// characters.
void CRptDailyTaxes::PrintDocumentLines(print::Surface& surface, int& top, int titleHeight) {
    surface.SelectFont(fonts[kArial10]);
    const auto draw = [&](const std::string& text) {
        int32_t height = 0;
        PrintCentered(surface, text.c_str(), 305, top, kPortraitTitleRight, &height);
        top += height + titleHeight / 5;
    };
    std::string text = "DOKUMENTI: ";
    for (const auto* c = ListFirstAs<TextRowRec>(rows[3]); c != nullptr; c = ListNextAs(c)) {
        text += std::string("  BL") + c->code + "-" + c->number;
        // The length is tested after adding, so an entry is never split. With two-character
        // registers and twelve-character numbers an entry has 19 characters: the first line, 11 +
        // 4 × 19 = 87, holds four closings and later ones, 5 × 19 = 95, hold five. Counting is in
        // characters, not bytes.
        if (Utf8Length(text) > 80) {
            draw(text);
            text.clear();
        }
    }
    // Empty when the last closing just completed a line; drawing then would only add blank space.
    if (!text.empty()) {
        draw(text);
    }
}

ReportCatalog TaxSummariesCatalog() {
    // Static, so the rows outlive the call however the catalogue refers to them.
    static const ReportCatalogRow rows[] = {
        {"002", 610, "CRptTaxes", &MakeReport<CRptTaxes>, nullptr},
        {"002", 701, "CRptDailyTaxes", &MakeReport<CRptDailyTaxes>, nullptr},
    };
    return rows;
}
