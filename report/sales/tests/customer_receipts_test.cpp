/*
 * Checks the printed customer receipt lists and the daily turnover report against rows the tests
 * insert themselves. The fixture fills the global g_reportRequest, a test adds receipts, payments
 * or closing headers, and Run hands the connection to a report and returns its recorded pages. Row
 * texts, titles, totals and positions are then compared, or the error text when nothing could be
 * prepared. DailyTurnoverTest builds on CustomerReceiptsTest for the request and Run, and adds
 * closings and payments of its own. Request changes have to come before Run.
 */
#include "common/number.h"
#include "report/sales/customer_receipts.h"

#include <gtest/gtest.h>

#include <memory>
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
using salestest::Payment;
using salestest::Receipt;
using salestest::RowTexts;

constexpr char kZak1[] = "ZAK240000001";

class CustomerReceiptsTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        // A skip in the base SetUp ends only that function, so it is tested here again before the
        // request is touched.
        if (IsSkipped()) {
            return;
        }
        salestest::ResetRequest("06.03.2024");
        StrCopyBounded(g_reportRequest.param[8], "K1");       // line 19
        StrCopyBounded(g_reportRequest.param[0], "Kupac A");  // line 11
    }
    // Receipts of register 01: with and without a customer, one voided, one of a later closing.
    void AddReceipts() {
        struct Customer {
            Receipt receipt;
            const char* code;
            const char* text;
            double total;
        };
        // clang-format off
        const Customer receipts[] = {
            {{"00000012", "08:00:00"}, "K1", "Kupac A", 10},
            {{"00000013", "09:00:00"}, "", "", 20},
            {{"00000014", "10:00:00", "OP1", "S"}, "K2", "Kupac B", 30},
            {{"00000015", "11:00:00"}, "K1", "Kupac A", -5},
            {{"00000016", "12:00:00"}, "K2", "Kupac B", 4},
            {{"00000020", "08:00:00", "OP1", "", "ZAK240000002"}, "K1", "Kupac A", 7},
        };
        // clang-format on
        for (const Customer& c : receipts) {
            // The header row has to exist before the UPDATE, which finds it by receipt number
            // alone; the numbers added must therefore stay unique.
            AddReceipt(c.receipt);
            Exec(std::string("UPDATE glava_arhivskih_racuna SET sifra_partnera = '") + c.code +
                 "', opis_partnera = '" + c.text + "', total = " + NumberText(c.total) +
                 ", ime_operatera = 'Ana' WHERE arhivski_racun = '" + c.receipt.number + "'");
        }
    }
    ReportRun Run(CReceiptListReport& report, gui::ScriptedHost& host) {
        report.connection = &conn;
        gui::ScopedHost scoped(host);
        return report::testing::RunReport(report);
    }
};

// A text that is not on the page gives -1, so two missing texts differ by 0 and cannot pass for
// the expected distance of 3 * 38 + 5 = 119.
int TextY(const print::RecordedPage& page, const char* text) {
    const print::Operation* op = page.FindText(text);
    return op != nullptr ? op->y1 : -1;
}

TEST_P(CustomerReceiptsTest, ReceiptListsOfEachCode) {
    AddReceipts();
    // Receipt 12 paid twice in cash, 14 (voided) and 15 (card) not in cash-only rows.
    for (const Payment& p : {Payment{"00000012", "G", 6}, Payment{"00000012", "G", 4},
                             Payment{"00000014", "G", 30}, Payment{"00000015", "K", -5}}) {
        AddPayment(p);
    }
    // The payments carry Iva while the receipt headers carry Ana, so the operator column shows
    // which of the two tables a list takes the name from.
    Exec("UPDATE iz_placanja_arhiva SET operater_ime = 'Iva'");
    // Replaces the Kupac A put in by SetUp. The one-customer list is then expected to print K1 -
    // Gotovina, so its title takes this text from the request and not from the receipts.
    StrCopyBounded(g_reportRequest.param[0], "Gotovina");
    struct Case {
        std::unique_ptr<CReceiptListReport> report;
        const char* line19;
        const char* title;
        const char* rows;
        const char* totals;
    };
    // Receipts 12, 15 and 16 make the first list: 10 - 5 + 4 = 9.00, without 13 (no customer), 14
    // (voided) and 20 (other closing). Restricting it to K1 leaves 10 - 5 = 5.00. The list by
    // payment works on payment lines instead, so receipt 12 appears twice, 6 + 4 = 10.00.
    Case cases[] = {
        {std::make_unique<CRptCustomerReceipts>("14.12.2026"), "K1", "IZDANI RAČUNI ZA KUPCE",
         "ZAK240000001|05.03.2024|K1|Kupac A|00000012|10.00|ZAK240000001|05.03.2024|K1|Kupac "
         "A|00000015|-5.00|"
         "ZAK240000001|05.03.2024|K2|Kupac B|00000016|4.00",
         "UKUPNO ZA KUPCA (EUR):           9.00"},
        {std::make_unique<CRptCustomerReceiptsOne>("14.12.2026"), "K1",
         "IZDANI RAČUNI ZA KUPCA: K1 - Gotovina",
         "ZAK240000001|05.03.2024|08:00:00|Ana|00000012|10.00|ZAK240000001|05.03.2024|11:00:00|Ana|00000015|-"
         "5.00",
         "UKUPNO ZA KUPCA (EUR):           5.00"},
        {std::make_unique<CRptCustomerReceiptsByPayment>("14.12.2026"), "G",
         "IZDANI RAČUNI ZA NAČIN PLAĆANJA: G - Gotovina",
         "ZAK240000001|05.03.2024 08:00:00|Kupac A|Iva|00000012|6.00|"
         "ZAK240000001|05.03.2024 08:00:00|Kupac A|Iva|00000012|4.00",
         "UKUPNO ZA KUPCA (EUR):          10.00"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.title);
        StrCopyBounded(g_reportRequest.param[8], c.line19);
        gui::ScriptedHost host;
        const ReportRun run = Run(*c.report, host);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, "Total", "Operater:"), c.rows);
        EXPECT_NE(page.FindText(c.title), nullptr);
        EXPECT_NE(page.FindText("DOKUMENT: ZAK240000001 - ZAK240000001,  DATUM: 05.03.2024 - 06.03.2024"),
                  nullptr);
        EXPECT_NE(page.FindText("Blagajna (MKD)"), nullptr);
        EXPECT_NE(page.FindText(c.totals), nullptr) << c.totals;
        // The last page's stamp block sits 5 lower: three row advances of Arial 8 pt (35 + 3) and 5.
        EXPECT_EQ(TextY(page, "M.P.") - TextY(page, "Operater: Pero"), 3 * 38 + 5);
    }
}

// The only receipt gets no customer, so the list ends up without rows and preparation must fail
// with this exact text.
TEST_P(CustomerReceiptsTest, NoCustomerReceiptsIsRefused) {
    AddReceipt({"00000013", "09:00:00"});
    gui::ScriptedHost host;
    CRptCustomerReceipts report("14.12.2026");
    const ReportRun run = Run(report, host);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

class DailyTurnoverTest : public CustomerReceiptsTest {
  protected:
    void SetUp() override {
        CustomerReceiptsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Closings 1 and 5 share 05.03.2024 but belong to registers 01 and 02; closing 2 of the
        // next day gets no payments. A failed insert is a fatal failure in SetUp, and the test
        // body is then not run.
        ASSERT_GT(AddHeader("glava_dokumenta", {kZak1, "05.03.2024", ""}), 0) << errmsg;
        ASSERT_GT(AddHeader("glava_dokumenta", {"ZAK240000005", "05.03.2024", "", "", "02"}), 0) << errmsg;
        ASSERT_GT(AddHeader("glava_dokumenta", {"ZAK240000002", "06.03.2024", ""}), 0) << errmsg;
        // clang-format off
        for (const Payment& p : {Payment{"00000012", "G", 10}, Payment{"00000013", "G", 5, "OP1", "S"},
                                 Payment{"00000014", "K", 20},
                                 Payment{"00000030", "G", 7, "OP1", "", "ZAK240000005", "02"}}) {
            // The voided G payment of 5 must stay out of the sums: 10 + 20 + 7 = 37.00 is expected
            // for the date, not 42.00.
            AddPayment(p);
        }
        // clang-format on
    }
};

TEST_P(DailyTurnoverTest, EveryRegisterOfTheDate) {
    struct Case {
        const char* date;
        const char* failing;  // the payment reading that fails, or ""
        const char* rows;
        const char* totals;
        size_t messages;
    };
    const Case cases[] = {
        {"05.03.2024", "",
         "01|05.03.2024|ZAK240000001|G|Gotovina|10.00|01|05.03.2024|ZAK240000001|K|Kartica|20.00|"
         "02|05.03.2024|ZAK240000005|G|Gotovina|7.00",
         "UKUPNO (EUR):          37.00", 0},
        // Closings without payment lines print the header and a zero total.
        {"06.03.2024", "", "", "UKUPNO (EUR):           0.00", 0},
        // The sums cannot be read: said once, and the closings print without them.
        {"05.03.2024", "group_arhnp_cursor", "", "UKUPNO (EUR):           0.00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + c.failing);
        StrCopyBounded(g_reportRequest.dateFrom, c.date);
        if (c.failing[0] != '\0') {
            fake->FailOpen(c.failing, 5);
        }
        gui::ScriptedHost host;
        CRptDailyTurnover report("14.12.2026");
        const ReportRun run = Run(report, host);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, "Iznos", "Operater:"), c.rows);
        EXPECT_NE(page.FindText(std::string("SKUPNI IZVJEŠTAJ PROMETA ZA DATUM: ") + c.date), nullptr);
        EXPECT_EQ(page.FindText("Blagajna (MKD)"), nullptr);
        EXPECT_NE(page.FindText(c.totals), nullptr) << c.totals;
        ASSERT_EQ(host.Texts().size(), c.messages);
        if (c.messages > 0) {
            // A reverse search from position 0 can match only at the start, so this compares the
            // beginning of the message and leaves what follows the line break open.
            EXPECT_EQ(host.Texts()[0].rfind("Error reading group_arhnp_cursor :\n ", 0), 0U);
        }
    }
}

// What counts is the closing header, not the payments: 06.03.2024 has a header without payments
// and prints a zero total, while 07.03.2024 has no header and is refused.
TEST_P(DailyTurnoverTest, DateWithoutClosingsIsRefused) {
    StrCopyBounded(g_reportRequest.dateFrom, "07.03.2024");
    gui::ScriptedHost host;
    CRptDailyTurnover report("14.12.2026");
    const ReportRun run = Run(report, host);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

// A derived fixture does not inherit the instantiation, so both suites need a line of their own to
// run on the engines.
INSTANTIATE_TEST_SUITE_P(Engines, CustomerReceiptsTest, sql::testing::Engines(), sql::testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, DailyTurnoverTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
