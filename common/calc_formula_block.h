#pragma once
// The price arithmetic of one received line, written once over the record type: the main program
// applies it to ItemRec, the report program to ReportItemRec (same fields). Each formula is a plain
// function of the record; only CalcInvoiceValue, CalcSupplierCostValue and CalcDiscountValue are
// rounded (2 decimals, RoundDec). Every quotient is guarded, so no formula gives an infinite or NaN
// result for finite fields.
//
// These are the definition. The one other home is the goods receipt recapitulation, which sums
// lines on the server and so restates the formulas it takes as SQL (mirvex::ReadVatLineSums); a
// test holds that form to these, bit for bit per line on both engines, over a generated table.
//
// Q below is the invoiced quantity kolicina + tara; kolicina is what enters the stock.

#include "common/number.h"

template <class Rec>
struct CalcFormulaBlock {
    static double Invoiced(const Rec& r) { return r.kolicina + r.tara; }

    // ---- invoice side (per invoiced unit unless the name says value) ----
    static double CalcInvoiceValue(const Rec& r) { return RoundDec(Invoiced(r) * r.cijena_nabave, 2); }
    static double CalcSupplierCostValue(const Rec& r) { return RoundDec(Invoiced(r) * r.zav_trosak_dobavljaca, 2); }
    static double CalcDiscountValue(const Rec& r) {
        return RoundDec(r.cijena_nabave * r.rabat_ulaz_izlaz / 100 * Invoiced(r), 2);
    }
    static double CalcNetUnitPrice(const Rec& r) {
        return r.cijena_nabave - r.cijena_nabave * r.rabat_ulaz_izlaz / 100 + r.zav_trosak_dobavljaca;
    }
    static double CalcNetInvoiceValue(const Rec& r) { return CalcNetUnitPrice(r) * Invoiced(r); }
    static double CalcInputVatUnit(const Rec& r) { return CalcNetUnitPrice(r) * r.posto_poreza / 100; }
    static double CalcInputVatValue(const Rec& r) { return CalcInputVatUnit(r) * Invoiced(r); }
    static double CalcGrossInvoicePrice(const Rec& r) { return CalcNetUnitPrice(r) + CalcInputVatUnit(r); }
    static double CalcGrossInvoiceValue(const Rec& r) { return CalcGrossInvoicePrice(r) * Invoiced(r); }

    // ---- stock side (per stocked unit) ----
    static double CalcTareFactor(const Rec& r) { return r.kolicina == 0 ? 1.0 : Invoiced(r) / r.kolicina; }
    static double CalcPurchaseUnitPrice(const Rec& r) {
        return CalcNetUnitPrice(r) * CalcTareFactor(r) + r.zav_trosak_kupca;
    }
    static double CalcPurchaseValue(const Rec& r) { return CalcPurchaseUnitPrice(r) * r.kolicina; }
    static double CalcMarginUnit(const Rec& r) { return CalcPurchaseUnitPrice(r) * r.marza / 100; }
    static double CalcMarginValue(const Rec& r) { return CalcMarginUnit(r) * r.kolicina; }
    static double CalcPriceBeforeTax(const Rec& r) { return CalcPurchaseUnitPrice(r) + CalcMarginUnit(r); }

    // ---- retail side: what a retail price contains ----
    static double CalcDepositValue(const Rec& r) { return r.nak_broj_komada * r.nak_jedinicna_cijena; }
    static double CalcConsTaxInRetail(const Rec& r) {
        const double divisor = 100 + r.posto_poreza + r.posto_potrosnje;
        if (r.posto_potrosnje <= 0 || divisor == 0) {
            return 0;
        }
        return (r.prodajna - CalcDepositValue(r)) * r.posto_potrosnje / divisor;
    }
    static double CalcVatInRetail(const Rec& r) {
        if (r.posto_poreza <= 0) {
            return 0;
        }
        const double gross = r.prodajna - CalcDepositValue(r) - CalcConsTaxInRetail(r);
        return gross * (1 - 1 / (r.posto_poreza / 100 + 1));
    }
    static double CalcNetOfRetail(const Rec& r) {
        return r.prodajna - CalcDepositValue(r) - CalcConsTaxInRetail(r) - CalcVatInRetail(r);
    }
    static double CalcRealMarginUnit(const Rec& r) { return CalcNetOfRetail(r) - CalcPurchaseUnitPrice(r); }
    // 0 without a wholesale price, and also when the purchase price is 0 (a rebate of 100 %).
    static double CalcRealMarginPct(const Rec& r) {
        const double purchase = CalcPurchaseUnitPrice(r);
        if (r.cijena_nabave == 0 || purchase == 0) {
            return 0;
        }
        return CalcRealMarginUnit(r) * 100 / purchase;
    }
    static double CalcCostMargin(const Rec& r) { return CalcNetOfRetail(r) - r.cijena_dva; }
    static double CalcCostMarginPct(const Rec& r) {
        return r.cijena_dva == 0 ? 0 : CalcCostMargin(r) * 100 / r.cijena_dva;
    }
};
