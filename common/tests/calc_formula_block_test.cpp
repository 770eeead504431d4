/*
 * Checks the price arithmetic of CalcFormulaBlock on a plain struct that has just the fields the
 * formulas use. Each test fills a Line, whose other fields stay 0, and compares the results with
 * figures worked out by hand. The formulas take the whole row as their argument, so the tests
 * share no state.
 */
#include "common/calc_formula_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// The fields the block reads, as both programs' item rows carry them.
struct Line {
    double kolicina = 0;
    double tara = 0;
    double cijena_nabave = 0;
    double rabat_ulaz_izlaz = 0;
    double zav_trosak_dobavljaca = 0;
    double zav_trosak_kupca = 0;
    double marza = 0;
    double posto_poreza = 0;
    double posto_potrosnje = 0;
    double prodajna = 0;
    double cijena_dva = 0;
    double nak_jedinicna_cijena = 0;
    int32_t nak_broj_komada = 0;
};
using F = CalcFormulaBlock<Line>;

// By hand: 5 less 10 % is 4.50, plus 0.50 costs gives 5.00 net. The tare factor is (10 + 2) / 10 =
// 1.2, so a unit costs 6.00. Over 12 units the invoice is 60, the discount 6 and the costs 6.
TEST(CalcFormulaBlock, PurchaseSideOfAReceivedLine) {
    Line l;
    l.kolicina = 10;
    l.tara = 2;
    l.cijena_nabave = 5;
    l.rabat_ulaz_izlaz = 10;
    l.zav_trosak_dobavljaca = 0.5;
    EXPECT_DOUBLE_EQ(F::CalcNetUnitPrice(l), 5.00);
    EXPECT_DOUBLE_EQ(F::CalcTareFactor(l), 1.2);
    EXPECT_DOUBLE_EQ(F::CalcPurchaseUnitPrice(l), 6.00);
    EXPECT_DOUBLE_EQ(F::CalcInvoiceValue(l), 60.00);
    EXPECT_DOUBLE_EQ(F::CalcDiscountValue(l), 6.00);
    EXPECT_DOUBLE_EQ(F::CalcSupplierCostValue(l), 6.00);
    EXPECT_DOUBLE_EQ(F::CalcPurchaseValue(l), 60.00);

    l.kolicina = 0;  // a zero quantity: factor 1, never a division by zero
    EXPECT_DOUBLE_EQ(F::CalcTareFactor(l), 1.0);
    EXPECT_DOUBLE_EQ(F::CalcPurchaseUnitPrice(l), 5.00);
}

// Both taxes lie on one net base: 128 / 1.28 = 100, of which 25 % and 3 % are 25 and 3. The
// deposit comes off first, 126 - 2 * 0.5 = 125. Negative rates count as 0.
TEST(CalcFormulaBlock, RetailPriceSplit) {
    const struct {
        const char* name;
        double prodajna, vat, consTax, depositEach;
        int32_t pieces;
        double expectVat, expectConsTax, expectNet;
    } cases[] = {
        {"125 at 25 %", 125, 25, 0, 0, 0, 25, 0, 100},
        {"128 at 3 % and 25 %", 128, 25, 3, 0, 0, 25, 3, 100},
        {"deposit is not taxed", 126, 25, 0, 0.5, 2, 25, 0, 100},
        {"zero rate", 100, 0, 0, 0, 0, 0, 0, 100},
        {"negative rate", 100, -5, -3, 0, 0, 0, 0, 100},
    };
    for (const auto& c : cases) {
        Line l;
        l.prodajna = c.prodajna;
        l.posto_poreza = c.vat;
        l.posto_potrosnje = c.consTax;
        l.nak_jedinicna_cijena = c.depositEach;
        l.nak_broj_komada = c.pieces;
        EXPECT_NEAR(F::CalcVatInRetail(l), c.expectVat, 1e-9) << c.name;
        EXPECT_NEAR(F::CalcConsTaxInRetail(l), c.expectConsTax, 1e-9) << c.name;
        EXPECT_NEAR(F::CalcNetOfRetail(l), c.expectNet, 1e-9) << c.name;
    }
}

TEST(CalcFormulaBlock, MarginsAreZeroInsteadOfDividingByZero) {
    Line l;
    l.kolicina = 1;
    l.prodajna = 125;
    l.posto_poreza = 25;
    l.zav_trosak_kupca = 3;  // costs do not count without a wholesale price
    EXPECT_EQ(F::CalcRealMarginPct(l), 0);

    // The net retail price stays 100 through the following steps; only the price it is compared
    // with changes.
    l.cijena_nabave = 10;
    l.rabat_ulaz_izlaz = 100;  // a 100 % rebate and no costs: purchase price 0
    l.zav_trosak_kupca = 0;
    EXPECT_EQ(F::CalcPurchaseUnitPrice(l), 0);
    EXPECT_EQ(F::CalcRealMarginPct(l), 0);

    l.rabat_ulaz_izlaz = 0;
    EXPECT_NEAR(F::CalcRealMarginPct(l), 900, 1e-9);  // net 100 over purchase 10

    // Still without a wholesale price, so the margin is 0. With 80 it becomes (100 - 80) / 80 = 25
    // %.
    EXPECT_EQ(F::CalcCostMarginPct(l), 0);
    l.cijena_dva = 80;
    EXPECT_NEAR(F::CalcCostMarginPct(l), 25, 1e-9);

    // 100 - 103 + 3 = 0. Only a finite result is required here, not a particular value.
    l.posto_poreza = -103;  // a divisor of 0 in the consumption-tax share
    l.posto_potrosnje = 3;
    EXPECT_TRUE(std::isfinite(F::CalcNetOfRetail(l)));
}

}  // namespace
