#include "common/number.h"
#include "report/sales/tax_summaries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_state.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::RowTexts;

constexpr char kZak1[] = "ZAK240000001";

class TaxSummariesTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        salestest::ResetRequest("06.03.2024");
    }
    // A line of the group at the rates, with a deposit of pieces x price per unit.
    void Sale(const char* code, const char* group, double qty, double price, double vat, double pnp,
              int pieces = 0, double deposit = 0, const char* closing = kZak1, const char* reg = "01") {
        AddLine(
            {code, "Art", qty, price, 0, "NE", group, "P1", "", closing, reg, "OP1", "00000012", "", vat});
        Exec("UPDATE stavke_dokumenata SET posto_potrosnje = " + NumberText(pnp) +
             ", nak_broj_komada = " + NumberText(pieces) +
             ", nak_jedinicna_cijena = " + NumberText(deposit) + " WHERE sifra_robe = '" + code + "'");
    }
    ReportRun Run(CRptTaxSummary& report) {
        report.connection = &conn;
        return report::testing::RunReport(report);
    }
};

TEST_P(TaxSummariesTest, SectionsOfOneRatePair) {
    Exec("INSERT INTO grupiranje (sifra_grupiranja, opis) VALUES ('PR', 'Pića')");
    Sale("A1", "PR", 1, 100, 25, 3);
    CRptTaxes report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    // PP = 100 x 3 / 128, VAT = (100 - 2.34) x 0.2, base = the rest.
    const std::string rates = "Stopa|Osnova|PDV|Iznos [EUR]|PDV  25.0%|78.13|19.53|97.66|PP  3.0 [%]|2.34";
    EXPECT_EQ(RowTexts(page, "PO GRUPAMA", "Potpis:", true),
              "PO GRUPAMA|" + rates.substr(0, rates.find("|PDV  25")) + "|PR - Pića" +
                  rates.substr(rates.find("|PDV  25")) + "|PO STOPAMA|" + rates +
                  "|STOPE ZBROJENO:|PDV  25.0%|78.13|19.53|97.66|PP UKUPNO|OSN=          78.13|"
                  "IZN=           2.34");
    for (const char* text : {"Broj blagajne: 01", "ISPIS POREZA ZA PERIOD: 05.03.2024 - 06.03.2024",
                             "DOKUMENTI: ZAK240000001 - ZAK240000001", "Datum: 06.03.2024", "Pero"}) {
        EXPECT_NE(page.FindText(text), nullptr) << text;
    }
    // The signature line stands on the paper, beside the page text.
    const print::Operation* signature = page.FindText("Potpis:____________________________");
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->x1, 500);
    EXPECT_EQ(signature->y1, report.pageHeight - 150);
}

TEST_P(TaxSummariesTest, RatePairsDepositsAndVatZero) {
    // Two consumption-tax rates under VAT 25 (one of them in two groups), a deposit of 2 x 0.10 per piece on
    // 10 pieces, VAT 0.
    Sale("A1", "PR", 1, 100, 25, 3);
    Sale("A2", "PR", 1, 50, 25, 0);
    Sale("B1", "TB", 10, 2, 25, 0, 2, 0.10);
    Sale("C1", "TB", 1, 10, 0, 0);
    CRptTaxes report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const std::string rows = RowTexts(run.pages[0], "PO GRUPAMA", "Potpis:", true);
    const std::string summed = rows.substr(rows.find("STOPE ZBROJENO:"));
    // 25 %: 78.13 + 40.00 + 14.40 base; 19.53 + 10.00 + 3.60 VAT. 0 %: 10.00 and no VAT.
    EXPECT_EQ(summed,
              "STOPE ZBROJENO:|PDV  25.0%|132.53|33.13|165.66|PDV   0.0%|10.00|0.00|10.00|"
              "PP UKUPNO|OSN=          78.13|IZN=           2.34|Povratna naknada:|2.00");
    const std::string byRates =
        rows.substr(rows.find("PO STOPAMA"), rows.find("STOPE ZBROJENO:") - rows.find("PO STOPAMA"));
    for (const char* part :
         {"PDV  25.0%|78.13|19.53|97.66|PP  3.0 [%]|2.34",
          "PDV  25.0%|54.40|13.60|68.00|Povratna naknada|2.00", "PDV   0.0%|10.00|0.00|10.00"}) {
        EXPECT_NE(byRates.find(part), std::string::npos) << part << "\n" << byRates;
    }
    // By group the deposit stays with its own group.
    EXPECT_NE(rows.find("TB -|PDV  25.0%|14.40|3.60|18.00|Povratna naknada|2.00"), std::string::npos) << rows;
}

// A year of weighings of one article at 5 % VAT whose quantities add up to a half cent: the sum
// decides as the typed quantities do (19,999 x 1.494 kg and 4.039 kg are 29882.545 kg; a sum of
// doubles gives 29882.5449999915 and printed 29882.54). VAT = gross x 5 / 105, the base the rest.
TEST_P(TaxSummariesTest, SumsOnAHalfCentRoundAsTheTypedQuantities) {
    struct Case {
        int count;
        double qty;
        double last;
        double price;
        const char* summed;
    };
    const Case cases[] = {
        {19999, 1.494, 4.039, 1.00, "PDV   5.0%|28459.57|1422.98|29882.55"},
        {19999, -1.494, -4.039, 1.00, "PDV   5.0%|-28459.57|-1422.98|-29882.55"},
        {19999, 1.494, 4.038, 1.00, "PDV   5.0%|28459.56|1422.98|29882.54"},
        {19999, 1.494, 4.039, 3.00, "PDV   5.0%|85378.70|4268.94|89647.64"},
        {19999, 0.1, 0.005, 1.00, "PDV   5.0%|1904.68|95.23|1999.91"},
        {4999, 0.7, 0.105, 1.00, "PDV   5.0%|3332.77|166.64|3499.41"},
    };
    int reg = 0;
    for (const Case& c : cases) {
        // A register of its own for each case.
        const std::string code = "0" + std::to_string(++reg);
        AddWeighings(code.c_str(), c.count, c.qty, c.last, c.price, 5);
        StrCopyBounded(g_reportRequest.param[2], code.c_str());
        CRptTaxes report("14.12.2026");
        const ReportRun run = Run(report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        const std::string rows = RowTexts(run.pages[0], "STOPE ZBROJENO:", "Potpis:");
        EXPECT_EQ(rows, c.summed) << c.count << " x " << c.qty << " + " << c.last << " at " << c.price;
    }
}

TEST_P(TaxSummariesTest, DailyTaxesOverManyClosings) {
    // Twelve closings of two registers on the date, one sale each.
    for (int i = 1; i <= 12; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "ZAK2400000%02d", i);
        const char* reg = i % 2 == 0 ? "02" : "01";
        AddHeader("glava_dokumenta", {number, "05.03.2024", "", "", reg});
        char code[8];
        std::snprintf(code, sizeof code, "A%02d", i);
        Sale(code, "PR", 1, 10, 25, 0, 0, 0, number, reg);
    }
    CRptDailyTaxes report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages[0];
    EXPECT_NE(page.FindText("SKUPNI IZVJEŠTAJ POREZA ZA DATUM: 05.03.2024"), nullptr);
    // Lines of 4, 5 and 3 closings; the middle one (95 characters) is wider than the band and is
    // drawn smaller inside it.
    const auto lines = page.FindTexts("  BL");
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0]->text,
              "DOKUMENTI:   BL01-ZAK240000001  BL01-ZAK240000003  BL01-ZAK240000005  BL01-ZAK240000007");
    EXPECT_EQ(lines[1]->text.size(), 95U);
    EXPECT_LT(lines[1]->font.sizeTenths, lines[0]->font.sizeTenths);
    EXPECT_GE(lines[1]->box.left, 305);
    EXPECT_LE(lines[1]->box.right, kPortraitTitleRight);
    EXPECT_EQ(lines[2]->text, "  BL02-ZAK240000008  BL02-ZAK240000010  BL02-ZAK240000012");
    // Each line advances by its height (Arial 10 pt: 45) and a fifth of the title's (55 / 5), the
    // smaller one on the baseline of its place.
    const auto baseline = [](const print::Operation* op) {
        return op->box.top + print::RecordingSurface::MetricsOf(op->font).ascent;
    };
    EXPECT_EQ(baseline(lines[1]) - baseline(lines[0]), 45 + 11);
    EXPECT_EQ(baseline(lines[2]) - baseline(lines[1]), 45 + 11);
    EXPECT_NE(
        RowTexts(page, "PO GRUPAMA", "Potpis:", true).find("STOPE ZBROJENO:|PDV  25.0%|96.00|24.00|120.00"),
        std::string::npos);
}

TEST_P(TaxSummariesTest, RefusalTexts) {
    CRptDailyTaxes daily("14.12.2026");
    ReportRun run = Run(daily);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    CRptTaxes taxes("14.12.2026");
    run = Run(taxes);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje podaci !");
    // A day with closings whose lines cannot be read: the read's own text.
    AddHeader("glava_dokumenta", {kZak1, "05.03.2024", ""});
    Sale("A1", "PR", 1, 100, 25, 3);
    fake->FailOpen("skupni_porstav_cursor", 5);
    CRptDailyTaxes failing("14.12.2026");
    run = Run(failing);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText.rfind("Error reading skupni_porstav_cursor :\n ", 0), 0u) << run.errorText;
}

INSTANTIATE_TEST_SUITE_P(Engines, TaxSummariesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
