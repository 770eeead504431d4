/*
 * Checks how payments are divided among cost centres, first on record lists in memory and then
 * through whole report runs. The in-memory test fills the report's own item and payment lists,
 * calls SpreadPayments and compares the sums it leaves behind. The database tests store receipts,
 * item lines and payments, run a report against a scripted host and read back the recorded page
 * and the messages shown. Both the plain report and the one split by operator are run on the same
 * closing, so their grand totals must agree.
 */
#include "report/sales/payments_by_cost_centre.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"
#include "report/page/report_state.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::Payment;
using salestest::Receipt;
using salestest::RowTexts;

constexpr char kZak1[] = "ZAK240000001";

struct Item {
    const char* costCentre;
    double amount;
};
struct Paid {
    const char* method;
    double amount;
};

// "method costCentre amount" of each payment sum, ", "-separated.
std::string Sums(ListAnchor* list) {
    std::string out;
    // The sums are read in list order, so the expected strings fix the order as well as the
    // amounts: one cost centre after another, and within it the payments in their given order. The
    // cost centre code is read from dnevni here.
    for (const auto* r = ListFirstAs<ReceiptPaymentRec>(list); r != nullptr; r = ListNextAs(r)) {
        char text[64];
        StrPrintfTo(text, sizeof text, "%s %s %.2f", r->sifra_np, r->dnevni, r->iznos);
        out += (out.empty() ? "" : ", ") + std::string(text);
    }
    return out;
}

// A share is the payment times the cost centre's part of the item total: A has 60 of 100, so G 30
// gives it 18.00 and K 70 gives it 42.00. Rounding must not lose a cent: 10 over three equal
// centres gives 3.33 twice, and the last takes 10 - 6.66 = 3.34. Items of 5 and -5 total 0, which
// cannot be divided by, so each centre gets half.
TEST(SpreadPayments, EachLineIsSharedByTheCostCentresItemAmounts) {
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::vector<Paid> paid;
        const char* sums;
    };
    const Case cases[] = {
        {"one cost centre", {{"A", 60}, {"A", 40}}, {{"G", 30}, {"K", 70}}, "G A 30.00, K A 70.00"},
        {"two cost centres, two lines",
         {{"A", 60}, {"B", 40}},
         {{"G", 30}, {"K", 70}},
         "G A 18.00, K A 42.00, G B 12.00, K B 28.00"},
        {"one payment line", {{"A", 60}, {"B", 40}}, {{"G", 100}}, "G A 60.00, G B 40.00"},
        {"the last share takes the rest",
         {{"A", 1}, {"B", 1}, {"C", 1}},
         {{"G", 10}},
         "G A 3.33, G B 3.33, G C 3.34"},
        {"items that cancel out share equally", {{"A", 5}, {"B", -5}}, {{"G", 1}}, "G A 0.50, G B 0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case keeps the sums of one case out of the next.
        CRptPaymentsByCostCentre report("14.12.2026");
        ListAnchor* items = report.rows[0];
        ListAnchor* payments = report.rows[2];
        ListAnchor* sums = report.rows[3];
        for (const Item& i : c.items) {
            // Value-initialised, so the fields a case does not set are zero or empty.
            ReportItemRec r{};
            StrCopyBounded(r.sifra_mjesta_troska, i.costCentre);
            // With quantity 1 the price is also the line's value, so the amounts in the table can
            // be read as the weights of the split.
            r.kolicina = 1;
            r.prodajna = i.amount;
            ListAppendCopy(items, &r, sizeof r);
        }
        for (const Paid& p : c.paid) {
            ReceiptPaymentRec r{};
            StrCopyBounded(r.sifra_np, p.method);
            r.iznos = p.amount;
            ListAppendCopy(payments, &r, sizeof r);
        }
        EXPECT_EQ(report.SpreadPayments(items, payments, sums, report.rows[4]), 1);
        EXPECT_EQ(Sums(sums), c.sums);
    }
}

class PaymentsByCostCentreTest : public salestest::SalesTest {
  protected:
    // The request is global state that the reports read, so it is reset before each test.
    void SetUp() override {
        salestest::SalesTest::SetUp();
        salestest::ResetRequest();
    }
    // Receipt 12 of OP1: MT1 60 and MT2 40, paid G 30 and K 70. Receipt 13 of OP2: MT1 10 paid G 10.
    // Receipt 14 of OP1: items without a cost centre, G 5. Receipt 15 has no items, 16 is voided.
    // Receipt 17 of OP1: an MT3 sale and its return, K 0.
    void AddClosing() {
        // MT3 is deliberately given no description, so its group must print the code with "Error
        // mjesto troška". Items without a code print "Error" in place of the code too.
        Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', 'Šank'), ('MT2', 'Kuhinja')");
        for (const Receipt& h :
             {Receipt{"00000012", "08:00:00"}, Receipt{"00000013", "08:30:00", "OP2"},
              Receipt{"00000014", "09:00:00"}, Receipt{"00000015", "09:10:00"},
              Receipt{"00000016", "09:20:00", "OP1", "S"}, Receipt{"00000017", "09:30:00"}}) {
            AddReceipt(h);
        }
        // clang-format off
        for (const Line& l : {
                 // Quantity 2 at 30 makes the 60 of MT1; with the 40 of MT2 below, receipt 12 is
                 // split 60 to 40.
                 Line{"A1", "Art A1", 2, 30, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012", "", 25, "MT1"},
                 Line{"B1", "Art B1", 1, 40, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012", "", 25, "MT2"},
                 Line{"A1", "Art A1", 1, 10, 0, "NE", "TB", "P1", "", kZak1, "01", "OP2", "00000013", "", 25, "MT1"},
                 Line{"C1", "Art C1", 1, 5, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000014", "", 25, ""},
                 Line{"A1", "Art A1", 1, 7, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000016", "", 25, "MT1"},
                 Line{"D1", "Art D1", 1, 3, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000017", "", 25, "MT3"},
                 Line{"D1", "Art D1", -1, 3, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000017", "", 25, "MT3"}}) {
            AddLine(l);
        }
        // The payments of receipts 15 (2) and 16 (7) must not reach any sum. Neither the item line
        // nor the payment of receipt 16 is marked as voided, so only the status of the receipt
        // itself can keep it out.
        for (const Payment& p : {Payment{"00000012", "G", 30}, Payment{"00000012", "K", 70},
                                 Payment{"00000013", "G", 10, "OP2"}, Payment{"00000014", "G", 5},
                                 Payment{"00000015", "G", 2}, Payment{"00000016", "G", 7},
                                 Payment{"00000017", "K", 0}}) {
            AddPayment(p);
        }
        // clang-format on
        Exec("UPDATE iz_placanja_arhiva SET operater_ime = 'Ana' WHERE id_operater = 'OP1'");
        // An UPDATE changes only rows that exist, so the names are set after the payments are
        // added.
        Exec("UPDATE iz_placanja_arhiva SET operater_ime = 'Iva' WHERE id_operater = 'OP2'");
    }
    // Takes the base class, so both reports go through the same path. The connection must be set
    // before the run, and the scripted host stays in place until the run has returned.
    ReportRun Run(CRptPaymentsByCostCentre& report, gui::ScriptedHost& host) {
        report.connection = &conn;
        gui::ScopedHost scoped(host);
        return report::testing::RunReport(report);
    }
};

// MT1 gets G 18 from receipt 12 and G 10 from receipt 13. The plain report merges them into 28.00,
// while the operator report keeps 18.00 under Ana and 10.00 under Iva.
TEST_P(PaymentsByCostCentreTest, GroupsOfBothReports) {
    AddClosing();
    struct Case {
        bool byOperator;
        const char* title;
        const char* rows;
    };
    // The groups are expected in the order in which the receipts bring them, not by code: the one
    // without a code comes from receipt 14 and so stands between MT2 and MT3. A payment of 0 still
    // gets its row.
    const Case cases[] = {
        {false, "ISPIS PO NAČINIMA PLAĆANJA ZA MJESTA TROŠKA ",
         "MT1|Šank|G|Gotovina|28.00|EUR|K|Kartica|42.00|EUR|Ukupno po MT-u:|70.00|EUR|"
         "MT2|Kuhinja|G|Gotovina|12.00|EUR|K|Kartica|28.00|EUR|Ukupno po MT-u:|40.00|EUR|"
         "Error|Error mjesto troška|G|Gotovina|5.00|EUR|Ukupno po MT-u:|5.00|EUR|"
         "MT3|Error mjesto troška|K|Kartica|0.00|EUR|Ukupno po MT-u:|0.00|EUR"},
        // MT3 sums to 0: no total rows under it.
        {true, "ISPIS PO NAČINIMA PLAĆANJA I OPERATERIMA ZA MJESTA TROŠKA ",
         "MT1|Šank|Ana (OP1)|Gotovina (G)|18.00|EUR|Kartica (K)|42.00|EUR|Ukupno za operatera:|60.00|EUR|"
         "Iva (OP2)|Gotovina (G)|10.00|EUR|Ukupno za operatera:|10.00|EUR|UKUPNO ZA MT:|70.00|EUR|"
         "MT2|Kuhinja|Ana (OP1)|Gotovina (G)|12.00|EUR|Kartica (K)|28.00|EUR|Ukupno za operatera:|40.00|EUR|"
         "UKUPNO ZA MT:|40.00|EUR|"
         "Error|Error mjesto troška|Ana (OP1)|Gotovina (G)|5.00|EUR|Ukupno za operatera:|5.00|EUR|"
         "UKUPNO ZA MT:|5.00|EUR|"
         "MT3|Error mjesto troška|Ana (OP1)|Kartica (K)|0.00|EUR|Ukupno za operatera:|0.00|EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new host for each case, so the message is counted for one report at a time.
        gui::ScriptedHost host;
        std::unique_ptr<CRptPaymentsByCostCentre> report;
        if (c.byOperator) {
            report = std::make_unique<CRptPaymentsOperByCostCentre>("14.12.2026");
        } else {
            report = std::make_unique<CRptPaymentsByCostCentre>("14.12.2026");
        }
        const ReportRun run = Run(*report, host);
        ASSERT_TRUE(run.prepared) << run.errorText;
        // Receipt 15 has no items: said once, and the report goes on without it.
        EXPECT_EQ(host.Texts(), std::vector<std::string>{"Error ne postoji MT ?"});
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        // The end marker has to be the longer "UKUPNO SVA", because the rows themselves hold
        // "UKUPNO ZA MT:".
        EXPECT_EQ(RowTexts(page, "Val.", "UKUPNO SVA"), c.rows);
        EXPECT_NE(page.FindText(c.title), nullptr);
        EXPECT_NE(page.FindText("DOKUMENT: ZAK240000001 - 05.03.2024"), nullptr);
        EXPECT_NE(page.FindText("Datum: 14.12.2026"), nullptr);
        // 70 + 40 + 5 + 0 = 115, the same for both reports.
        EXPECT_NE(page.FindText("UKUPNO SVA MJESTA TROŠKA [EUR]:           115.00"), nullptr);
    }
}

// A closing without receipts is no error here: the report is prepared and prints one page with no
// rows and a total of 0.00.
TEST_P(PaymentsByCostCentreTest, ClosingWithoutReceiptsPrintsZero) {
    gui::ScriptedHost host;
    CRptPaymentsOperByCostCentre report("14.12.2026");
    const ReportRun run = Run(report, host);
    ASSERT_TRUE(run.prepared);
    ASSERT_EQ(run.pages.size(), 1U);
    EXPECT_EQ(RowTexts(run.pages[0], "Val.", "UKUPNO SVA"), "");
    EXPECT_NE(run.pages[0].FindText("UKUPNO SVA MJESTA TROŠKA [EUR]:             0.00"), nullptr);
    EXPECT_TRUE(host.Texts().empty());
}

// The TEST_P cases run once for each database engine. SpreadPayments needs no database, so it is a
// plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, PaymentsByCostCentreTest, sql::testing::Engines(),
                         sql::testing::EngineName);

}  // namespace
