/*
 * Runs the line calculators CalcLineCalc and CompLineCalc as a dialog would, one call for each
 * field left, and compares the resulting line and its side state with figures worked out by hand.
 * A case is a list of field codes with values. Their order matters, because every pass starts from
 * what the earlier passes left in the ItemRec and the LineCalcState. Further tests cover divisors
 * of zero, the opening of a stored line and the reading of typed numbers with a decimal comma.
 */
#include "stock/line_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/number.h"

namespace {

using namespace linecode;

// One field left by the user: the code that tells the calculator which value is now the given one,
// and the number in it.
struct Typed {
    int code;
    double value;
};

// The line comes in by value, so a shared base record stays unchanged between cases. The state is
// the caller's, because results such as marginUnit and valueNet are kept there and not in the
// returned line.
ItemRec RunPasses(ItemRec line, LineCalcState* s, const std::vector<Typed>& typed, bool component) {
    for (const Typed& t : typed) {
        if (component) {
            CompLineCalc(&line, s, t.code, t.value);
        } else {
            CalcLineCalc(&line, s, t.code, t.value);
        }
    }
    return line;
}

// Value initialisation zeroes the prices, quantity, tare and deposit, so a case starts with
// nothing but the VAT rate and the margin.
ItemRec NewLine(double vat, double margin) {
    ItemRec l{};
    l.posto_poreza = vat;
    l.marza = margin;
    return l;
}

// First row: 5 less 10 % is 4.50, a 20 % margin adds 0.90, and the base 5.40 with 25 % VAT gives
// 6.75. A typed retail price runs backwards: 7.00 / 1.25 = 5.60, which leaves 1.10 on 4.50, a
// margin of 24.44 %.
TEST(CalcLineCalc, FieldsFollowTheFieldThatWasLeft) {
    const struct {
        const char* name;
        std::vector<Typed> typed;
        // With a tare the cost is spread over the net quantity: 12 less 10 % is 10.8, so 5 × 12 /
        // 10.8 = 5.5556 per unit.
        double kolicina, tara, cijena_dva, marginUnit, porezna_osnovica, prodajna, marza;
    } cases[] = {
        {"10 x 5, rebate 10 %, margin 20 %", {{kQuantity, 10}, {kWholesalePrice, 5}, {kRebatePct, 10}},
         10, 0, 4.50, 0.90, 5.40, 6.75, 20},
        {"retail price typed", {{kQuantity, 10}, {kWholesalePrice, 5}, {kRebatePct, 10}, {kRetailPrice, 7.00}},
         10, 0, 4.50, 4.50 * 0.2444444444444, 5.60, 7.00, 24.444444444444},
        {"deposit 0.50 x 2",
         {{kQuantity, 10}, {kWholesalePrice, 5}, {kRebatePct, 10}, {kDepositPrice, 0.5}, {kDepositPieces, 2}},
         10, 0, 4.50, 0.90, 5.40, 7.75, 20},
        {"brutto 12, tare 10 %", {{kWholesalePrice, 5}, {kBrutto, 12}, {kTarePct, 10}},
         10.8, 1.2, 5.0 * 12 / 10.8, 5.0 * 12 / 10.8 * 0.2, 5.0 * 12 / 10.8 * 1.2, 8.33, 20},
        {"quantity after brutto", {{kBrutto, 12}, {kTarePct, 10}, {kQuantity, 3}, {kWholesalePrice, 5}},
         3, 0, 5, 1, 6, 7.50, 20},
        {"retail price with 3 decimals",
         {{kQuantity, 10}, {kWholesalePrice, 5}, {kRebatePct, 10}, {kRetailPrice, 7.005}},
         10, 0, 4.50, 1.104, 5.604, 7.01, 1.104 / 4.5 * 100},
        {"retail price without wholesale price", {{kQuantity, 1}, {kRetailPrice, 7.00}}, 1, 0, 0, 0, 0, 0, 0},
        {"margin price typed", {{kQuantity, 1}, {kWholesalePrice, 10}, {kMarginUnit, 5}},
         1, 0, 10, 5, 15, 18.75, 50},
    };
    for (const auto& c : cases) {
        // A new state for every case, so that a brutto or rebate entry of one case cannot steer
        // the next.
        LineCalcState s;
        const ItemRec l = RunPasses(NewLine(25, 20), &s, c.typed, false);
        EXPECT_NEAR(l.kolicina, c.kolicina, 1e-9) << c.name;
        EXPECT_NEAR(l.tara, c.tara, 1e-9) << c.name;
        EXPECT_NEAR(l.cijena_dva, c.cijena_dva, 1e-9) << c.name;
        EXPECT_NEAR(s.marginUnit, c.marginUnit, 1e-9) << c.name;
        EXPECT_NEAR(l.porezna_osnovica, c.porezna_osnovica, 1e-9) << c.name;
        EXPECT_NEAR(l.prodajna, c.prodajna, 1e-9) << c.name;
        EXPECT_NEAR(l.marza, c.marza, 1e-9) << c.name;
    }
    LineCalcState s;
    const ItemRec l = RunPasses(NewLine(25, 20), &s, {{kQuantity, 10}, {kWholesalePrice, 5}, {kRebatePct, 10}}, false);
    // The retail value builds on the rounded unit price: 6.75 × 10 = 67.50.
    EXPECT_DOUBLE_EQ(RoundDec(l.prodajna * l.kolicina, 2), 67.50);
    EXPECT_DOUBLE_EQ(s.rebateNet, 5.00);  // VN 50 × 10 %
}

// An amount that would have to be divided by zero must leave the dependent value as it was: 50
// typed over a quantity of 0 keeps the price 4, and a rebate of 3 on a value of 0 keeps 7 %. A
// rebate of 100 % brings the purchase price to 0, so the margin stays at 20.
TEST(CalcLineCalc, AZeroDivisorLeavesTheDerivedValue) {
    const struct {
        const char* name;
        std::vector<Typed> typed;
        double cijena_nabave, rabat, marza;
        bool needsWholesalePrice;
    } cases[] = {
        {"value without VAT, quantity 0", {{kWholesalePrice, 4}, {kValueNet, 50}}, 4, 0, 20, false},
        {"value with VAT, quantity 0", {{kWholesalePrice, 4}, {kValueGross, 50}}, 4, 0, 20, false},
        {"rebate amount, value 0", {{kRebatePct, 7}, {kRebateNet, 3}}, 0, 7, 20, false},
        {"rebate amount with VAT, value 0", {{kRebatePct, 7}, {kRebateGross, 3}}, 0, 7, 20, false},
        {"margin price, purchase price 0",
         {{kQuantity, 1}, {kWholesalePrice, 10}, {kRebatePct, 100}, {kMarginUnit, 5}}, 10, 100, 20, false},
        {"margin price, wholesale price 0", {{kQuantity, 1}, {kMarginUnit, 5}}, 0, 0, 20, true},
    };
    for (const auto& c : cases) {
        LineCalcState s;
        ItemRec l = NewLine(25, 20);
        // Overwritten by every pass, so the request for a wholesale price is checked for the last
        // field typed.
        LineCalcOutcome last;
        for (const Typed& t : c.typed) {
            last = CalcLineCalc(&l, &s, t.code, t.value);
        }
        // Compared exactly, since these values must be left alone and not merely recomputed to
        // something close.
        EXPECT_EQ(l.cijena_nabave, c.cijena_nabave) << c.name;
        EXPECT_EQ(l.rabat_ulaz_izlaz, c.rabat) << c.name;
        EXPECT_EQ(l.marza, c.marza) << c.name;
        EXPECT_EQ(last.needsWholesalePrice, c.needsWholesalePrice) << c.name;
        // A floating-point division by zero raises no error here but gives infinity or NaN, which
        // would spread into the prices.
        EXPECT_TRUE(std::isfinite(l.prodajna) && std::isfinite(s.valueNet)) << c.name;
    }
}

// First row: 10 less 10 % plus a supplier cost of 1 is 10, with 25 % VAT 12.50, and one deposit of
// 0.50 makes 13.00. In the tare row the value stays 10 × 10 = 100 on the invoiced quantity, while
// cijena_dva divides it by the net 9.5.
TEST(CompLineCalc, ReceiptLineTable) {
    ItemRec base{};
    base.posto_poreza = 25;
    const struct {
        const char* name;
        std::vector<Typed> typed;
        double kolicina, tara, cijena_nabave, cijena_pr, cijena_dva, cijena_popusta, prodajna, valueNet;
    } cases[] = {
        {"Q = 2, rebate, supplier cost, deposit",
         {{kQuantity, 2}, {kWholesalePrice, 10}, {kRebatePct, 10}, {kSupplierCost, 1}, {kDepositPieces, 1},
          {kDepositPrice, 0.5}},
         2, 0, 10, 10, 10, 12.5, 13.00, 20},
        {"brutto 10, tare 5 %", {{kBrutto, 10}, {kTarePct, 5}, {kWholesalePrice, 10}},
         9.5, 0.5, 10, 10, 10 * 10 / 9.5, 10 * 10 / 9.5 * 1.25, RoundDec(10 * 10 / 9.5 * 1.25, 2), 100},
        {"quantity after brutto", {{kBrutto, 10}, {kTarePct, 5}, {kQuantity, 4}}, 4, 0, 0, 0, 0, 0, 0, 0},
        {"VS 125", {{kQuantity, 10}, {kValueGross, 125}}, 10, 0, 10, 10, 10, 12.5, 12.5, 100},
        {"VB with quantity 0 leaves P", {{kWholesalePrice, 3}, {kValueNet, 100}}, 0, 0, 3, 3, 3, 3.75, 3.75, 100},
    };
    for (const auto& c : cases) {
        LineCalcState s;
        const ItemRec l = RunPasses(base, &s, c.typed, true);
        EXPECT_NEAR(l.kolicina, c.kolicina, 1e-9) << c.name;
        EXPECT_NEAR(l.tara, c.tara, 1e-9) << c.name;
        EXPECT_NEAR(l.cijena_nabave, c.cijena_nabave, 1e-9) << c.name;
        EXPECT_NEAR(l.cijena_pr, c.cijena_pr, 1e-9) << c.name;
        EXPECT_NEAR(l.cijena_dva, c.cijena_dva, 1e-9) << c.name;
        EXPECT_NEAR(l.cijena_popusta, c.cijena_popusta, 1e-9) << c.name;
        EXPECT_NEAR(l.prodajna, c.prodajna, 1e-9) << c.name;
        EXPECT_NEAR(s.valueNet, c.valueNet, 1e-9) << c.name;
    }
    LineCalcState s;
    const ItemRec l = RunPasses(base, &s, cases[0].typed, true);
    EXPECT_EQ(RetailValueLabel(l), "Prodajna vrijednost (MPV = 13,00 * 2,000)");
}

// The opening takes its values from the stored line: 2 × 10 = 20 without VAT and 25 with it. The
// kOpening pass then derives the rebate amount, 10 % of 20.
TEST(CompLineCalc, OpeningAndRebateAmounts) {
    ItemRec l{};
    l.kolicina = 2;
    l.tara = 0;
    l.cijena_nabave = 10;
    l.rabat_ulaz_izlaz = 10;
    l.posto_poreza = 25;
    LineCalcState s;
    OpenLineState(l, false, &s);
    EXPECT_EQ(s.brutto, 2);
    EXPECT_EQ(s.valueNet, 20);
    EXPECT_EQ(s.valueGross, 25);
    CompLineCalc(&l, &s, kOpening, 0);
    EXPECT_EQ(s.rebateNet, 2);
    // The calculator is called without a dialog here, so the test itself marks the amount with VAT
    // as the typed one before that pass.
    s.rebateEntry = 1;
    CompLineCalc(&l, &s, kRebateGross, 5);  // 5 of VS 25 is 20 %
    EXPECT_DOUBLE_EQ(l.rabat_ulaz_izlaz, 20);
    // The percentage leads again and the amount follows: 10 % of 25 is 2.5.
    CompLineCalc(&l, &s, kRebatePct, 10);
    EXPECT_DOUBLE_EQ(s.rebateGross, 2.5);
}

// Blanks around the number are ignored and an empty text counts as 0. A number too large for a
// double also gives 0, so no infinity enters the calculation.
TEST(TypedNumber, CommaIsTheDecimalPoint) {
    EXPECT_EQ(TypedNumber("7,005"), 7.005);
    EXPECT_EQ(TypedNumber(" 12 "), 12);
    EXPECT_EQ(TypedNumber(""), 0);
    EXPECT_EQ(TypedNumber("1e999"), 0);
}

}  // namespace
