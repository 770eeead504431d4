/*
 * Recalculates one document line after a single field was typed. The field's code picks a step
 * that stores the value and derives its counterparts, then a common closing part rebuilds the unit
 * prices up to retail. CalcLineCalc includes a margin, CompLineCalc does not; both share
 * SupplierStep. The line holds what belongs to the document, while LineCalcState carries entry
 * values between calls, so OpenLineState should run before the first step on a line.
 */
#include "stock/line_calc.h"

#include "common/calc_formula_block.h"
#include "common/number.h"

namespace {

using F = CalcFormulaBlock<ItemRec>;

// q / d, or the fallback when the divisor is 0.
double Quotient(double q, double d, double fallback) { return d == 0 ? fallback : q / d; }

// Needs valueNet to be current. A net value of 200 at 25 percent tax gives 250.
void SetGrossFromNet(const ItemRec& line, LineCalcState& s) {
    s.valueGross = s.valueNet * line.posto_poreza / 100 + s.valueNet;
}

// rebateEntry selects which amount is refreshed, the gross one for 1 and the net one otherwise;
// the other keeps its previous value.
void ShowRebateAmount(const ItemRec& line, LineCalcState& s) {
    if (s.rebateEntry == 1) {
        s.rebateGross = s.valueGross * line.rabat_ulaz_izlaz / 100;
    } else {
        s.rebateNet = s.valueNet * line.rabat_ulaz_izlaz / 100;
    }
}

// The steps of the supplier part that both line dialogs share (codes 1-12, 14, 15, 20, 21). False
// for a code that is not one of them.
bool SupplierStep(ItemRec& line, LineCalcState& s, int code, double v, LineCalcOutcome& out) {
    using namespace linecode;
    // Price and value refer to quantity plus tare, not to the quantity alone. It is taken before
    // the switch, so steps that change either field must not use it afterwards.
    const double invoiced = line.kolicina + line.tara;
    switch (code) {
    case kBrutto:
        s.brutto = v;
        line.kolicina = s.brutto - line.tara;
        out.tare = TareFields::Brutto;
        return true;
    case kTare:
        line.tara = v;
        line.kolicina = s.brutto - line.tara;
        return true;
    // With a brutto of 50 and 4 percent, the tare becomes 2 and the quantity 48.
    case kTarePct:
        s.tarePct = v;
        line.tara = s.brutto * s.tarePct / 100;
        line.kolicina = s.brutto - line.tara;
        return true;
    // A directly typed quantity replaces the weighing, so brutto and tare are cleared and no old
    // tare remains in the invoiced amount.
    case kQuantity:
        line.kolicina = v;
        s.brutto = 0;
        s.tarePct = 0;
        line.tara = 0;
        out.tare = TareFields::Direct;
        return true;
    case kWholesalePrice:
        line.cijena_nabave = v;
        s.valueNet = invoiced * line.cijena_nabave;
        SetGrossFromNet(line, s);
        return true;
    // Works back to the unit price. With nothing invoiced the division is skipped and the old
    // price stays.
    case kValueNet:
        s.valueNet = v;
        line.cijena_nabave = Quotient(s.valueNet, invoiced, line.cijena_nabave);
        SetGrossFromNet(line, s);
        return true;
    // Takes the tax out first, then finds the price: 250 at 25 percent gives 250 * 100 / 125 =
    // 200, and for 10 units a price of 20.
    case kValueGross:
        s.valueGross = v;
        s.valueNet = Quotient(s.valueGross * 100, line.posto_poreza + 100, s.valueNet);
        line.cijena_nabave = Quotient(s.valueNet, invoiced, line.cijena_nabave);
        return true;
    case kRebatePct:
        line.rabat_ulaz_izlaz = v;
        ShowRebateAmount(line, s);
        return true;
    // The percentage is what the line keeps: 20 on a net value of 200 becomes 10 percent. A zero
    // value leaves the old percentage.
    case kRebateNet:
        s.rebateNet = v;
        line.rabat_ulaz_izlaz = Quotient(v * 100, s.valueNet, line.rabat_ulaz_izlaz);
        return true;
    case kRebateGross:
        s.rebateGross = v;
        line.rabat_ulaz_izlaz = Quotient(v * 100, s.valueGross, line.rabat_ulaz_izlaz);
        return true;
    case kSupplierCost:
        line.zav_trosak_dobavljaca = v;
        return true;
    case kSupplierCostPct:
        s.supplierCostPct = v;
        line.zav_trosak_dobavljaca = line.cijena_nabave * s.supplierCostPct / 100;
        return true;
    case kBuyerCost:
        line.zav_trosak_kupca = v;
        return true;
    case kBuyerCostPct:
        s.buyerCostPct = v;
        line.zav_trosak_kupca = F::CalcTareFactor(line) * F::CalcNetUnitPrice(line) * s.buyerCostPct / 100;
        return true;
    case kDepositPrice:
        line.nak_jedinicna_cijena = v;
        return true;
    case kDepositPieces:
        // The range is tested before the cast, as converting a double that doesn't fit in int32_t
        // is undefined. A number outside it is ignored, but the code still counts as handled.
        if (v >= 0 && v <= 99999999) {  // the field's eight digits
            line.nak_broj_komada = static_cast<int32_t>(v);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace

// Brutto and values are not kept on the line, so for an existing line they are rebuilt from
// quantity, tare and price. A new line starts from the defaults.
void OpenLineState(const ItemRec& line, bool newLine, LineCalcState* state) {
    *state = LineCalcState{};
    if (!newLine) {
        state->brutto = line.kolicina + line.tara;
        state->valueNet = state->brutto * line.cijena_nabave;
        SetGrossFromNet(line, *state);
    }
}

LineCalcOutcome CalcLineCalc(ItemRec* line, LineCalcState* state, int code, double typed) {
    using namespace linecode;
    ItemRec& l = *line;
    LineCalcState& s = *state;
    LineCalcOutcome out;
    if (!SupplierStep(l, s, code, typed, out)) {
        switch (code) {
        case kMarginUnit:
            // A margin amount can't be turned into a percentage without a purchase price. The
            // early return skips the closing part, so the line's prices stay as they were.
            if (l.cijena_nabave == 0) {
                s.marginUnit = 0;
                out.needsWholesalePrice = true;
                return out;
            }
            s.marginUnit = typed;
            l.marza = Quotient(s.marginUnit * 100, F::CalcPurchaseUnitPrice(l), l.marza);
            break;
        case kMarginPct:
            l.marza = typed;
            out.focusRetail = true;
            break;
        case kRetailPrice:
            // Works backwards from the typed price: deposit off, tax off, then the margin. The
            // formulas receive only the line, so each field must be written before the next call.
            l.prodajna = typed;
            l.cijena_popusta = l.prodajna - F::CalcDepositValue(l);
            l.porezna_osnovica = F::CalcNetOfRetail(l);
            l.marza = F::CalcRealMarginPct(l);
            break;
        default:
            break;
        }
    }
    // Runs for unknown codes too. The order matters, because the results build on one another from
    // the net unit price up to retail. A base of 80 at 25 percent gives 100, and a deposit of 0.50
    // makes the retail price 100.50.
    l.cijena_pr = F::CalcNetUnitPrice(l);
    l.cijena_dva = F::CalcPurchaseUnitPrice(l);
    s.marginUnit = F::CalcMarginUnit(l);
    l.porezna_osnovica = F::CalcPriceBeforeTax(l);
    l.cijena_popusta = l.porezna_osnovica * l.posto_poreza / 100 + l.porezna_osnovica;
    l.prodajna = RoundDec(F::CalcDepositValue(l) + l.cijena_popusta, 2);
    return out;
}

// The opening code rebuilds the values and the rebate amount without a typed value. Tax goes
// straight onto the purchase unit price: 40 at 25 percent gives 50, before the deposit is added.
LineCalcOutcome CompLineCalc(ItemRec* line, LineCalcState* state, int code, double typed) {
    ItemRec& l = *line;
    LineCalcState& s = *state;
    LineCalcOutcome out;
    if (code == linecode::kOpening) {
        s.valueNet = (l.kolicina + l.tara) * l.cijena_nabave;
        SetGrossFromNet(l, s);
        ShowRebateAmount(l, s);
    } else {
        SupplierStep(l, s, code, typed, out);
    }
    l.cijena_pr = F::CalcNetUnitPrice(l);
    l.cijena_dva = F::CalcPurchaseUnitPrice(l);
    l.cijena_popusta = l.cijena_dva * l.posto_poreza / 100 + l.cijena_dva;
    l.prodajna = RoundDec(F::CalcDepositValue(l) + l.cijena_popusta, 2);
    return out;
}

// Shows only the two factors, the price with two decimals and the quantity with three; the product
// is not worked out here.
std::string RetailValueLabel(const ItemRec& line) {
    return "Prodajna vrijednost (MPV = " + FormatFixedComma(line.prodajna, 0, 2) + " * " +
           FormatFixedComma(line.kolicina, 0, 3) + ")";
}

