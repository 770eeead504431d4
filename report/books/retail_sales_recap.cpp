/*
 * Builds and prints a recapitulation of a register's retail sales. Prepare reads the sales rows,
 * has PriceGoods add purchase prices to the goods among them, collects all rows by tax rates and
 * cost centre, and derives the numbered amounts from those sums. Printing puts the amounts on page
 * one, while the footers print the tax lines and continue them over later pages. The share of each
 * page is computed from the geometry that Header stores, so Header must run before any page is
 * counted or filled.
 */
#include "report/books/retail_sales_recap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "report/page/report_formulas.h"
#include "report/page/report_page.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

// Index into rows of the sales lines, which both Prepare and PriceGoods walk.
constexpr int kSalesRows = 0;
constexpr int kRecapRows = 5;  // per VAT rate, consumption-tax rate and cost centre

constexpr int kLeft = 300;
// A recapitulation line stands above the page text with room to spare.
constexpr int kBottomReserve = 200;

const char* RegisterLine() { return g_reportRequest.param[2]; }  // request line 13

// The second character of the group code decides: "XB" is goods, while "XA" or an empty code
// counts as a service. The first character is tested beforehand so that the second is not read
// past the end of an empty code.
bool IsGoods(const ReportItemRec& r) { return r.sif_gr[0] != '\0' && r.sif_gr[1] == 'B'; }

// Each format must take exactly one double, as PrintPage passes it a single value.
struct AmountLine {
    const char* format;
    bool bold;
    int extra;  // added to the line advance after the line
};

// The position in this table selects the value: entry i is printed with amounts[i], except the
// last, whose value PrintPage works out. Moving an entry therefore means moving its amount in
// Prepare too.
constexpr AmountLine kAmountLines[kRecapAmountLines] = {
    {" 1.\t Fakturni iznos:\t %15.2f", false, 0},
    {" 2.\t Iznos zavisnih troškova kupca:\t %15.2f", false, 0},
    {" 3.\t Nabavna vrijednost za robu(1+2):\t %15.2f", false, 0},
    {" 4.\t Iznos RUC-a:\t %15.2f", false, 0},
    {" 5.\t Iznos osnovice za robu (3+4):\t %15.2f", false, 0},
    {" 6.\t Iznos poreza na potrošnju:\t %15.2f", false, 0},
    {" 7.\t Iznos PDV-a za robu:\t %15.2f", false, 0},
    {" 8.\t Iznos povratne naknade za ambalažu:\t %15.2f", false, 0},
    {" 9.\t Maloprodajna vrijednost za robu (5+6+7+8):\t %15.2f", true, 20},
    {" 10.\t Iznos osnovice za uslugu:\t %15.2f", false, 0},
    {" 11.\t Iznos PDV-a za uslugu:\t %15.2f", false, 0},
    {" 12.\t Iznos ukupno za uslugu (10+11):\t %15.2f", true, 20},
    {" 13.\t Iznos ukupno za robu i uslugu (9+12):\t %15.2f", true, 20},
    {" 14.\t Iznos ukupno osnovice (5+10):\t %15.2f", false, 0},
    {" 15.\t Iznos PDV-a ukupno (7+11):\t %15.2f", false, 0},
    {" 16.\t Iznos povratne naknade za ambalažu:\t %15.2f", false, 0},
    {" 17.\t Maloprodajna vrijednost ukupno (14+15+16):\t %15.2f", true, 10},
};

// The height of the amount lines with their spacing, in line advances plus the extra gaps.
int32_t AmountBlockHeight(int32_t advance) {
    // The extras of the table come to 70, so an advance of 44 gives 17 x 44 + 70 = 818. PrintPage
    // steps by the same two parts, which keeps this height equal to what is drawn.
    int32_t height = 0;
    for (const AmountLine& l : kAmountLines) {
        height += advance + l.extra;
    }
    return height;
}

}  // namespace

CRptRetailSalesRecap::CRptRetailSalesRecap(const char* date) : CReportBase(date, false) {}

// Adds to the caller's sums without clearing or rounding them, so they must start at zero, and
// Prepare rounds them afterwards. The result is true even when nothing could be priced, as long as
// the user did not give up.
bool CRptRetailSalesRecap::PriceGoods(double* invoiced, double* buyerCosts, double* purchase, char* errorText,
                                      size_t errorSize) {
    ListAnchor* sales = rows[kSalesRows];
    ReportItemRec* firstGoods = nullptr;
    // Stops at the first goods row. It shows whether a purchase read is needed at all, and it
    // supplies the article named in the question if that read fails.
    for (auto* r = ListFirstAs<ReportItemRec>(sales); r != nullptr && firstGoods == nullptr; r = ListNextAs(r)) {
        if (IsGoods(*r)) {
            firstGoods = r;
        }
    }
    if (firstGoods == nullptr) {
        return true;
    }
    dbError[0] = '\0';
    OwnedList read;
    if (mirvex::ReadRecapPurchaseLines(read.get(), g_reportRequest.key1, g_reportRequest.key2, registerCode,
                                       dbError) == 0) {
        // Replaces the message of the failed read with the question for the user.
        StrPrintfTo(dbError, sizeof dbError,
                      "Error zadnje zaduženje nije nađeno za šifru (%s - %s), mjesto troška (%s), datum prodaje (%s)\n"
                      " DA LI ŽELITE ODUSTATI OD IZVJEŠTAJA ? ",
                      firstGoods->sifra_robe, firstGoods->roba, firstGoods->sifra_mjesta_troska,
                      firstGoods->datum_promjene);
        // Yes ends the report with an error text; no goes on with the three purchase sums
        // unchanged.
        if (gui::DefaultHost().AskYesNo(dbError, gui::Icon::Stop, false)) {
            StrCopyBounded(errorText, errorSize, "Error roba nije nađena !");
            return false;
        }
        // Going on: no goods row has purchase prices to add.
        return true;
    }
    const mirvex::PurchaseLinesByKey newest = mirvex::IndexPurchaseLines(read.get());
    for (auto* r = ListFirstAs<ReportItemRec>(sales); r != nullptr; r = ListNextAs(r)) {
        if (!IsGoods(*r)) {
            continue;
        }
        // An article without a purchase line keeps zero prices and adds nothing.
        const auto found = newest.find(mirvex::PurchaseLineKey(*r));
        if (found == newest.end()) {
            continue;
        }
        // The prices are stored in the sales row as well as summed. A row of 3 pieces at 10.00
        // with buyer costs of 0.50 adds 30.00 and 1.50 to the first two sums.
        r->cijena_pr = found->second->cijena_pr;
        r->zav_trosak_kupca = found->second->zav_trosak_kupca;
        r->cijena_dva = found->second->cijena_dva;
        *invoiced += r->kolicina * r->cijena_pr;
        *buyerCosts += r->kolicina * r->zav_trosak_kupca;
        *purchase += r->kolicina * r->cijena_dva;
    }
    return true;
}

bool CRptRetailSalesRecap::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    // Set before the reads, because both of them select by this code; Header prints it as well.
    StrCopyBounded(registerCode, RegisterLine());
    ListAnchor* sales = rows[kSalesRows];
    ListClear(sales);
    dbError[0] = '\0';
    if (mirvex::QDbGetRekapStOdDo(connection, sales, g_reportRequest.key1, g_reportRequest.key2, registerCode,
                                  dbError) == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    if (ListIsEmpty(sales) != 0) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }

    // Five of the amounts are accumulated with += further down, so a second Prepare would
    // otherwise add to the first.
    std::fill(std::begin(amounts), std::end(amounts), 0.0);
    double invoiced = 0;
    double buyerCosts = 0;
    double purchase = 0;
    double services = 0;
    double serviceVat = 0;
    ListAnchor* recap = rows[kRecapRows];
    ListClear(recap);
    if (!PriceGoods(&invoiced, &buyerCosts, &purchase, errorText, errorSize)) {
        return false;
    }
    for (const auto* r = ListFirstAs<ReportItemRec>(sales); r != nullptr; r = ListNextAs(r)) {
        // Only services are summed here. The goods side is found later by subtracting them from
        // the totals of all rows.
        if (!IsGoods(*r)) {
            services += r->kolicina * r->prodajna;
            serviceVat += ReportFormulaBlock::CalcVatInRetail(*r) * r->kolicina;
        }
        // Goods and services alike enter the recapitulation, each row's gross rounded to two
        // decimals before it is added. The deposit is passed separately: 6 pieces at 0.07 in a
        // quantity of 2 make 0.84.
        TaxRecapAddCoded(recap, r->posto_poreza, r->posto_potrosnje, RoundDec(r->kolicina * r->prodajna, 2),
                         r->nak_broj_komada * r->nak_jedinicna_cijena * r->kolicina, r->sifra_mjesta_troska, 0);
    }
    TaxRecapAddCoded(recap, 0, 0, 0, 0, "", 1);

    // amounts[i] is line i + 1; amounts[16] is the sum A of the recapitulation's gross amounts.
    double* a = amounts;
    a[0] = RoundDec(invoiced, 2);
    a[1] = RoundDec(buyerCosts, 2);
    a[2] = RoundDec(purchase, 2);
    // Gives the totals over all rates and cost centres; gross does not include the deposit, which
    // is added to it below.
    for (const auto* r = ListFirstAs<TaxRecapRow>(recap); r != nullptr; r = ListNextAs(r)) {
        const mirvex::TaxRecapAmounts x = mirvex::TaxRecapAmountsOf(*r);
        a[16] += x.gross;
        a[13] += x.base;
        a[14] += x.vat;
        a[15] += x.deposit;
        a[5] += x.consumption;
    }
    // The order matters, as later amounts use earlier ones. Take gross 625, base 500, VAT 125,
    // deposit 5, purchase 300, and services of 125 with 25 VAT: the service base is 100, goods
    // retail 625 + 5 - 125 = 505, goods VAT 100, goods base 400, margin 400 - 300 = 100 and the
    // grand total 630.
    a[11] = RoundDec(services, 2);
    a[10] = RoundDec(serviceVat, 2);
    a[9] = a[11] - a[10];
    a[8] = a[16] + a[15] - a[11];
    a[6] = a[14] - a[10];
    a[4] = a[13] - a[9];
    a[7] = a[15];
    a[3] = a[4] - a[2];
    a[12] = a[16] + a[7];

    double deposits = 0;
    recapLines_ = mirvex::TaxRecapLines(recap, &deposits);
    if (deposits != 0) {
        // The blank fields keep the tab positions of a recapitulation line, so the sum falls in
        // the intended column. The line joins the others and is counted when pages are worked out.
        StrPrintfTo(line, sizeof line, " %s\t %s\t %s\t %s\t %16.2f\t ", " ", "Povratna naknada ->", " ", " ",
                      deposits);
        recapLines_.emplace_back(line);
    }
    SetAmountTabs();
    return true;
}

// Header calls this on every page, because PrintRecap leaves its own tab stops set.
void CRptRetailSalesRecap::SetAmountTabs() {
    static constexpr ReportTabStop kTabs[] = {{500, 1}, {1500, 1}, {kPortraitTitleRight, 1}};
    SetTabs(kTabs);
}

void CRptRetailSalesRecap::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, kLeft);
    int top = y;

    surface.SelectFont(fonts[kArial10]);
    const int h = surface.TextExtent(kRowSample).cy;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top, 20);

    surface.SelectFont(fonts[kArialBold12]);
    StrPrintfTo(line, sizeof line, "TRGOVINA NA MALO - REKAPITULACIJA PRODAJE: %s - %s", g_reportRequest.dateFrom,
                  g_reportRequest.dateTo);
    int32_t th = 0;
    PrintCentered(surface, line, 305, top, kPortraitTitleRight, &th);
    top += th + th / 10 + 10;

    surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "Operater: %s", g_reportRequest.operatorName);
    surface.DrawText(kLeft, top, line);
    top += h + 5;

    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    surface.DrawRectangle(kLeft, top, pageWidth, top + h + 10);
    surface.SelectPen(keptPen);
    SetAmountTabs();
    StrPrintfTo(line, sizeof line, " RB.\t OPIS IZNOSA:\t IZNOS [%s]\t", DefaultCurrency);
    PrintTabbedLine(surface, top + 5, line);
    top += h + 15;

    y = top;
    // Kept apart from y, which PrintRecap and the footers overwrite, since the page shares are
    // still computed after that.
    headerBottom_ = top;
    // A tenth of the text height goes between lines: a height of 40 gives a gap of 4 and an
    // advance of 44.
    lineGap = h / 10;
    lineHeight = h + lineGap;
    rowsPerPage = CReportPage::RowsPerPage(pageHeight, y, lineHeight, kBottomReserve);
    surface.SelectFont(kept);
}

size_t CRptRetailSalesRecap::RecapLinesOn(int page) const {
    // The lines start below the rule, the caption and the band.
    const int32_t advance = std::max<int32_t>(lineHeight, 1);
    const int32_t amountsEnd = page == 1 ? headerBottom_ + AmountBlockHeight(advance) : headerBottom_;
    // The 30 and the two advances match the steps PrintRecap takes before its first line: 10 and
    // 20 around the rule, then the caption and the band. A change there must be repeated here.
    const int32_t first = amountsEnd + 30 + 2 * advance;
    // For a header bottom of 600, an advance of 44 and a page height of 3300, page 1 has room for
    // (3300 - 200 - 1536) / 44 = 35 lines and a later page for 54. When the amounts leave no space
    // this may be negative.
    const int32_t room = (pageHeight - kBottomReserve - first) / advance;
    // A later page takes at least one line, so the pages always come to an end.
    return static_cast<size_t>(std::max(room, page == 1 ? 0 : 1));
}

size_t CRptRetailSalesRecap::FirstRecapLine(int page) const {
    if (page <= 1) {
        return 0;
    }
    // All pages after the first hold equally many lines, so page 2 stands for them. With 35 and 54
    // lines, page 2 starts at index 35 and page 3 at 89.
    return RecapLinesOn(1) + static_cast<size_t>(page - 2) * RecapLinesOn(2);
}

int CRptRetailSalesRecap::PageCount() const {
    const size_t onFirst = RecapLinesOn(1);
    if (recapLines_.size() <= onFirst) {
        return 1;
    }
    const size_t perPage = RecapLinesOn(2);
    // Rounds up, so a partly filled page counts: 100 lines with 35 on the first page leave 65, and
    // at 54 a page that makes two more, three in all.
    return 1 + static_cast<int>((recapLines_.size() - onFirst + perPage - 1) / perPage);
}

// Header comes first because it stores the line height and header bottom that PageCount relies on.
// Pages after the first draw no rows of their own here.
void CRptRetailSalesRecap::PrintPage(print::Surface& surface, print::PrintInfo& info, int page) {
    Header(surface, info);
    surface.SelectFont(fonts[kArial10]);
    int top = y;
    if (page == 1) {
        for (int i = 0; i < kRecapAmountLines; ++i) {
            const AmountLine& l = kAmountLines[i];
            // Line 17 is worked out as it is printed: A + line 8.
            const double value = i == kRecapAmountLines - 1 ? amounts[16] + amounts[7] : amounts[i];
            surface.SelectFont(fonts[l.bold ? kArialBold10 : kArial10]);
            StrPrintfTo(line, sizeof line, l.format, value);
            PrintTabbedLine(surface, top, line);
            // Must advance exactly as AmountBlockHeight counts, or the recapitulation would start
            // somewhere other than where its room was computed.
            top += lineHeight + l.extra;
        }
        surface.SelectFont(fonts[kArial10]);
    }
    // The amounts are the first page's rows; the recapitulation's lines belong to the footers.
    EndPage(surface, info, top, page >= PageCount(), page == 1, INT32_MAX);
}

// Both footers call this, so every page carries the caption and the band, even one whose share of
// lines is zero.
void CRptRetailSalesRecap::PrintRecap(print::Surface& surface, int page) {
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    surface.SelectFont(fonts[kArial10]);
    int top = y + 10;
    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    surface.DrawLine(kLeft, top, pageWidth, top);
    surface.SelectPen(keptPen);
    top += 20;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(kLeft, top, "REKAPITULACIJA POREZA I OSNOVICA PO STOPAMA");
    top += lineHeight;

    static constexpr ReportTabStop kRecapTabs[] = {{500, 0}, {750, 0}, {1200, 1}, {1450, 1}, {1700, 1}};
    SetTabs(kRecapTabs);
    StrCopyBounded(line, mirvex::kTaxRecapBand);
    PrintCaptionLine(surface, top, line);
    top += lineHeight;

    // Both ends are held within the list, so a page beyond the last line prints none and the final
    // page stops at the end.
    const size_t first = std::min(FirstRecapLine(page), recapLines_.size());
    const size_t last = std::min(first + RecapLinesOn(page), recapLines_.size());
    for (size_t i = first; i < last; ++i) {
        StrCopyBounded(line, recapLines_[i]);
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    }
    y = top;
    surface.SelectFont(kept);
}

// The page number selects the share of lines, so printing a page again gives the same lines.
void CRptRetailSalesRecap::PageFooter(print::Surface& surface, print::PrintInfo& info) {
    PrintRecap(surface, info.currentPage);
    PrintPageNumber(surface, info.currentPage, false);
    y = 0;
}

// Differs from PageFooter only in the flag passed with the page number.
void CRptRetailSalesRecap::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    PrintRecap(surface, info.currentPage);
    PrintPageNumber(surface, info.currentPage, true);
    y = 0;
}

ReportCatalog RetailSalesRecapCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 600, "CRptRetailSalesRecap", &MakeReport<CRptRetailSalesRecap>, nullptr},
    };
    return rows;
}
