/*
 * Checks tax splitting and the lists that sum amounts per rate or code. The split leaves its
 * results in two globals, while the recap and totals functions fill a list that the fixture
 * creates and destroys around each test. Those tests add amounts call by call, copy the rows out
 * and compare them by index, so row order is part of the expectation. A recap ends with a call
 * whose last argument is 1.
 */
#include "common/tax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The pnp part is taken from the gross over 100 plus both rates: 128 at 25 and 3 gives 128*3/128 =
// 3. VAT then comes out of the remaining 125, as 125*25/125 = 25.
TEST(TaxSplit, SplitsPnpFirstThenVatOnTheRest) {
    const struct {
        double gross, vat, pnp;
        int decimals;
        double expectVat, expectPnp;
    } cases[] = {
        {125, 25, 0, 2, 25, 0},
        {128, 25, 3, 2, 25, 3},
        {103, 0, 3, 2, 0, 3},
        {100, 0, 0, 2, 0, 0},
        {10, 25, 0, 2, 2, 0},
        {10, 25, 0, 5, 2, 0},
        {1.13, 13, 0, 2, 0.13, 0},
        {-125, 25, 0, 2, -25, 0},        // returns split the same way
        {100, 25, 3, 2, 19.53, 2.34},    // 100*3/128 = 2.34375; (100-2.34)*0.2 = 19.532
        {100, 25, 3, 5, 19.53125, 2.34375},
    };
    for (const auto& c : cases) {
        // The amounts come back in TaxSplitVat and TaxSplitPnp, so they must be read before the
        // next call replaces them.
        EXPECT_EQ(TaxSplit(c.gross, c.vat, c.pnp, c.decimals), 1);
        EXPECT_DOUBLE_EQ(TaxSplitVat, c.expectVat) << c.gross << " " << c.vat << " " << c.pnp;
        EXPECT_DOUBLE_EQ(TaxSplitPnp, c.expectPnp) << c.gross << " " << c.vat << " " << c.pnp;
    }
}

class TaxListTest : public ::testing::Test {
protected:
    void SetUp() override { list_ = ListCreate(); }
    void TearDown() override { ListDestroy(&list_); }

    // Row must be the type that the calls under test stored, since nothing in this helper checks
    // it.
    template <class Row>
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (Row* r = ListFirstAs<Row>(list_); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        return rows;
    }

    ListAnchor* list_ = nullptr;
};

TEST_F(TaxListTest, RecapSumsPerRatePairAndFinalisesOnce) {
    TaxRecapAdd(list_, 25, 0, 100, 0, 0);
    TaxRecapAdd(list_, 25, 3, 128, 0, 0);
    TaxRecapAdd(list_, 13, 0, 113, 0, 0);
    TaxRecapAdd(list_, 25, 0, 25, 0, 0);
    TaxRecapAdd(list_, 25, 3, 12.8, 12.8, 0);  // a deposit bears no tax
    // The closing call's own rates and sums must not be booked, or 99/99 would appear as a fourth
    // row.
    EXPECT_EQ(TaxRecapAdd(list_, 99, 99, 1000, 1000, 1), 1);

    const struct {
        double vat, pnp, gross, deduction, vatAmount, pnpAmount, net;
    } expected[] = {
        {25, 0, 125, 0, 25, 0, 100},
        {25, 3, 140.8, 12.8, 25, 3, 100},
        {13, 0, 113, 0, 13, 0, 100},
    };
    auto rows = Rows<TaxRecapRow>();
    // Must be fatal, because the loop below indexes expected by row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const auto& e = expected[i];
        EXPECT_EQ(r.vatRate, e.vat) << "row " << i;
        EXPECT_EQ(r.pnpRate, e.pnp) << "row " << i;
        EXPECT_DOUBLE_EQ(r.grossSum, e.gross) << "row " << i;
        EXPECT_DOUBLE_EQ(r.deductionSum, e.deduction) << "row " << i;
        EXPECT_DOUBLE_EQ(r.vatAmount, e.vatAmount) << "row " << i;
        EXPECT_DOUBLE_EQ(r.pnpAmount, e.pnpAmount) << "row " << i;
        EXPECT_DOUBLE_EQ(r.netBase, e.net) << "row " << i;
        EXPECT_STREQ(r.code, "") << "row " << i;
    }
}

TEST_F(TaxListTest, CodedRecapKeysAlsoByCode) {
    const std::string longCode = "1234567890ABCDEFGH";  // cut to 15 characters when stored
    TaxRecapAddCoded(list_, 25, 0, 125, 0, "MT1", 0);
    TaxRecapAddCoded(list_, 25, 0, 250, 0, "MT2", 0);
    TaxRecapAddCoded(list_, 25, 0, 125, 0, "MT1", 0);
    TaxRecapAddCoded(list_, 25, 0, 10, 0, longCode.c_str(), 0);
    // Has to join the row of the line before, 10 + 15 = 25, so the search must match on the cut
    // code; the full text would never equal the stored one.
    TaxRecapAddCoded(list_, 25, 0, 15, 0, longCode.c_str(), 0);
    // Closing accepts a null code and adds no row.
    TaxRecapAddCoded(list_, 0, 0, 0, 0, nullptr, 1);

    auto rows = Rows<TaxRecapRow>();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].code, "MT1");
    EXPECT_DOUBLE_EQ(rows[0].grossSum, 250);
    EXPECT_DOUBLE_EQ(rows[0].vatAmount, 50);
    EXPECT_DOUBLE_EQ(rows[0].netBase, 200);
    EXPECT_STREQ(rows[1].code, "MT2");
    EXPECT_DOUBLE_EQ(rows[1].netBase, 200);
    EXPECT_EQ(std::string(rows[2].code), longCode.substr(0, 15));
    EXPECT_DOUBLE_EQ(rows[2].grossSum, 25);
}

// The amount is the base and tax goes on top: 100 + 10.01 = 110.01, 25% of it is 27.5025, rounded
// to 27.5, total 137.51. For 13% of 0.5, 0.065 becomes 0.07.
TEST_F(TaxListTest, SimpleRecapTaxesTheBasePerRate) {
    TaxRecapAddSimple(list_, 25, 100, 0);
    TaxRecapAddSimple(list_, 0, 50, 0);
    TaxRecapAddSimple(list_, 25, 10.01, 0);
    TaxRecapAddSimple(list_, 13, 0.5, 0);
    TaxRecapAddSimple(list_, 0, 0, 1);

    const struct {
        double rate, base, tax, total;
    } expected[] = {{25, 110.01, 27.5, 137.51}, {0, 50, 0, 50}, {13, 0.5, 0.07, 0.57}};
    auto rows = Rows<TaxRecapSimpleRow>();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rate, expected[i].rate) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].baseSum, expected[i].base) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].tax, expected[i].tax) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].total, expected[i].total) << "row " << i;
    }
}

// Sign S books a positive amount on both sides: P1 gets 100 + 20 = 120 and -30 - 20 = -50. A
// negative amount with S changes neither sum, yet it still creates its row (P3) and is counted in
// pair mode (P2/A reaches 2).
TEST_F(TaxListTest, TotalsByCodeSplitsSignsAndStorno) {
    struct Add {
        const char *code, *code2;
        double amount;
        const char* sign;
    };
    const Add adds[] = {
        {"P1", "A", 100, "R"},  {"P1", "B", -30, "R"}, {"P2", "A", 50, "S"},
        {"P1", "A", 20, "S"},   {"P2", "A", -5, "S"},  {"P3", "", -7, "S"},
    };
    struct Expect {
        const char *code, *code2;
        double positive, negative;
        int32_t count;
    };
    const struct {
        // 0 keys rows by code alone and leaves code2, name2 and count unfilled; 1 keys by both
        // codes and counts the adds.
        int pair;
        std::vector<Expect> rows;
    } cases[] = {
        {0, {{"P1", "", 120, -50, 0}, {"P2", "", 50, -50, 0}, {"P3", "", 0, 0, 0}}},
        {1,
         {{"P1", "A", 120, -20, 2},
          {"P1", "B", 0, -30, 1},
          {"P2", "A", 50, -50, 2},
          {"P3", "", 0, 0, 1}}},
    };
    for (const auto& c : cases) {
        // Both modes use the fixture's one list, so the rows of the first must go before the
        // second adds its own.
        ListClear(list_);
        for (const auto& a : adds) {
            EXPECT_EQ(TotalsByCodeAdd(list_, a.code, "name", a.code2, "name2", a.amount, a.sign,
                                      c.pair),
                      1);
        }
        auto rows = Rows<TotalsByCodeRow>();
        ASSERT_EQ(rows.size(), c.rows.size()) << "pair " << c.pair;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& e = c.rows[i];
            EXPECT_STREQ(rows[i].code, e.code) << "pair " << c.pair << " row " << i;
            EXPECT_STREQ(rows[i].code2, e.code2) << "pair " << c.pair << " row " << i;
            EXPECT_STREQ(rows[i].name, "name") << "pair " << c.pair << " row " << i;
            EXPECT_STREQ(rows[i].name2, c.pair ? "name2" : "") << "pair " << c.pair;
            EXPECT_DOUBLE_EQ(rows[i].positiveSum, e.positive) << "pair " << c.pair << " row " << i;
            EXPECT_DOUBLE_EQ(rows[i].negativeSum, e.negative) << "pair " << c.pair << " row " << i;
            EXPECT_EQ(rows[i].count, e.count) << "pair " << c.pair << " row " << i;
        }
    }
}

TEST(InitBreadReportLabels, FillsCaptionsAndZeroesAmountsOnly) {
    struct Record {
        int32_t version;
        char costCentre[11];
        BreadReportColumns columns;
        int32_t after;
    } rec;
    // The non-zero fill makes untouched bytes visible: an amount that was not reset would stay a
    // huge number.
    std::memset(&rec, 0x7f, sizeof rec);
    InitBreadReportLabels(&rec.columns);
    for (double amount : rec.columns.amounts) {
        EXPECT_EQ(amount, 0.0);
    }
    EXPECT_STREQ(rec.columns.captions[0], "UKU.DNEVNO KOMPONENTI");
    EXPECT_STREQ(rec.columns.captions[4], "RAŽENI");
    EXPECT_STREQ(rec.columns.captions[12], "UKUP.DNEVNO PROIZVODA");
    EXPECT_STREQ(rec.columns.captions[20], "OSTALO");
    // The bytes checked on both sides of columns still hold the fill, so the call did not write
    // there.
    EXPECT_EQ(rec.version, 0x7f7f7f7f);
    EXPECT_EQ(rec.costCentre[0], 0x7f);
    EXPECT_EQ(rec.after, 0x7f7f7f7f);
}

}  // namespace
