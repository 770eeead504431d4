/*
 * Prices the lines of a wholesale document, stores them and prints them with a tax recapitulation
 * and a summary. Prepare does all the reading, pricing and storing and leaves the lines in
 * rows[0], the recapitulation in rows[kRecap] and the sums in members. The printing methods only
 * read these. Prepare therefore has to succeed before Header runs, because Header already works
 * out from the sums how much room the last footer will need.
 */
#include "report/stock/wholesale_calculation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "report/page/report_state.h"
#include "report/queries/purchase_cost_rpt.h"

namespace print = platform::print;

namespace {

constexpr int kRecap = 5;  // one TaxRecapRow per VAT rate, in the order the rates first occur

// clang-format off
constexpr ChargeCalcKind kWholesale{'I', "Kalkulacija samo za izlaz veleprodaje", ChargeSource::InvoiceLines, nullptr,
    "KALKULACIJA VELEPRODAJE (P,R,U): %s  DAT: %s", true, false, false};
// clang-format on

constexpr char kBand[] = "ŠIFRA\t ROBA\t JM\t MT\t Količina\t Nabavna\t  Marža\t  Pdv[%]\t  TIP\t  Nak\t MPC\t";

// clang-format off
bool IsService(const ReportItemRec& r) { return r.sif_gr[0] == 'T' && r.sif_gr[1] == 'U'; }
// A group starting with TU is a service and one starting with T otherwise is trade goods, a bare
// "T" included. Whatever is left is priced as a product in Prepare.
bool IsTradeGoods(const ReportItemRec& r) { return r.sif_gr[0] == 'T' && r.sif_gr[1] != 'U'; }
// clang-format on

}  // namespace

CRptWholesaleCalc::CRptWholesaleCalc(const char* date) : CRptChargeCalc(date, kWholesale) {}

bool CRptWholesaleCalc::StoresLine(const ReportItemRec& row) const {
    // Services are kept out of the stored lines, although Prepare still counts them in the
    // discount, the recapitulation and the totals.
    return !IsService(row);
}

// Returns false with the reason in errorText as soon as a line cannot be priced. Store comes after
// the whole walk, so such a document is not stored in part.
bool CRptWholesaleCalc::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    if (!ReadDocument(errorText, errorSize)) {
        return false;
    }
    ListAnchor* recap = rows[kRecap];
    ListClear(recap);
    // The sums start from zero so that a repeated Prepare does not add to the previous run.
    total = purchaseTotal = discountTotal = 0;
    taxedGross = taxedVat = taxedBase = depositTotal = zeroRateGross = zeroRateBase = 0;
    // The trade goods are priced together first; the walk below still stops at the first line that fails.
    std::vector<ReportItemRec*> goods;
    for (auto* l = ListFirstAs<ReportItemRec>(rows[0]); l != nullptr; l = ListNextAs(l)) {
        // The consumption tax is no part of this calculation, its margins or its recapitulation.
        l->posto_potrosnje = 0;
        if (IsTradeGoods(*l)) {
            goods.push_back(l);
        }
    }
    const std::vector<int> goodsPriced = CalcKompUlazOfEachOf(goods, g_reportRequest.dateTo, year);
    // The results come in the order of `goods`, which is list order, so the iterator has to move
    // exactly once for each trade-goods line below. Both loops must therefore pick these lines
    // with the same test.
    auto goodsResult = goodsPriced.begin();
    for (auto* l = ListFirstAs<ReportItemRec>(rows[0]); l != nullptr; l = ListNextAs(l)) {
        if (IsService(*l)) {
            StrCopyBounded(l->tip_robe, "U");
            l->cijena_dva = 0;
            l->marza = 0;
        } else if (IsTradeGoods(*l)) {
            StrCopyBounded(l->tip_robe, "R");
            if (*goodsResult++ == 0) {
                mirvex::NoGoodsPurchaseText(*l, dbError);
                StrCopyBounded(errorText, errorSize, dbError);
                return false;
            }
        } else {
            StrCopyBounded(l->tip_robe, "P");
            if (!PriceLine(l, errorText, errorSize)) {
                return false;
            }
        }
        // Rounded line by line to cents: a price of 10.00 against a base of 9.00 on 3 units adds
        // 3.00.
        discountTotal += RoundDec((l->cijena_pr - l->porezna_osnovica) * l->kolicina, 2);
        TaxRecapAdd(recap, l->posto_poreza, 0, RoundDec(l->kolicina * l->prodajna, 2),
                    l->kolicina * l->nak_broj_komada * l->nak_jedinicna_cijena, 0);
        AddToTotals(*l);
    }
    purchaseTotal = RoundDec(purchaseTotal, 2);
    // Made once, after the last line and with 1 as the last argument; the bases and VAT amounts of
    // the rows are read only after this call.
    TaxRecapAdd(recap, 0, 0, 0, 0, 1);
    if (!Store(true, errorText, errorSize)) {
        return false;
    }
    // The zero rate is summed apart because the footer prints its base on a line of its own. The
    // total at the bottom adds both gross sums together again.
    for (const auto* r = ListFirstAs<TaxRecapRow>(recap); r != nullptr; r = ListNextAs(r)) {
        if (r->vatRate == 0) {
            zeroRateGross += r->grossSum;
            zeroRateBase += r->netBase;
        } else {
            taxedGross += r->grossSum;
            taxedVat += r->vatAmount;
            taxedBase += r->netBase;
        }
        depositTotal += r->deductionSum;
    }
    SetCalculationRowTabs(*this);
    return true;
}

void CRptWholesaleCalc::Header(print::Surface& surface, print::PrintInfo& info) {
    // The heights come first, since LastFooterHeight at the end of this method is built from them.
    // With a pageHeight of 2900, ht7_ of 25 and a footer of 400 the limit is 2900 - 25 - 15 - 400
    // = 2460; a short footer leaves it at 2700.
    ht7_ = SampleHeight(surface, kArial7, kRowSample);
    ht8_ = SampleHeight(surface, kArial8, kRowSample);
    ht10_ = SampleHeight(surface, kArial10, kRowSample);
    ht12_ = SampleHeight(surface, kArial12, kRowSample);
    PrintHeader(surface, info, kBand);
    // Rows that leave no room for the last footer above its signature line push it onto a page
    // of its own.
    pageLimit = std::min<int32_t>(2700, pageHeight - ht7_ - 15 - LastFooterHeight());
}

int32_t CRptWholesaleCalc::LastFooterHeight() const {
    const int32_t recapRows = static_cast<int32_t>(ListCount(rows[kRecap]));
    // Both sums repeat, step by step, how LastFooter moves `top` in its left and right columns,
    // including the lines printed only for a non-zero amount. A change to the spacing there has to
    // be made here too, or the footer may run into the signature. With ht8_ 30, ht10_ 40 and two
    // rates, left is 7 + 35 + 35 + 5 + 70 + 10 + 40 = 202.
    const int32_t left =
        7 + 35 + (ht8_ + 5) + 5 + recapRows * (ht8_ + 5) + (depositTotal != 0 ? ht8_ + 5 : 0) + 10 + ht10_;
    const int32_t right = 7 + (discountTotal != 0 ? ht10_ + 5 : 0) + 5 + (zeroRateBase != 0 ? ht10_ + 5 : 0) +
                          2 * (ht10_ + 5) + (depositTotal != 0 ? ht10_ + 5 : 0) + 5 + ht12_;
    return 5 + std::max(left, right);
}

void CRptWholesaleCalc::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // Eleven fields in the order of the captions in kBand. The deposit is the amount per unit, not
    // for the whole quantity.
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t  %15.3f\t %16.5f\t %11.2f\t %7.2f\t %s\t %7.2f\t %15.2f\t",
                  r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_mjesta_troska, r->kolicina, r->cijena_dva,
                  r->marza, r->posto_poreza, r->tip_robe, r->nak_broj_komada * r->nak_jedinicna_cijena, r->prodajna);
}

// Prints two columns that start at the same height, the recapitulation with the purchase value on
// the left and the summary on the right, then the signature at the foot of the page. Font, pen and
// row stops are put back for the caller.
void CRptWholesaleCalc::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const print::Font keptFont = surface.SelectFont(fonts[kArial8]);
    const print::Pen keptPen = surface.SelectPen(pens[kPen2]);
    int top = y + 5;
    surface.DrawLine(300, top, pageWidth, top);
    top += 7;
    const int columnTop = top;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, PageText(info.currentPage));

    // The recapitulation has stops of its own; the pages' row stops come back afterwards.
    const auto rowTabs = tabs;
    static constexpr ReportTabStop kRecapTabs[] = {{495, 0}, {895, 1}, {1095, 1}, {1295, 1}};
    SetTabs(kRecapTabs);
    top += 35;
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t", "Stopa[%]", "Osnovica", "PDV", "Iznos");
    PrintTabbedLine(surface, top, line);
    top += ht8_ + 5;
    surface.SelectPen(pens[kPen1]);
    surface.DrawLine(495, top, 1295, top);
    top += 5;
    for (const auto* r = ListFirstAs<TaxRecapRow>(rows[kRecap]); r != nullptr; r = ListNextAs(r)) {
        // The amount is added up from base and VAT, so each printed row agrees with itself.
        StrPrintfTo(line, sizeof line, "%5.2f\t %16.2f\t %16.2f\t %16.2f\t", r->vatRate, r->netBase, r->vatAmount,
                      r->netBase + r->vatAmount);
        PrintTabbedLine(surface, top, line);
        top += ht8_ + 5;
    }
    if (depositTotal != 0) {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %16.2f\t", "Povratna naknada ->", "", "", depositTotal);
        PrintTabbedLine(surface, top, line);
        top += ht8_ + 5;
    }
    tabs = rowTabs;
    top += 10;
    surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "Vrijednost nabave: %14.2f %s", purchaseTotal, DefaultCurrency);
    surface.DrawText(300, top, line);

    top = columnTop;
    // Label, colon and amount as fields: a long label is cut before the colon.
    static constexpr ReportTabStop kSummaryStops[] = {{1495, 0}, {1855, 0}, {2295, 1}};
    // Prints without moving down; `summary` adds the step for an Arial 10 line. The closing total
    // is in Arial 12 with nothing below it in the column, so it uses this one directly.
    const auto summaryLine = [&](const char* label, double value) {
        StrPrintfTo(line, sizeof line, "%s\t:\t%14.2f %s", label, value, DefaultCurrency);
        PrintTabbedLine(surface, top, line, kSummaryStops);
        surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    };
    auto summary = [&](const char* label, double value) {
        summaryLine(label, value);
        top += ht10_ + 5;
    };
    if (discountTotal != 0) {
        summary("Ostvaren rabat", discountTotal);
        surface.SelectPen(pens[kPen2]);
        surface.DrawLine(1495, top, 2295, top);
    }
    top += 5;
    if (zeroRateBase != 0) {
        summary("Osnovica Pdv = 0", zeroRateBase);
    }
    summary("Porezna osnovica", taxedBase);
    summary("Iznos Pdv-a", taxedVat);
    if (depositTotal != 0) {
        summary("Povratna naknada", depositTotal);
    }
    surface.DrawLine(1495, top, 2295, top);
    top += 5;
    surface.SelectFont(fonts[kArial12]);
    summaryLine("UKUPNO", taxedGross + zeroRateGross);

    surface.SelectPen(pens[kPen1]);
    surface.SelectFont(fonts[kArial7]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // Placed from the bottom edge whatever the height of the columns above; Header keeps ht7_ + 15
    // free for it.
    surface.DrawLine(400, pageHeight - ht7_ - 5, 800, pageHeight - ht7_ - 5);
    StrPrintfTo(line, sizeof line, "Kalkulirao: %s", g_reportRequest.operatorName);
    int32_t height = 0;
    PrintCentered(surface, line, 300, pageHeight - ht7_ - 2, 900, &height);
    y = 0;
    surface.SelectPen(keptPen);
    surface.SelectFont(keptFont);
}
