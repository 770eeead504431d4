#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "platform/gui/scripted_host.h"
#include "platform/sql/fake_session.h"
#include "report/page/report_state.h"
#include "report/stock/charge_documents.h"
#include "report/stock/tests/stock_report_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;

std::string RowTexts(const print::RecordedPage& page) { return stocktest::TextsBetween(page, "VRIJEDNOST", "Operater:"); }
std::string TotalText(const print::RecordedPage& page) { return stocktest::TextWith(page, "VRIJEDNOST NALOGA"); }

// Order ZAK240000001 of register 01: two article lines of A1 for partner K1 (one summed row in 201,
// two as a manual order), A2 of partner K2; components K1 (two rows: partners K1 and K2) and K2.
// Component receipts of MT1: K1 at 1.50 (01.02.), at 2.00 (10.02., the newest in the range) and at
// 9.00 dated later but posted after the range; nothing for K2.
class OrderReportsTest : public stocktest::StockReportTest {
protected:
    void SetUp() override {
        stocktest::StockReportTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.key1, "ZAK240000001");
        StrCopyBounded(r.dateFrom, "01.03.2024");
        StrCopyBounded(r.dateTo, "31.03.2024");
        StrCopyBounded(r.param[7], "2024");   // line 18
        StrCopyBounded(r.param[8], "K2");     // line 19
        StrCopyBounded(r.param[0], "Kupac");  // line 11
        for (const char* number : {"ZAK240000001", "GPI240000001"}) {
            for (Line l : {Line{"A1", "Kruh", 2, 1.00}, Line{"A1", "Kruh", 1, 1.30}, Line{"A2", "Pecivo", 4, 0.50}}) {
                l.closing = number;
                l.partner = l.code[1] == '1' ? "K1" : "K2";
                l.group = "P";
                AddLine(l);
            }
        }
        for (Line l : {Line{"K1", "Brašno", 2, 0}, Line{"K1", "Brašno", 1, 0}, Line{"K2", "Kvasac", 3, 0}}) {
            l.partner = l.qty == 1 ? "K2" : "K1";
            AddLine(l, "komponente_stavke");
        }
        Receipt("DKP240000001", "01.02.2024", 20240201, 1.50);
        Receipt("DKP240000002", "10.02.2024", 20240210, 2.00);
        Receipt("DKI240000001", "20.02.2024", 20240401, 9.00);
    }
    void Receipt(const char* number, const char* date, int32_t postingDay, double price) {
        Exec(std::string("INSERT INTO komponente_stavke (broj_ulaza, sifra_mjesta_troska, sifra_robe, roba, "
                         "datum_promjene, dnevnik_knjizenja, kolicina, cijena_dva, posto_poreza) VALUES ('") +
             number + "', 'MT1', 'K1', 'Brašno', '" + (std::string(date + 6) + "-" + std::string(date + 3, 2) + "-" +
                                                     std::string(date, 2)) +
             "', " + NumberText(postingDay) + ", 10, " + NumberText(price) + ", 5)");
    }
};

TEST_P(OrderReportsTest, ArticlesOfAnOrderAndOfAPeriod) {
    ReportRun run = Run<CRptProductionOrder>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage* page = &run.pages.at(0);
    EXPECT_NE(page->FindText("NALOG ZA PROIZVODNJU: NAL240000001  DAT: 31.03.2024"), nullptr);
    EXPECT_EQ(RowTexts(*page), "MT1|A1|Kruh|kom|K1|25.00|3.000|1.10|3.30|MT1|A2|Pecivo|kom|K2|25.00|4.000|0.50|2.00");
    EXPECT_EQ(TotalText(*page), "PRODAJNA VRIJEDNOST NALOGA (EUR):           5.30");

    // A manual order lists its lines one by one, an article's in the order they were entered.
    StrCopyBounded(g_reportRequest.key1, "GPI240000001");
    run = Run<CRptProductionOrder>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    page = &run.pages.at(0);
    EXPECT_NE(page->FindText("NALOG ZA PROIZVODNJU: GPI240000001  DAT: 31.03.2024"), nullptr);
    EXPECT_EQ(RowTexts(*page),
              "MT1|A1|Kruh|kom|K1|25.00|2.000|1.00|2.00|MT1|A1|Kruh|kom|K1|25.00|1.000|1.30|1.30|"
              "MT1|A2|Pecivo|kom|K2|25.00|4.000|0.50|2.00");

    // The period sums both orders (posted 05.03.2024); the customer's list has its line.
    run = Run<CRptOrderItemsPeriod>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_NE(run.pages.at(0).FindText("NALOG ZA PERIOD: 01.03.2024 - 31.03.2024"), nullptr);
    EXPECT_EQ(RowTexts(run.pages.at(0)), "MT1|A1|Kruh|kom|25.00|6.000|1.10|6.60|MT1|A2|Pecivo|kom|25.00|8.000|0.50|4.00");
    run = Run<CRptOrderItemsByCustomer>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_NE(run.pages.at(0).FindText("STAVKE NALOGA PO KUPCU: K2 - Kupac"), nullptr);
    EXPECT_EQ(RowTexts(run.pages.at(0)), "MT1|A2|Pecivo|kom|25.00|8.000|0.50|4.00");
}

TEST_P(OrderReportsTest, ComponentsAtTheirNewestReceiptInTheRange) {
    ReportRun run = Run<CRptOrderComponents>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage* page = &run.pages.at(0);
    EXPECT_NE(page->FindText("NALOG NAL240000001 UPORABA KOMPONENTI ZA DATUM 31.03.2024"), nullptr);
    EXPECT_NE(page->FindText("NABAVNA"), nullptr);
    // K1 in both of its rows at the receipt of 10.02. (the later one is posted after the range); K2
    // without a receipt at 0.00 and VAT 0.00.
    EXPECT_EQ(RowTexts(*page),
              "MT1|K1|Brašno|kom|K1|5.00|2.000|2.00|4.00|MT1|K1|Brašno|kom|K2|5.00|1.000|2.00|2.00|"
              "MT1|K2|Kvasac|kom|K1|0.00|3.000|0.00|0.00");
    EXPECT_EQ(TotalText(*page), "NABAVNA VRIJEDNOST NALOGA (EUR):           6.00");

    // The work year decides where the look-up starts: from 2025 on no receipt counts.
    StrCopyBounded(g_reportRequest.param[7], "2025");
    StrCopyBounded(g_reportRequest.dateTo, "31.03.2025");
    run = Run<CRptOrderComponents>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(TotalText(run.pages.at(0)), "NABAVNA VRIJEDNOST NALOGA (EUR):           0.00");

    StrCopyBounded(g_reportRequest.param[7], "2024");
    StrCopyBounded(g_reportRequest.dateTo, "31.03.2024");
    run = Run<CRptOrderComponentsByCustomer>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    page = &run.pages.at(0);
    EXPECT_NE(page->FindText("NALOG UPORABA KOMPONENTI ZA PERIOD: 01.03.2024 - 31.03.2024"), nullptr);
    EXPECT_NE(page->FindText("STAVKE NALOGA PO KUPCU: K2 - Kupac"), nullptr);
    EXPECT_EQ(RowTexts(*page), "MT1|K1|Brašno|kom|K2|5.00|1.000|2.00|2.00");
}

TEST_P(OrderReportsTest, PeriodComponentsLookUpFromTheWorkYear) {
    ReportRun run = Run<CRptOrderComponentsPeriod>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(TotalText(run.pages.at(0)), "NABAVNA VRIJEDNOST NALOGA (EUR):           6.00");

    // The look-up starts on 1 January of line 18's year, not of the period end's: with the period
    // running into 2025 the receipt posted 01.04.2024 (the newest by date) counts.
    StrCopyBounded(g_reportRequest.dateTo, "31.03.2025");
    run = Run<CRptOrderComponentsPeriod>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(RowTexts(run.pages.at(0)),
              "MT1|K1|Brašno|kom|K1|5.00|2.000|9.00|18.00|MT1|K1|Brašno|kom|K2|5.00|1.000|9.00|9.00|"
              "MT1|K2|Kvasac|kom|K1|0.00|3.000|0.00|0.00");
}

TEST_P(OrderReportsTest, FailedLookUpIsShownOnceAndTheRowsKeepTheirRate) {
    gui::ScriptedHost host;
    const gui::ScopedHost scope(host);
    fake->FailOpen("lst_komp_cursor", 5);
    const ReportRun run = Run<CRptOrderComponentsPeriod>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(host.Texts().size(), 1U);
    EXPECT_EQ(RowTexts(run.pages.at(0)),
              "MT1|K1|Brašno|kom|K1|25.00|2.000|0.00|0.00|MT1|K1|Brašno|kom|K2|25.00|1.000|0.00|0.00|"
              "MT1|K2|Kvasac|kom|K1|25.00|3.000|0.00|0.00");
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderReportsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
