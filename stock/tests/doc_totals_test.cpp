/*
 * Checks the totals worked out from a document's lines: the VAT summary per rate, the sums in the
 * header record and the gap between entered and computed values. The fixture tests fill lines_
 * through Lines(), pass it with rates_ and a zeroed header to CalcTotals or CompReceiptTotals, and
 * then read the header. The last test builds its rate lists by hand to see what RateSummaryText
 * does at its size limit.
 */
#include "stock/doc_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tax.h"
#include "db/item_row.h"

namespace {

// vat is a percentage and prices are per unit: {2, 20, 0} gives a zero-rated base of 40.
struct LineSpec {
    double quantity, price, vat;
    double retail = 0;
    double rebatePct = 0;
};

class DocTotalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines_ = ListCreate();
        rates_ = ListCreate();
    }
    void TearDown() override {
        ListDestroy(&lines_);
        ListDestroy(&rates_);
    }
    // Replaces the content of lines_, so one test can run several cases. rates_ is not cleared
    // here: the expected texts hold only if each totals call starts the rates afresh.
    void Lines(const std::vector<LineSpec>& specs) {
        ListClear(lines_);
        for (const LineSpec& s : specs) {
            ItemRec l{};
            l.kolicina = s.quantity;
            l.cijena_nabave = s.price;
            l.posto_poreza = s.vat;
            l.prodajna = s.retail;
            l.rabat_ulaz_izlaz = s.rebatePct;
            ListAppendCopy(lines_, &l, sizeof l);
        }
    }
    ListAnchor* lines_ = nullptr;
    ListAnchor* rates_ = nullptr;
};

TEST_F(DocTotalsTest, RateSummaryOfBothTotals) {
    const struct {
        const char* name;
        std::vector<LineSpec> lines;
        // One entry per rate, in line order: the tax for a non-zero rate, the base for 0 %. A
        // second non-zero rate adds #ErrorTB; 25 % beside 0 % does not.
        const char* text;
        double vat, base, zeroBase;
    } cases[] = {
        {"one rate, taxed once", {{1, 40.00, 25}, {1, 10.04, 25}}, "#25.00=12.51", 12.51, 50.04, 0},
        {"two non-zero rates", {{1, 100, 25}, {1, 100, 13}}, "#25.00=25.00#13.00=13.00#ErrorTB", 38, 200, 0},
        {"0 % only", {{2, 20, 0}}, "#0.00=40.00", 0, 0, 40},
        {"25 % and 0 % in line order", {{10, 100, 25}, {1, 40, 0}}, "#25.00=250.00#0.00=40.00", 250, 1000, 40},
    };
    for (const auto& c : cases) {
        Lines(c.lines);
        for (bool component : {false, true}) {
            DocHeaderRec h{};
            const double computed = component ? CompReceiptTotals(lines_, rates_, &h, nullptr)
                                              : CalcTotals(lines_, rates_, &h, nullptr).computed;
            const std::string name = std::string(c.name) + (component ? " (receipt)" : " (calculation)");
            EXPECT_STREQ(h.text_jedan, c.text) << name;
            EXPECT_NEAR(h.vri_poreza, c.vat, 1e-9) << name;
            EXPECT_NEAR(h.vri_por_osnove, c.base, 1e-9) << name;
            EXPECT_NEAR(h.vri_bez_poreza, c.zeroBase, 1e-9) << name;
            EXPECT_NEAR(computed, c.vat + c.base + c.zeroBase, 1e-9) << name;
            // Never reconciled: the entered values start from the computed ones.
            EXPECT_NEAR(h.vri_maloprodaje, computed, 1e-9) << name;
            EXPECT_EQ(h.vri_rabata_izlaz, 0) << name;
        }
    }
}

TEST_F(DocTotalsTest, EnteredValuesAndTheirDifference) {
    Lines({{1, 40.00, 25}, {1, 10.04, 25}});
    DocHeaderRec h{};
    const double computed = CompReceiptTotals(lines_, rates_, &h, nullptr);
    h.vri_potrosnje += 0.01;  // the invoice's VAT typed one cent higher
    RefreshEntered(&h, computed);
    // The difference is computed less entered: 62.55 - 62.56 = -0.01.
    EXPECT_NEAR(h.vri_rabata_izlaz, -0.01, 1e-9);
    // The next opening keeps the corrections; "USKLADI" takes the computed values again.
    EXPECT_NEAR(CompReceiptTotals(lines_, rates_, &h, nullptr), computed, 1e-9);
    EXPECT_NEAR(h.vri_rabata_izlaz, -0.01, 1e-9);
    AlignEntered(&h);
    RefreshEntered(&h, computed);
    EXPECT_NEAR(h.vri_rabata_izlaz, 0, 1e-9);
    h.vri_potrosnje -= 0.01;
    RefreshEntered(&h, computed);
    EXPECT_NEAR(h.vri_rabata_izlaz, 0.01, 1e-9);
}

TEST_F(DocTotalsTest, CalculationRetailSumsAndProgress) {
    // 3 × 1.115 = 3.345 counts as 3.35 (per rounded line), twice: 6.70, not R2(6.69).
    Lines({{3, 0.80, 25, 1.115}, {3, 0.80, 25, 1.115}});
    DocHeaderRec h{};
    std::vector<std::string> progress;
    const CalcTotalsSums sums = CalcTotals(lines_, rates_, &h, [&](const std::string& t) { progress.push_back(t); });
    EXPECT_DOUBLE_EQ(sums.retail, 6.70);
    EXPECT_STREQ(h.maticni_id_podkupca, "             6.70");
    EXPECT_NEAR(sums.purchase, 4.80, 1e-9);
    // VAT inside a gross price at 25 % is 25/125 = 0.2 of it. It comes from the unrounded 6.69,
    // giving 1.338, so the margin below is 6.70 - 4.80 - 1.338 = 0.562.
    EXPECT_NEAR(sums.vatInRetail, 6 * 1.115 * 0.2, 1e-9);
    EXPECT_NEAR(h.vri_marze, 6.70 - 4.80 - 6 * 1.115 * 0.2, 1e-9);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), "-- End  calculation --");
}

TEST(RateSummaryText, EntriesThatDoNotFitAreLeftOutWhole) {
    ListAnchor* rates = ListCreate();
    // All forty entries would need 502 characters: nine of 11 and thirty-one of 13. The limit of
    // 260 includes the terminating zero, so entries must be dropped while the marker still ends
    // the text.
    for (int rate = 1; rate <= 40; ++rate) {
        TaxRecapAddSimple(rates, rate, 1000, 0);
    }
    TaxRecapAddSimple(rates, 0, 0, 1);
    const std::string text = RateSummaryText(rates, 260);
    EXPECT_LE(text.size(), 259u);
    EXPECT_EQ(text.substr(text.size() - 8), "#ErrorTB");
    EXPECT_EQ(text.find("#1.00=10.00#2.00=20.00"), 0u);
    ListDestroy(&rates);

    ListAnchor* two = ListCreate();
    TaxRecapAddSimple(two, 25, 100, 0);
    TaxRecapAddSimple(two, 0, 100, 0);
    TaxRecapAddSimple(two, 0, 0, 1);
    EXPECT_EQ(RateSummaryText(two, 25), "#25.00=25.00#0.00=100.00");  // exactly 24 characters
    // With room for 23 characters the second 12-character entry goes out whole, and the marker
    // follows the first: 12 + 8 = 20.
    EXPECT_EQ(RateSummaryText(two, 24), "#25.00=25.00#ErrorTB");
    ListDestroy(&two);
}

}  // namespace
