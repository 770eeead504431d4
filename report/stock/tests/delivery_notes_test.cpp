/*
 * Checks the delivery notes printed for one document, for a period and as a blank form of the
 * price list. The fixture loads a fixed set of item lines around a year end and fills the global
 * request; each test then builds a report object, hands it the fixture's connection and compares
 * the recorded page. The document and period tests share one expected block of rows, because both
 * selections come down to the same document. The blank form reads the price list table, which its
 * test fills itself.
 */
#include "report/stock/delivery_notes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::RowTexts;

class DeliveryNotesTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped()) {
            return;
        }
        // This date appears in the titles, both after "DAT:" and as the last day of the period.
        // The reset comes first and the fields below are filled afterwards.
        salestest::ResetRequest("10.01.2024");
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.dateFrom, "20.12.2023");
        StrCopyBounded(r.param[10], "01");        // line 21
        StrCopyBounded(r.param[5], "R-17/2023");  // line 16
        // clang-format off
        const Line lines[] = {
            // Document ZAK230000009: an article at two VAT rates, one that cancels out, trade goods,
            // a recipe article and a line issued to wholesale, none of the last three counted.
            {"A1", "Art A1", 2, 5, 0, "NE", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            {"A1", "Art A1", 1, 6, 0, "NE", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 13.0, "MT1", "", 20231228},
            {"Z1", "Art Z1", 1, 5, 0, "NE", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            {"Z1", "Art Z1", -1, 4, 101, "NE", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            {"T1", "Trade", 1, 9, 0, "NE", "TB", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            {"R1", "Recipe", 1, 9, 0, "DA", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            {"W1", "Whole", 1, 9, 102, "NE", "PR", "P1", "", "ZAK230000009", "01", "OP1", "1", "", 25.0, "MT1", "", 20231228},
            // Posted in the range but numbered in the next year; documents under a lower-case number and
            // of another kind (posted before the period).
            {"B1", "Art B1", 1, 3, 0, "NE", "PR", "P1", "", "ZAK240000001", "01", "OP1", "1", "", 25.0, "MT1", "", 20240105},
            {"B1", "Art B1", 4, 3, 0, "NE", "PR", "P1", "", "zak240000003", "01", "OP1", "1", "", 25.0, "MT1", "", 20240105},
            {"C1", "Art C1", 2, 1, 0, "NE", "PR", "P1", "", "IRP230000004", "01", "OP1", "1", "", 25.0, "MT1", "", 20231201},
        };
        // clang-format on
        for (const Line& l : lines) {
            AddLine(l);
        }
    }
    // Takes a finished object because these reports are constructed with an argument. It lends the
    // report the fixture's connection, so the report must not be run after the fixture is gone.
    ReportRun Run(CItemListReport& report) {
        report.connection = &conn;
        return report::testing::RunReport(report);
    }
};

// Rows of ZAK230000009, which has seven lines but shows three rows. A1 is split by VAT rate, with
// 13 before 25. Z1 cancels out in pieces but not in money: 1 x 5 - 1 x 4 leaves 1.00 in the price
// column, with quantity and value 0. The total is 6.00 + 10.00 + 0.00 = 16.00.
constexpr char kDocumentRows[] =
    "MT1|A1|Art A1|kom|13.00|1.000|6.00|6.00|"
    "MT1|A1|Art A1|kom|25.00|2.000|5.00|10.00|"
    "MT1|Z1|Art Z1|kom|25.00|0.000|1.00|0.00";

// An upper-case ZAK number is printed as DOS, while the lower-case one and the IRP number stay as
// requested. The IRP document was posted on 01.12.2023, before the dateFrom of the request, and is
// still printed: the single note goes by the number and not by the period.
TEST_P(DeliveryNotesTest, DocumentNumberUnderTheDeliveryKind) {
    struct Case {
        const char* number;
        const char* title;
        const char* rows;
        const char* totals;
    };
    const Case cases[] = {
        {"ZAK230000009", "DOSTAVNICA br.: DOS230000009  DAT: 10.01.2024", kDocumentRows,
         "PRODAJNA VRIJEDNOST (EUR):          16.00"},
        {"zak240000003", "DOSTAVNICA br.: zak240000003  DAT: 10.01.2024",
         "MT1|B1|Art B1|kom|25.00|4.000|3.00|12.00", "PRODAJNA VRIJEDNOST (EUR):          12.00"},
        {"IRP230000004", "DOSTAVNICA br.: IRP230000004  DAT: 10.01.2024",
         "MT1|C1|Art C1|kom|25.00|2.000|1.00|2.00", "PRODAJNA VRIJEDNOST (EUR):           2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        StrCopyBounded(g_reportRequest.key1, c.number);
        // A new report for each number, so nothing carries over from the case before. The argument
        // is not the date in the title, which comes from the request.
        CRptDeliveryNote report("14.12.2026");
        const ReportRun run = Run(report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, "VRIJEDNOST", "Operater:"), c.rows);
        EXPECT_NE(page.FindText(c.title), nullptr) << c.title;
        EXPECT_NE(page.FindText(c.totals), nullptr) << c.totals;
        // The text placed in param[5] by SetUp; it appears on the note whichever document is
        // printed.
        EXPECT_NE(page.FindText("R-17/2023"), nullptr);
        EXPECT_NE(page.FindText("Blagajna (MKD)"), nullptr);
    }
}

// Two ways to have nothing to print end in the same message: the IRP number has no lines at all,
// and ZAK230000010 has one line, but of trade goods, which are not counted.
TEST_P(DeliveryNotesTest, DocumentWithoutCountedLinesIsRefused) {
    AddLine({"T1", "Trade", 1, 9, 0, "NE", "TB", "P1", "", "ZAK230000010"});
    for (const char* number : {"IRP230000001", "ZAK230000010"}) {
        StrCopyBounded(g_reportRequest.key1, number);
        CRptDeliveryNote report("14.12.2026");
        const ReportRun run = Run(report);
        EXPECT_FALSE(run.prepared);
        EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    }
}

// A period over the year end reads the documents numbered in its first year only.
TEST_P(DeliveryNotesTest, PeriodReadsTheFirstYearsDocuments) {
    // Of the stored lines, those of ZAK230000009 were posted on 28.12.2023 and pass. B1 was posted
    // on 05.01.2024, inside the period, but under numbers of the year 24, and C1 before the first
    // day. What remains is the content of the single document, hence the same rows and the same
    // 16.00.
    CRptDeliveryNotePeriod report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_EQ(RowTexts(page, "VRIJEDNOST", "Operater:"), kDocumentRows);
    EXPECT_NE(page.FindText("DOSTAVNICA ZA PERIOD: 20.12.2023 - 10.01.2024"), nullptr);
    EXPECT_NE(page.FindText("PRODAJNA VRIJEDNOST (EUR):          16.00"), nullptr);
}

// The blank form lists articles with their prices and leaves lines to be filled in by hand for the
// quantity, the value, the total, the number and the date.
TEST_P(DeliveryNotesTest, BlankFormOfThePriceList) {
    // Only the first two entries qualify. The third is of group TB, the fourth has aktivna 0, and
    // the last belongs to cash register 02 while the request asks for 01. Sok is inserted before
    // Pivo but must print after it, which shows that the list is sorted.
    Exec(
        "INSERT INTO cjenici (sifra_blagajne, sifra_cjenika, plu, sifra_robe, roba, jedinica_mjere, "
        "sifra_mjesta_troska, sif_gr, posto_poreza, prodajna, aktivna) VALUES "
        "('01', 'C1', 2, 'P2', 'Sok', 'kom', 'MT1', 'PR', 13, 1.5, 1), "
        "('01', 'C1', 1, 'P1', 'Pivo', 'kom', 'MT1', 'PR', 25, 2.5, 1), "
        "('01', 'C1', 3, 'T1', 'Roba', 'kom', 'MT1', 'TB', 25, 9, 1), "
        "('01', 'C1', 4, 'X1', 'Staro', 'kom', 'MT1', 'PR', 25, 9, 0), "
        "('02', 'C1', 1, 'Q1', 'Druga', 'kom', 'MT1', 'PR', 25, 9, 1)");
    CRptDeliveryNoteBlank report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    // The underscores are printed cells and take part in the comparison, so a changed length of
    // the blanks breaks this test.
    EXPECT_EQ(RowTexts(page, "VRIJEDNOST", "Operater:"),
              "MT1|P1|Pivo|kom|25.00|____________________|2.50|_____________|"
              "MT1|P2|Sok|kom|13.00|____________________|1.50|_____________");
    EXPECT_NE(page.FindText("Lista proizvoda"), nullptr);
    EXPECT_NE(page.FindText("DOSTAVNICA br.: __________________  DAT: ______________"), nullptr);
    EXPECT_NE(page.FindText("PRODAJNA VRIJEDNOST DOSTAVNICE (EUR): ________________________"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, DeliveryNotesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
