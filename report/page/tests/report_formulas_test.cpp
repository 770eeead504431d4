/*
 * Runs each formula in one table twice, once as a plain function given a record and once as a
 * method of CalcRowFormulas that reads the record through its CalcRow pointer, and expects the
 * same number from both. A table entry holds a Row with just the inputs that matter. Make turns
 * that Row into a ReportItemRec, and the loop hands this one record to both forms. The expected
 * values also fix what the formulas give for zero quantities, zero prices, full discounts and
 * negative rates.
 */
#include "report/page/report_formulas.h"

#include <gtest/gtest.h>

namespace {

// Inputs of one case under short names. Every field starts at 0, so a case that leaves out q or c
// is testing the zero quantity or zero price path.
struct Row {
    double q = 0, t = 0, c = 0, rabat = 0, supplierCost = 0, buyerCost = 0, marza = 0;
    double vat = 0, cons = 0, prodajna = 0, packages = 0, deposit = 0;

    // Sets the field that the member pointer selects and returns the same object, so calls chain
    // on a temporary Row(). The reference is valid only until the end of the full expression, so
    // the result has to be copied into a Row, as the table does.
    Row& With(double Row::*field, double value) {
        this->*field = value;
        return *this;
    }
};

// The record is value-initialized first, so fields that Row has no counterpart for are zero and
// cannot influence a result.
ReportItemRec Make(const Row& r) {
    ReportItemRec rec{};
    rec.kolicina = r.q;
    rec.tara = r.t;
    rec.cijena_nabave = r.c;
    rec.rabat_ulaz_izlaz = r.rabat;
    rec.zav_trosak_dobavljaca = r.supplierCost;
    rec.zav_trosak_kupca = r.buyerCost;
    rec.marza = r.marza;
    rec.posto_poreza = r.vat;
    rec.posto_potrosnje = r.cons;
    rec.prodajna = r.prodajna;
    // The package count is an integer in the record, so a fractional value in a case would be
    // truncated: 2.7 would arrive as 2.
    rec.nak_broj_komada = static_cast<int32_t>(r.packages);
    rec.nak_jedinicna_cijena = r.deposit;
    return rec;
}

using F = ReportFormulaBlock;
using Explicit = double (*)(const ReportItemRec&);
using Current = double (CalcRowFormulas::*)() const;

// Each case checks one formula in both forms: on the explicit row and through CalcRow.
TEST(ReportFormulas, TableOnExplicitAndCurrentRow) {
    // The types of the two pointers choose the form: onRow needs a function callable without an
    // object, onCurrent a const method without arguments. A new case must name the same formula in
    // both, or the two checks no longer compare like with like.
    struct Case {
        const char* what;
        Row row;
        Explicit onRow;
        Current onCurrent;
        double expected;
    };
    // Shared by the first four cases: the invoice covers 10 + 2 units at 5, which is 60. The
    // factor 12 / 10 = 1.2 raises the unit price to 6, and 6 x 10 gives 60 again, so the tare is
    // spread over the quantity without changing the total.
    const Row tare = Row().With(&Row::q, 10).With(&Row::t, 2).With(&Row::c, 5);
    // The retail cases split a price that includes its taxes: 128 at 25 % and 3 % is 100 + 25 + 3.
    // A deposit comes off first: 2 x 0.5 = 1 leaves 125 of 126, hence VAT 25 and net 100. Where a
    // percentage would divide by a zero price, the expected result is 0.
    const Case cases[] = {
        {"invoice value over q + t", tare, &F::CalcInvoiceValue, &CalcRowFormulas::CalcInvoiceValue, 60.00},
        {"tare factor", tare, &F::CalcTareFactor, &CalcRowFormulas::CalcTareFactor, 1.2},
        {"purchase unit price", tare, &F::CalcPurchaseUnitPrice, &CalcRowFormulas::CalcPurchaseUnitPrice, 6},
        {"purchase value over q", tare, &F::CalcPurchaseValue, &CalcRowFormulas::CalcPurchaseValue, 60},
        {"q 0: factor 1", Row().With(&Row::t, 2).With(&Row::c, 5), &F::CalcTareFactor, &CalcRowFormulas::CalcTareFactor, 1},
        {"q 0: invoice t x c", Row().With(&Row::t, 2).With(&Row::c, 5.555), &F::CalcInvoiceValue, &CalcRowFormulas::CalcInvoiceValue, 11.11},
        {"q 0: purchase value", Row().With(&Row::t, 2).With(&Row::c, 5), &F::CalcPurchaseValue, &CalcRowFormulas::CalcPurchaseValue, 0},
        {"VAT of 125 at 25 %", Row().With(&Row::vat, 25).With(&Row::prodajna, 125), &F::CalcVatInRetail, &CalcRowFormulas::CalcVatInRetail, 25},
        {"net of 125 at 25 %", Row().With(&Row::vat, 25).With(&Row::prodajna, 125), &F::CalcNetOfRetail, &CalcRowFormulas::CalcNetOfRetail, 100},
        {"cons tax of 128", Row().With(&Row::vat, 25).With(&Row::cons, 3).With(&Row::prodajna, 128), &F::CalcConsTaxInRetail,
         &CalcRowFormulas::CalcConsTaxInRetail, 3},
        {"VAT of 128", Row().With(&Row::vat, 25).With(&Row::cons, 3).With(&Row::prodajna, 128), &F::CalcVatInRetail, &CalcRowFormulas::CalcVatInRetail, 25},
        {"net of 128", Row().With(&Row::vat, 25).With(&Row::cons, 3).With(&Row::prodajna, 128), &F::CalcNetOfRetail, &CalcRowFormulas::CalcNetOfRetail, 100},
        {"deposit", Row().With(&Row::vat, 25).With(&Row::prodajna, 126).With(&Row::packages, 2).With(&Row::deposit, 0.5), &F::CalcDepositValue,
         &CalcRowFormulas::CalcDepositValue, 1},
        {"VAT beside a deposit", Row().With(&Row::vat, 25).With(&Row::prodajna, 126).With(&Row::packages, 2).With(&Row::deposit, 0.5), &F::CalcVatInRetail,
         &CalcRowFormulas::CalcVatInRetail, 25},
        {"net beside a deposit", Row().With(&Row::vat, 25).With(&Row::prodajna, 126).With(&Row::packages, 2).With(&Row::deposit, 0.5), &F::CalcNetOfRetail,
         &CalcRowFormulas::CalcNetOfRetail, 100},
        {"negative VAT rate", Row().With(&Row::vat, -5).With(&Row::prodajna, 100), &F::CalcVatInRetail, &CalcRowFormulas::CalcVatInRetail, 0},
        {"negative cons rate", Row().With(&Row::vat, 25).With(&Row::cons, -3).With(&Row::prodajna, 125), &F::CalcConsTaxInRetail,
         &CalcRowFormulas::CalcConsTaxInRetail, 0},
        {"c 0: supplier cost %", Row().With(&Row::q, 1).With(&Row::supplierCost, 2), &F::CalcSupplierCostPct,
         &CalcRowFormulas::CalcSupplierCostPct, 0},
        {"c 0: real margin %", Row().With(&Row::q, 1).With(&Row::buyerCost, 2).With(&Row::vat, 25).With(&Row::prodajna, 125), &F::CalcRealMarginPct,
         &CalcRowFormulas::CalcRealMarginPct, 0},
        {"c 0: invoice value", Row().With(&Row::q, 3), &F::CalcInvoiceValue, &CalcRowFormulas::CalcInvoiceValue, 0},
        {"supplier cost % of c", Row().With(&Row::q, 1).With(&Row::c, 8).With(&Row::supplierCost, 2), &F::CalcSupplierCostPct,
         &CalcRowFormulas::CalcSupplierCostPct, 25},
        // p = 1.2 x 5 = 6: 1.5 x 100 / 6.
        {"buyer cost % of the spread net price", Row().With(&Row::q, 10).With(&Row::t, 2).With(&Row::c, 5).With(&Row::buyerCost, 1.5), &F::CalcBuyerCostPct,
         &CalcRowFormulas::CalcBuyerCostPct, 25},
        {"buyer cost %, net price 0", Row().With(&Row::q, 10).With(&Row::c, 5).With(&Row::rabat, 100).With(&Row::buyerCost, 1.5), &F::CalcBuyerCostPct,
         &CalcRowFormulas::CalcBuyerCostPct, 0},
        {"retail value rounded", Row().With(&Row::q, 3).With(&Row::prodajna, 1.111), &F::CalcRetailValue, &CalcRowFormulas::CalcRetailValue,
         3.33},
        // A 100 % discount makes the purchase unit price 0 while c is not.
        {"100 % discount: real margin %", Row().With(&Row::q, 1).With(&Row::c, 5).With(&Row::rabat, 100).With(&Row::vat, 25).With(&Row::prodajna, 125),
         &F::CalcRealMarginPct, &CalcRowFormulas::CalcRealMarginPct, 0},
        // Net 100, purchase 80: margin 20, 25 %.
        {"real margin %", Row().With(&Row::q, 1).With(&Row::c, 80).With(&Row::vat, 25).With(&Row::prodajna, 125), &F::CalcRealMarginPct,
         &CalcRowFormulas::CalcRealMarginPct, 25},
        {"price before tax", Row().With(&Row::q, 1).With(&Row::c, 80).With(&Row::marza, 25), &F::CalcPriceBeforeTax,
         &CalcRowFormulas::CalcPriceBeforeTax, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportItemRec rec = Make(c.row);
        CalcRowFormulas current;
        // CalcRow stores the address of rec, so rec has to outlive the calls made through current.
        current.CalcRow = &rec;
        // The tolerance only absorbs floating point noise. It still tells a rounded result from a
        // raw one: 3 x 1.111 must come out as 3.33, and 3.333 would fail.
        EXPECT_NEAR(c.onRow(rec), c.expected, 1e-9);
        EXPECT_NEAR((current.*c.onCurrent)(), c.expected, 1e-9);
    }
}

}  // namespace
