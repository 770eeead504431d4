/*
 * Sums the lines of a document into its header and groups their tax bases by rate. Both totals
 * functions clear the computed fields, walk the lines once, let FinishRates derive the tax fields
 * and the rate text, and then bring the entered total and its difference up to date. The values
 * the user entered survive a new run unless their total is 0. The header and the rate list belong
 * to the caller and are changed in place.
 */
#include "stock/doc_totals.h"

#include <cstdio>
#include <string_view>

#include "common/calc_formula_block.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/item_row.h"

namespace {

using F = CalcFormulaBlock<ItemRec>;

constexpr std::string_view kErrorTB = "#ErrorTB";

// Two decimals with the padding trimmed, so a rate of 25 gives "25.00".
std::string Amount(double value) {
    char text[64];
    StrPrintfTo(text, sizeof text, "%14.2f", value);
    StrTrim(text, 0);
    return text;
}

// Clears only what the lines produce. The entered values and vri_maloprodaje stay, because
// FinishRates needs them to tell whether a reconciliation exists.
void ClearComputed(DocHeaderRec& h, ListAnchor* rates) {
    h.vri_nabave = 0;
    h.vri_ztd = 0;
    h.vri_rabata = 0;
    h.vri_ztk = 0;
    h.vri_poreza = 0;
    h.vri_por_osnove = 0;
    h.vri_bez_poreza = 0;
    h.dec_jedan = 0;
    h.text_jedan[0] = '\0';
    ListClear(rates);
}

// progress may be empty and is then skipped. The end text is sent once, even for a document
// without lines.
template <class Visit>
void ForEachLine(const ListAnchor* lines, const TotalsProgress& progress, Visit visit) {
    for (const ItemRec* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        if (progress) {
            progress(std::string(l->sifra_robe) + " - " + l->roba);
        }
        visit(*l);
    }
    if (progress) {
        progress("-- End  calculation --");
    }
}

// Finishes the rate nodes and fills the header's tax fields and text; gives the computed total.
double FinishRates(ListAnchor* rates, DocHeaderRec& h) {
    // Has to come before the loop, which reads the tax of the finished nodes.
    TaxRecapAddSimple(rates, 0, 0, 1);
    for (const auto* r = ListFirstAs<TaxRecapSimpleRow>(rates); r != nullptr; r = ListNextAs(r)) {
        // The base at rate 0 has a field of its own, while the bases and taxes of the other rates
        // are added together.
        if (r->rate == 0) {
            h.vri_bez_poreza = r->baseSum;
        } else {
            h.vri_poreza += r->tax;
            h.vri_por_osnove += r->baseSum;
        }
    }
    StrCopyBounded(h.text_jedan, RateSummaryText(rates, sizeof h.text_jedan));
    // An entered total of 0 is taken as not reconciled yet, so the entered values start from the
    // computed ones; otherwise the user's corrections are kept.
    if (h.vri_maloprodaje == 0) {
        AlignEntered(&h);
    }
    return ComputedTotal(h);
}

}  // namespace

// With a base of 100, tax of 25, a zero-rate base of 10 and dec_jedan of 2 the total is 137.
double ComputedTotal(const DocHeaderRec& h) { return h.vri_bez_poreza + h.vri_por_osnove + h.dec_jedan + h.vri_poreza; }

std::string RateSummaryText(const ListAnchor* rates, size_t capacity) {
    int nonZero = 0;
    for (const auto* r = ListFirstAs<TaxRecapSimpleRow>(rates); r != nullptr; r = ListNextAs(r)) {
        nonZero += r->rate != 0 ? 1 : 0;
    }
    // One character is kept for the terminating zero of the field the text is copied to.
    const size_t room = capacity - 1;
    bool error = nonZero > 1;
    std::string text;
    for (const auto* r = ListFirstAs<TaxRecapSimpleRow>(rates); r != nullptr; r = ListNextAs(r)) {
        std::string entry(1, '#');
        entry += Amount(r->rate);
        entry += '=';
        entry += Amount(r->rate == 0 ? r->baseSum : r->tax);
        // When the mark is already due, its 8 characters are reserved before an entry is accepted.
        const size_t reserve = error ? kErrorTB.size() : 0;
        if (text.size() + entry.size() + reserve > room) {
            error = true;
            break;
        }
        text += entry;
    }
    if (error) {
        // With capacity 20 the room is 19. "#25.00=12.51" takes 12, "#0.00=10.00" no longer fits,
        // and 12 + 8 for the mark is too long as well, so the first entry goes too and "#ErrorTB"
        // remains.
        while (!text.empty() && text.size() + kErrorTB.size() > room) {  // the last entry makes room when it was not reserved
            text.erase(text.rfind('#'));
        }
        text += kErrorTB;
    }
    return text;
}

CalcTotalsSums CalcTotals(const ListAnchor* lines, ListAnchor* rates, DocHeaderRec* header,
                          const TotalsProgress& progress) {
    DocHeaderRec& h = *header;
    ClearComputed(h, rates);
    h.vri_marze = 0;
    CalcTotalsSums sums;
    ForEachLine(lines, progress, [&](const ItemRec& l) {
        h.vri_nabave += F::CalcInvoiceValue(l);
        h.vri_ztd += F::CalcSupplierCostValue(l);
        h.vri_rabata += F::CalcDiscountValue(l);
        // The tax base of a line is its value less discount plus supplier cost: 100 - 10 + 5 gives
        // 95.
        TaxRecapAddSimple(rates, l.posto_poreza,
                          F::CalcInvoiceValue(l) - F::CalcDiscountValue(l) + F::CalcSupplierCostValue(l), 0);
        h.dec_jedan += l.nak_broj_komada * l.nak_jedinicna_cijena * l.kolicina;
        h.vri_ztk += l.kolicina * l.zav_trosak_kupca;
        sums.purchase += F::CalcPurchaseUnitPrice(l) * l.kolicina;
        sums.vatInRetail += F::CalcVatInRetail(l) * l.kolicina;
        if (l.posto_poreza == 0) {
            sums.zeroBase += (F::CalcRealMarginUnit(l) + F::CalcPurchaseUnitPrice(l)) * l.kolicina;
        }
        // Rounded per line, so the sum matches the rounded line values: two lines of 0.333 × 10
        // give 6.66, not 6.67.
        sums.retail += RoundDec(l.kolicina * l.prodajna, 2);
    });
    // The margin is what remains of the retail total, so it needs the finished sums: 150 retail,
    // 100 purchase, 30 tax and no dec_jedan leave 20.
    h.vri_marze = sums.retail - sums.purchase - sums.vatInRetail - h.dec_jedan;
    char retail[32];
    StrPrintfTo(retail, sizeof retail, "%17.2f", sums.retail);
    // The retail total is kept as text in this field, right-aligned to 17 characters.
    StrCopyBounded(h.maticni_id_podkupca, retail);
    sums.computed = FinishRates(rates, h);
    // Runs after FinishRates, which may just have replaced the entered values that are added up
    // here.
    RefreshEntered(&h, sums.computed);
    return sums;
}

// Works like CalcTotals without margin and retail sums. Here vri_ztk is rounded line by line.
double CompReceiptTotals(const ListAnchor* lines, ListAnchor* rates, DocHeaderRec* header,
                         const TotalsProgress& progress) {
    DocHeaderRec& h = *header;
    ClearComputed(h, rates);
    ForEachLine(lines, progress, [&](const ItemRec& l) {
        const double gross = F::CalcInvoiceValue(l);
        const double supplierCost = F::CalcSupplierCostValue(l);
        const double rebate = F::CalcDiscountValue(l);
        h.vri_nabave += gross;
        h.vri_ztd += supplierCost;
        h.vri_ztk += RoundDec(l.zav_trosak_kupca * l.kolicina, 2);
        h.vri_rabata += rebate;
        TaxRecapAddSimple(rates, l.posto_poreza, gross - rebate + supplierCost, 0);
        h.dec_jedan += l.nak_broj_komada * l.nak_jedinicna_cijena * l.kolicina;
    });
    const double computed = FinishRates(rates, h);
    RefreshEntered(&h, computed);
    return computed;
}

void RefreshEntered(DocHeaderRec* h, double computed) {
    h->vri_maloprodaje = h->vri_popusta + h->vri_potrosnje + h->vri_priznati_iznis + h->dec_jedan;
    h->vri_rabata_izlaz = computed - h->vri_maloprodaje;
}

// Leaves vri_maloprodaje as it was, so RefreshEntered has to follow to bring the total into line.
void AlignEntered(DocHeaderRec* h) {
    h->vri_popusta = h->vri_por_osnove;
    h->vri_potrosnje = h->vri_poreza;
    h->vri_priznati_iznis = h->vri_bez_poreza;
    h->vri_rabata_izlaz = 0;
}
