/*
 * Keeps the prices of a selling line consistent whichever of them is typed, and totals a list of
 * lines. The net base (porezna_osnovica) links both directions: list price less discount gives the
 * base, and base plus taxes plus fee gives the selling price. Functions change the line in place,
 * so a value must be set before the helper that reads it runs. The totals take the finished prices
 * from the lines and do not recalculate them.
 */
#include "db/selling_line_calc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/calc_formula_block.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"

namespace {

using Formula = CalcFormulaBlock<ItemRec>;

// Both tax rates apply to the base and are added, not compounded. Base 100 with rates 25 and 3
// gives cijena_popusta 128; a fee of 0.50 makes prodajna 128.50.
void SellingFromBase(ItemRec& l) {
    l.cijena_popusta = (100 + l.posto_poreza + l.posto_potrosnje) / 100 * l.porezna_osnovica;
    l.prodajna = SellingFee(l) + l.cijena_popusta;
}

void Margin(ItemRec& l) { l.marza = Formula::CalcCostMarginPct(l); }

}  // namespace

// Reads the last four characters, so "dd.mm.yyyy" is read from its seventh. A text of four
// characters or fewer is read from its start. The date must not be null.
int32_t YearOfDateText(const char* date) {
    const size_t n = std::strlen(date);
    return static_cast<int32_t>(LeadingInt(date + (n > 4 ? n - 4 : 0)));
}

double SellingFee(const ItemRec& line) { return Formula::CalcDepositValue(line); }

// Finds the list price that leads to the present base after the discount: base 80 at 20 % gives
// 8000 / 80 = 100. A zero list price takes the base and drops the discount. At a discount of 100
// or more the division has no usable result, so the old list price stays.
void SellingVpcFromBase(ItemRec& line) {
    if (line.cijena_pr == 0) {
        line.rabat_ulaz_izlaz = 0;
        line.cijena_pr = line.porezna_osnovica;
    } else if (line.rabat_ulaz_izlaz < 100) {
        line.cijena_pr = line.porezna_osnovica * 100 / (100 - line.rabat_ulaz_izlaz);
    }
}

void SellingRowRecompute(ItemRec& line) {
    // The selling price includes the fee, which carries no tax here, so it comes off before the
    // split.
    const double gross = line.prodajna - SellingFee(line);
    TaxSplit(gross, line.posto_poreza, line.posto_potrosnje, 5);
    // TaxSplit hands its results over in shared variables; read them before another call replaces
    // them.
    line.porezna_osnovica = gross - TaxSplitVat - TaxSplitPnp;
    SellingVpcFromBase(line);
}

// Works forward from a positive list price: 100 at 20 % gives base 80, then the selling price.
// Without one it works backward from the selling price and the list price becomes the base. There
// cijena_popusta is set first, since the net calculation gets nothing but the line.
void SellingBaseFromVpc(ItemRec& line) {
    if (line.cijena_pr <= 0) {
        line.rabat_ulaz_izlaz = 0;
        line.cijena_popusta = line.prodajna - SellingFee(line);
        line.porezna_osnovica = Formula::CalcNetOfRetail(line);
        line.cijena_pr = line.porezna_osnovica;
        return;
    }
    line.porezna_osnovica = (100 - line.rabat_ulaz_izlaz) * line.cijena_pr / 100;
    SellingFromBase(line);
}

// Prepares a line for entry. For a new line the zeroed list price makes the last step derive
// everything from the selling price. atCost counts only together with resetDiscount; it then
// replaces that zero with cijena_dva, and a positive cost becomes the base.
void SellingLineStart(ItemRec& line, bool newLine, bool resetDiscount, bool atCost) {
    line.posto_potrosnje = 0;
    if (newLine) {
        line.cijena_pr = 0;
    }
    if (resetDiscount) {
        line.rabat_ulaz_izlaz = 0;
        if (atCost) {
            line.cijena_pr = line.cijena_dva;
            line.marza = 0;
        }
    }
    SellingBaseFromVpc(line);
}

void SellingLineCalc(ItemRec& line, int code, const SellingLineTyped& typed) {
    switch (code) {
    case kCodeQuantity:
        line.kolicina = typed.quantity;
        return;
    case kCodeVpc:
        line.cijena_pr = typed.vpc;
        // A list price above the base keeps the base and expresses the difference as discount:
        // base 80, typed 100 gives 20 %. One below it, say 70, lowers the base to 70 with no
        // discount and recalculates the selling price. An equal one only clears the discount.
        if (line.cijena_pr <= line.porezna_osnovica) {
            line.rabat_ulaz_izlaz = 0;
            if (line.cijena_pr < line.porezna_osnovica) {
                line.porezna_osnovica = line.cijena_pr;
                SellingFromBase(line);
            }
        } else {
            line.rabat_ulaz_izlaz = (1 - line.porezna_osnovica / line.cijena_pr) * 100;
        }
        Margin(line);
        return;
    case kCodeDiscount:
        line.rabat_ulaz_izlaz = typed.discount;
        // The discount is capped at 100. The base is then 0, so the selling price comes down to
        // the fee alone.
        if (line.rabat_ulaz_izlaz >= 100) {
            line.rabat_ulaz_izlaz = 100;
            line.porezna_osnovica = 0;
        } else {
            line.porezna_osnovica = (100 - line.rabat_ulaz_izlaz) * line.cijena_pr / 100;
        }
        SellingFromBase(line);
        Margin(line);
        return;
    case kCodeMpc:
        line.prodajna = typed.mpc;
        line.rabat_ulaz_izlaz = typed.discount;
        line.kolicina = typed.quantity;
        // The typed selling price leads here: fee off, then net base, then list price from the
        // typed discount. Margin follows last because the others must be final.
        line.cijena_popusta = line.prodajna - SellingFee(line);
        line.porezna_osnovica = Formula::CalcNetOfRetail(line);
        SellingVpcFromBase(line);
        Margin(line);
        return;
    default:
        return;
    }
}

// The order of the fifteen texts is fixed and callers must match it by position. Amounts per unit
// are mostly followed by the same amount times the quantity; the selling total is rounded to two
// decimals before formatting.
std::array<std::string, 15> SellingLineDisplay(const ItemRec& l) {
    const double q = l.kolicina;
    const double vat = Formula::CalcVatInRetail(l);
    const double pp = Formula::CalcConsTaxInRetail(l);
    const double fee = SellingFee(l);
    return {FormatFixedComma(q, 17, 3),
            FormatFixedComma(l.marza, 18, 5),
            FormatFixedComma(l.cijena_pr, 18, 5),
            FormatFixedComma(l.cijena_pr * q, 18, 5),
            FormatFixedComma(l.rabat_ulaz_izlaz, 18, 5),
            FormatFixedComma(l.porezna_osnovica, 18, 5),
            FormatFixedComma(l.porezna_osnovica * q, 18, 5),
            FormatFixedComma(vat, 18, 5),
            FormatFixedComma(vat * q, 18, 5),
            FormatFixedComma(pp, 18, 5),
            FormatFixedComma(pp * q, 18, 5),
            FormatFixedComma(fee, 12, 2),
            FormatFixedComma(fee * q, 17, 2),
            FormatFixedComma(RoundDec(l.prodajna * q, 2), 17, 2),
            FormatFixedComma(l.prodajna, 16, 2)};
}

// Returns the message of the first check that fails, or null when the line is acceptable. Only a
// zero quantity is refused, so a negative one passes.
const char* SellingLineRefusal(const ItemRec& line) {
    if (line.kolicina == 0) {
        return "Unesi količinu !!!!";
    }
    if (StrIsSpaces(line.sifra_robe) != 0) {
        return "Prazna šifra !!!!";
    }
    if (StrIsSpaces(line.roba) != 0) {
        return "Prazna naziv robe !!!!";
    }
    if (StrIsSpaces(line.jedinica_mjere) != 0) {
        return "Prazna jedinica mjere !!!!";
    }
    return nullptr;
}

SellingTotals SumSellingLines(ListAnchor* lines, const std::function<bool(ItemRec&)>& cost,
                              const std::function<void(const std::string&)>& progress) {
    SellingTotals t;
    OwnedList recap;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        // The callback may change the line, so it runs before cost and message are read. When it
        // returns false, the line adds no purchase value or problem text but still counts in the
        // discount and tax totals. Without a callback the cost already in the line is used.
        if (!cost || cost(*l)) {
            t.purchase += l->kolicina * l->cijena_dva;
            if (Utf8Length(l->opis_popusta) > 4) {
                t.problems += StrPrintf("%s : %s - %s\r\n", l->opis_popusta, l->sifra_robe, l->roba);
            }
        }
        if (progress) {
            progress(StrPrintf("%s - %s", l->sifra_robe, l->roba));
        }
        // Rounded line by line, so the total equals the sum of the rounded lines: 3 pieces at list
        // price 100 and base 80 add 60.00.
        t.discount += RoundDec(l->kolicina * (l->cijena_pr - l->porezna_osnovica), 2);
        TaxRecapAdd(recap.get(), l->posto_poreza, l->posto_potrosnje, RoundDec(l->kolicina * l->prodajna, 2),
                    SellingFee(*l) * l->kolicina, 0);
    }
    // Too short to hold a reported line, so the result is marked as being without problems.
    if (Utf8Length(t.problems) < 5) {
        t.problems = "ok:";
    }
    // The closing call, with flag 1 and no amounts, belongs after the last line and before the
    // entries are read.
    TaxRecapAdd(recap.get(), 0, 0, 0, 0, 1);
    t.recap = "Pregled izračuna:\r\n";
    for (auto* e = ListFirstAs<TaxRecapRow>(recap.get()); e != nullptr; e = ListNextAs(e)) {
        ++t.entries;
        // Entries with a zero VAT rate go to withoutVat and not to vatBase; consumption tax, fee
        // and total are summed over both kinds.
        if (e->vatRate != 0) {
            t.vatBase += e->netBase;
            t.vat += e->vatAmount;
        } else {
            t.withoutVat += e->netBase;
        }
        t.consTax += e->pnpAmount;
        t.fee += e->deductionSum;
        t.total += e->grossSum;
        t.recap += StrPrintf("%14.2f(IZLAZ) =%14.2f(OSN) +%12.2f(PDV) +%12.2f(PP) +%10.2f(POVRT)\r\n", e->grossSum,
                          e->netBase, e->vatAmount, e->pnpAmount, e->deductionSum);
    }
    return t;
}
