#pragma once
// The price arithmetic of the calculation reports: the shared formula block on ReportItemRec with
// the three formulas only the reports print, and its current-row form, in which a report points
// CalcRow at the row it is about to print or sum and calls the formulas without an argument.

#include "common/calc_formula_block.h"
#include "db/item_row.h"

struct ReportFormulaBlock : CalcFormulaBlock<ReportItemRec> {
    // The supplier's dependent cost in percent of the invoice price; 0 without one.
    static double CalcSupplierCostPct(const ReportItemRec& r) {
        return r.cijena_nabave == 0 ? 0 : r.zav_trosak_dobavljaca * 100 / r.cijena_nabave;
    }
    // The buyer's dependent cost in percent of the net price spread over the stocked quantity.
    static double CalcBuyerCostPct(const ReportItemRec& r) {
        const double base = CalcTareFactor(r) * CalcNetUnitPrice(r);
        return base == 0 ? 0 : r.zav_trosak_kupca * 100 / base;
    }
    static double CalcRetailValue(const ReportItemRec& r) { return RoundDec(r.prodajna * r.kolicina, 2); }
};

class CalcRowFormulas {
public:
    const ReportItemRec* CalcRow = nullptr;

    using F = ReportFormulaBlock;
    double CalcInvoiceValue() const { return F::CalcInvoiceValue(*CalcRow); }
    double CalcSupplierCostValue() const { return F::CalcSupplierCostValue(*CalcRow); }
    double CalcSupplierCostPct() const { return F::CalcSupplierCostPct(*CalcRow); }
    double CalcDiscountValue() const { return F::CalcDiscountValue(*CalcRow); }
    double CalcNetUnitPrice() const { return F::CalcNetUnitPrice(*CalcRow); }
    double CalcTareFactor() const { return F::CalcTareFactor(*CalcRow); }
    double CalcBuyerCostPct() const { return F::CalcBuyerCostPct(*CalcRow); }
    double CalcPurchaseUnitPrice() const { return F::CalcPurchaseUnitPrice(*CalcRow); }
    double CalcPurchaseValue() const { return F::CalcPurchaseValue(*CalcRow); }
    double CalcMarginUnit() const { return F::CalcMarginUnit(*CalcRow); }
    double CalcMarginValue() const { return F::CalcMarginValue(*CalcRow); }
    double CalcPriceBeforeTax() const { return F::CalcPriceBeforeTax(*CalcRow); }
    double CalcDepositValue() const { return F::CalcDepositValue(*CalcRow); }
    double CalcVatInRetail() const { return F::CalcVatInRetail(*CalcRow); }
    double CalcConsTaxInRetail() const { return F::CalcConsTaxInRetail(*CalcRow); }
    double CalcNetOfRetail() const { return F::CalcNetOfRetail(*CalcRow); }
    double CalcRealMarginUnit() const { return F::CalcRealMarginUnit(*CalcRow); }
    double CalcRealMarginPct() const { return F::CalcRealMarginPct(*CalcRow); }
    double CalcRetailValue() const { return F::CalcRetailValue(*CalcRow); }
};
