/*
 * Runs the product cost list over a handful of made-up products and reads the printed texts back.
 * Recipes and receipts come from the fixture, Product adds the price-list rows, and the one test
 * then checks which products are listed and with what remark, cost and margin. The rows have to be
 * stored before the report runs, and the test is repeated for each database engine.
 */
#include "report/stock/product_cost_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "report/stock/tests/calc_fixture.h"

namespace {

using report::testing::ReportRun;
using stocktest::AllTexts;
using ::testing::HasSubstr;
using ::testing::Not;

class ProductCostListTest : public stocktest::CalcTest {
protected:
    // A price-list row of register 01.
    void Product(const char* code, double retail, const char* group = "PR", int32_t active = 1) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.roba, (std::string("Roba ") + code).c_str());
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sifra_cjenika, "C1");
        dbaccess::CopyKey(r.sifra_mjesta_troska, "MT1");
        dbaccess::CopyKey(r.sif_gr, group);
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        r.prodajna = retail;
        r.posto_poreza = 25;
        // No costing in this test gives 7, so a printed 7.00 shows that the stored margin was
        // kept.
        r.marza = 7;
        r.aktivna = active;
        ASSERT_GT(Insert("cjenici", kItemFields, &r), 0) << errmsg;
    }
};

TEST_P(ProductCostListTest, EveryActiveProductWithItsCostRemarkAndMargin) {
    Version("MT1", 7, "");
    Recipe("MT1", 7, "P1", "K1", 0.5, 0);
    Recipe("MT1", 7, "P3", "K1", 0.5, 0);
    Recipe("MT1", 7, "P3", "K2", 1, 0);  // never received
    Receipt("K1", 2);
    Product("P1", 10);
    Product("P2", 10);
    Product("P3", 10);  // the last row fails its costing: the report goes on
    Product("G1", 10, "TB");
    Product("P4", 10, "PR", 0);
    StrCopyBounded(g_reportRequest.dateTo, "31.03.2024");
    CRptProductCostList report("31.03.2024");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const std::string texts = AllTexts(run);
    EXPECT_THAT(texts, HasSubstr("|Lista proizvoda|Blagajna (MKD)|:|01|NABAVNA CIJENA PROIZVODA ZA DATUM: 31.03.2024|"
                                 "ŠIFRA|ROBA|JM|MT|Napomena|"));
    // Half a K1 at 2.00 costs 1.00. Retail 10.00 without 25 % VAT is 8.00, which leaves 7.00 on a
    // cost of 1.00: 700 %.
    EXPECT_THAT(texts, HasSubstr("|P1|Roba P1|kom|MT1|ok|1.00|700.00|25.00|0.00|0.00|10.00|"));
    EXPECT_THAT(texts, HasSubstr("|P2|Roba P2|kom|MT1|Nema normativ ?|0.00|7.00|"));
    // The cost holds K1's 1.00 alone because K2 has no receipt, and the stored margin stays.
    EXPECT_THAT(texts, HasSubstr("|P3|Roba P3|kom|MT1|Error K2,|1.00|7.00|"));
    // G1 drops out for its group TB, P4 for not being active.
    EXPECT_THAT(texts, Not(HasSubstr("|G1|")));
    EXPECT_THAT(texts, Not(HasSubstr("|P4|")));
    EXPECT_THAT(texts, HasSubstr("|Operater: Pero|M.P.|"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductCostListTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
