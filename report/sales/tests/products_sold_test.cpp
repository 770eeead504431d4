/*
 * Checks two item list reports, one of products sold and one of components used, by storing lines,
 * running the report and comparing the texts on its page. The products test shows how lines are
 * filtered, grouped by tax rate and priced. The component tests add receipts of the components,
 * from which the report takes price and rate, and also make that reading fail. The component
 * fixture extends the product fixture, so both share the request, the connection and the way a
 * report is run.
 */
#include "report/sales/products_sold.h"

#include <gtest/gtest.h>

#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"
#include "platform/sql/fake_session.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::RowTexts;

constexpr char kZak1[] = "ZAK240000001";
// Lies outside the requested range, which the heading prints as ZAK240000001 to ZAK240000001, so
// its lines must be left out.
constexpr char kZak2[] = "ZAK240000002";

class ProductsSoldTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped()) {
            return;
        }
        // Sets the date-to, which ends the period in the heading and also limits which component
        // receipts may give a price.
        salestest::ResetRequest("31.03.2024");
    }
    // A component receipt line of MT1 posted on the day (yyyymmdd) and dated "dd.mm.yyyy".
    void AddComponentReceipt(const char* number, const char* code, int32_t day, const char* date,
                             double price, double vat) {
        ItemRec r{};
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.sifra_mjesta_troska, "MT1");
        dbaccess::CopyKey(r.datum_promjene, date);
        // As a yyyymmdd number the later day is the larger one: 20240301 is above 20240201.
        r.dnevnik_knjizenja = day;
        r.cijena_dva = price;
        r.posto_poreza = vat;
        r.kolicina = 10;
        // A failed ASSERT leaves only this helper; the caller goes on with the failure recorded.
        ASSERT_GT(Insert("komponente_stavke", kItemFields, &r), 0) << errmsg;
    }
    ReportRun Run(CItemListReport& report, gui::ScriptedHost& host) {
        report.connection = &conn;
        gui::ScopedHost scoped(host);
        return report::testing::RunReport(report);
    }
};

// The 25% lines of A1 give 2 x 5 + 1 x 4 = 14.00 over 3 pieces, so the price is the average 4.67,
// while the 13% line keeps a row of its own. Z1 nets to quantity 0, where no average exists: its
// price column shows 5 - 4 = 1.00 and its value 0.00. The last four lines each differ in one
// respect, type TB, the flag "DA", another closing or register 02, and none may appear.
TEST_P(ProductsSoldTest, ProductsByRateWithZeroQuantityRow) {
    // clang-format off
    const Line lines[] = {
        {"A1", "Art A1", 2, 5, 0, "NE", "PR"},
        {"A1", "Art A1", 1, 4, 0, "NE", "PR"},
        {"A1", "Art A1", 1, 6, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000012", "", 13.0},
        // Sold and taken back: quantity 0, the price is the sum of the line values.
        {"Z1", "Art Z1", 1, 5, 0, "NE", "PR"},
        {"Z1", "Art Z1", -1, 4, 0, "NE", "PR"},
        {"T1", "Trade", 1, 9, 0, "NE", "TB"},
        {"R1", "Recipe", 1, 9, 0, "DA", "PR"},
        {"A1", "Art A1", 5, 5, 0, "NE", "PR", "P1", "", kZak2},
        {"A1", "Art A1", 5, 5, 0, "NE", "PR", "P1", "", kZak1, "02"},
    };
    // clang-format on
    for (const Line& l : lines) {
        AddLine(l);
    }
    gui::ScriptedHost host;
    CRptProductsSold report("14.12.2026");
    const ReportRun run = Run(report, host);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_EQ(RowTexts(page, "VRIJEDNOST", "Operater:"),
              "MT1|A1|Art A1|kom|13.00|1.000|6.00|6.00|"
              "MT1|A1|Art A1|kom|25.00|3.000|4.67|14.00|"
              "MT1|Z1|Art Z1|kom|25.00|0.000|1.00|0.00");
    EXPECT_NE(page.FindText("ISPIS PROIZVODA ZA PERIOD: 05.03.2024 - 31.03.2024"), nullptr);
    EXPECT_NE(page.FindText("DOKUMENTI: ZAK240000001 - ZAK240000001"), nullptr);
    // 6.00 + 14.00 + 0.00: the 1.00 in the price column of Z1 does not enter the total.
    EXPECT_NE(page.FindText("PRODAJNA VRIJEDNOST NALOGA (EUR):          20.00"), nullptr);
    EXPECT_NE(page.FindText("Operater: Pero"), nullptr);
    EXPECT_NE(page.FindText("Odgovorna osoba"), nullptr);
    EXPECT_TRUE(host.Texts().empty());
}

TEST_P(ProductsSoldTest, NothingSoldIsRefused) {
    gui::ScriptedHost host;
    CRptProductsSold report("14.12.2026");
    const ReportRun run = Run(report, host);
    // With no lines stored the run stops at preparation and gives its reason in errorText, instead
    // of printing an empty list.
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

class ComponentUsageTest : public ProductsSoldTest {
  protected:
    void SetUp() override {
        ProductsSoldTest::SetUp();
        // The check is repeated because a skip in either base SetUp does not stop this one, and
        // the inserts below need the database.
        if (IsSkipped()) {
            return;
        }
        // clang-format off
        const Line usage[] = {
            {"K1", "Comp K1", 2, 0, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000012", "", 25.0, "MT1", "D1"},
            {"K1", "Comp K1", 1, 0, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000012", "", 25.0, "MT1", "D2"},
            {"K2", "Comp K2", 3, 0, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000012", "", 25.0, "MT1", "D1"},
        };
        // clang-format on
        for (const Line& l : usage) {
            // Usage lines go into the same table as the receipts added below; their document
            // numbers begin with ZAK, those of the receipts with DKP or DKI.
            AddLine(l, "komponente_stavke");
        }
        // K1 gets two receipts within the year, so the test can tell the newest (2.50 at 13%) from
        // the first (2.00 at 5%).
        AddComponentReceipt("DKP240000001", "K1", 20240201, "01.02.2024", 2.0, 5);
        AddComponentReceipt("DKI240000002", "K1", 20240301, "01.03.2024", 2.5, 13);
        // After the date-to, and K2's only receipt before the year began: neither is taken.
        AddComponentReceipt("DKP240000003", "K1", 20240401, "01.04.2024", 9.0, 25);
        AddComponentReceipt("DKP230000009", "K2", 20231215, "15.12.2023", 7.0, 25);
    }
};

// Both K1 rows take price and rate from the receipt of 1 March: 2 x 2.50 = 5.00 and 1 x 2.50 =
// 2.50, together 7.50. The 13% replaces the 25% of the usage lines. K2 has no receipt that counts,
// so its price and its rate are both 0.
TEST_P(ComponentUsageTest, ComponentsAtNewestReceiptOfTheYear) {
    gui::ScriptedHost host;
    CRptComponentUsage report("14.12.2026");
    const ReportRun run = Run(report, host);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_EQ(RowTexts(page, "VRIJEDNOST", "Operater:"),
              "MT1|K1|Comp K1|kom|D1|13.00|2.000|2.50|5.00|"
              "MT1|K1|Comp K1|kom|D2|13.00|1.000|2.50|2.50|"
              "MT1|K2|Comp K2|kom|D1|0.00|3.000|0.00|0.00");
    EXPECT_NE(page.FindText("ISPIS UPORABE KOMPONENTI ZA PERIOD: 05.03.2024 - 31.03.2024"), nullptr);
    EXPECT_NE(page.FindText("NABAVNA VRIJEDNOST NALOGA (EUR):           7.50"), nullptr);
    EXPECT_TRUE(host.Texts().empty());
    // One reading of the receipts serves every row.
    EXPECT_EQ(fake->Count(sql::FakeOp::Open, "lst_komp_cursor"), 1);
}

// A failed reading differs from finding no receipt: the rows keep the 25% of their own lines,
// where K2 above fell to 0.00, and only price and value are zero. The report is still prepared.
TEST_P(ComponentUsageTest, FailedPriceReadingIsShownOnceAndRowsPrintAtZero) {
    fake->FailOpen("lst_komp_cursor", 5);
    gui::ScriptedHost host;
    CRptComponentUsage report("14.12.2026");
    const ReportRun run = Run(report, host);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(host.Texts().size(), 1U);
    // Compares only the start of the message; what follows the line break is left open.
    EXPECT_EQ(host.Texts()[0].rfind("Error reading lst_komp_cursor :\n ", 0), 0U) << host.Texts()[0];
    EXPECT_EQ(RowTexts(run.pages[0], "VRIJEDNOST", "Operater:"),
              "MT1|K1|Comp K1|kom|D1|25.00|2.000|0.00|0.00|"
              "MT1|K1|Comp K1|kom|D2|25.00|1.000|0.00|0.00|"
              "MT1|K2|Comp K2|kom|D1|25.00|3.000|0.00|0.00");
    EXPECT_NE(run.pages[0].FindText("NABAVNA VRIJEDNOST NALOGA (EUR):           0.00"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductsSoldTest, sql::testing::Engines(), sql::testing::EngineName);
// The derived fixture is a suite of its own, so it needs its own instantiation; it inherits the
// helpers of ProductsSoldTest but not its tests.
INSTANTIATE_TEST_SUITE_P(Engines, ComponentUsageTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
