/*
 * Runs the output invoice reports against a test database and compares the texts of their recorded
 * pages with expected rows and totals. SetUp inserts nine invoices and fills the global
 * g_reportRequest, from which the reports take period, register and customer. A test changes
 * invoices or request fields first and then calls Run, which hands back the pages or the refusal
 * text. RowTexts flattens a page into one string, so a whole table is compared at once. The suite
 * is instantiated over the database engines, and the expected texts have to hold for each of them.
 */
#include "report/books/output_invoice_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// Invoices IRP260000001 to 9 of register 01, invoice i dated 0i.03.2026, 125.00 of which 100.00 net;
// invoices 2, 5 and 8 are customer P2's.
class OutputInvoiceBookTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before anything is inserted.
        if (IsSkipped()) {
            return;
        }
        // The request is global and outlives a test; clearing it keeps a field set by an earlier
        // one, such as register "02" in param[10], from reaching the next.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.dateFrom, "04.03.2026");
        StrCopyBounded(r.dateTo, "06.03.2026");
        // title and param[0] carry the customer's code and name, which the by-customer report
        // prints as "KUPAC: P2 - Kupac Dva".
        StrCopyBounded(r.title, "P2");
        StrCopyBounded(r.param[0], "Kupac Dva");
        StrCopyBounded(r.param[7], "2026");
        StrCopyBounded(r.param[10], "01");
        StrCopyBounded(DefaultCurrency, "EUR");
        for (int i = 1; i <= 9; ++i) {
            DocHeaderRec h{};
            std::snprintf(h.broj_ulaza, sizeof h.broj_ulaza, "IRP26%07d", i);
            std::snprintf(h.datum_promjene, sizeof h.datum_promjene, "%02d.03.2026", i);
            std::snprintf(h.datum_racuna, sizeof h.datum_racuna, "%02d.04.2026", i);
            const bool second = i % 3 == 2;
            StrCopyBounded(h.sifra_partnera, second ? "P2" : "P1");
            StrCopyBounded(h.naziv_partnera, second ? "Kupac Dva" : "Kupac Jedan");
            StrCopyBounded(h.sifra_blagajne, "01");
            // The invoice total is kept as text in this field and vri_popusta holds the net
            // amount, so the VAT column shows 125.00 - 100.00 = 25.00.
            StrCopyBounded(h.maticni_id_podkupca, "125.00");
            h.vri_popusta = 100;
            // 1 marks the invoice as finished; a 0 on an invoice of the period makes the book
            // refuse to print.
            h.promjenjivost = 1;
            ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
        }
    }
    // The report object is destroyed on return, so a test can look only at what the ReportRun
    // holds.
    template <class Report>
    ReportRun Run() {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        return report::testing::RunReport(*report);
    }
};

// The rows (between the band's last caption and the totals) and the totals, "|"-separated.
std::string RowTexts(const print::RecordedPage& page, bool totals) {
    std::string out;
    int state = 0;  // 0 before the band's "UKUPNO", 1 rows, 2 totals
    for (const std::string& text : page.Texts()) {
        // Only the first "UKUPNO" closes the band; with the state in the condition, a later text
        // of the same wording counts as a row text.
        if (text == "UKUPNO" && state == 0) {
            state = 1;
        } else if (text == "UKUPNO:") {
            state = 2;
        } else if (text == "M.P.") {
            // This text follows the totals, so reading stops before the footer could be added to
            // them.
            break;
        } else if (state == (totals ? 2 : 1)) {
            out += (out.empty() ? "" : "|") + text;
        }
    }
    return out;
}

// Invoices 4 to 6 fall in the period. The first column counts the invoices before the period too,
// so the first row printed has number 4, and invoice 5 is number 2 for its customer because
// invoice 2 comes before it.
TEST_P(OutputInvoiceBookTest, RowsOfThePeriod) {
    {
        const ReportRun run = Run<CRptOutputInvoiceBook>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, false),
                  "4|4|04.03.2026|04.04.2026|Kupac Jedan|0.00|100.00|25.00|0.00|125.00|"
                  "5|5|05.03.2026|05.04.2026|Kupac Dva|0.00|100.00|25.00|0.00|125.00|"
                  "6|6|06.03.2026|06.04.2026|Kupac Jedan|0.00|100.00|25.00|0.00|125.00");
        EXPECT_EQ(RowTexts(page, true), "0.00|300.00|75.00|0.00|375.00");
        EXPECT_NE(page.FindText("Knjiga izlaznih računa za period od 04.03.2026  do  06.03.2026"), nullptr);
        EXPECT_NE(page.FindText("MKD (naplatno mjesto):  01"), nullptr);
        EXPECT_NE(page.FindText("Stranica: 1"), nullptr);
    }
    {
        // The customer's invoices are numbered among the customer's own.
        const ReportRun run = Run<CRptOutputInvoicesByCustomer>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        const print::RecordedPage& page = run.pages.at(0);
        EXPECT_EQ(RowTexts(page, false), "2|5|05.03.2026|05.04.2026|Kupac Dva|0.00|100.00|25.00|0.00|125.00");
        EXPECT_NE(page.FindText("Izlazni računi za period od 04.03.2026  do  06.03.2026"), nullptr);
        EXPECT_NE(page.FindText("KUPAC: P2 - Kupac Dva"), nullptr);
    }
    // The deposit and zero-rated columns come off the VAT; an unreadable total counts as 0.00.
    Exec("UPDATE glava_dokumenta SET dec_jedan = 2, vri_priznati_iznis = 3 WHERE broj_ulaza = 'IRP260000004'");
    Exec("UPDATE glava_dokumenta SET maticni_id_podkupca = 'x' WHERE broj_ulaza = 'IRP260000006'");
    const ReportRun run = Run<CRptOutputInvoiceBook>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    // Invoice 4 has VAT 125.00 - 100.00 - 3.00 - 2.00 = 20.00. Invoice 6 has 0.00 in total against
    // 100.00 net, hence VAT of -100.00 and a VAT sum of 20.00 + 25.00 - 100.00 = -55.00.
    EXPECT_EQ(RowTexts(run.pages.at(0), false),
              "4|4|04.03.2026|04.04.2026|Kupac Jedan|3.00|100.00|20.00|2.00|125.00|"
              "5|5|05.03.2026|05.04.2026|Kupac Dva|0.00|100.00|25.00|0.00|125.00|"
              "6|6|06.03.2026|06.04.2026|Kupac Jedan|0.00|100.00|-100.00|0.00|0.00");
    EXPECT_EQ(RowTexts(run.pages.at(0), true), "3.00|300.00|-55.00|2.00|250.00");
}

// The invoices come by date, not by the text of the date, across a month and a year: the period
// ends before 01.03.2026.
TEST_P(OutputInvoiceBookTest, InvoicesComeInDateOrder) {
    for (const char* change : {"28.02.2026", "31.12.2025"}) {
        DocHeaderRec h{};
        // The February invoice is inserted first, has the lower number and also sorts first by the
        // text of its date, so only a comparison of real dates puts invoice 11 in front.
        std::snprintf(h.broj_ulaza, sizeof h.broj_ulaza, "IRP26%07d", change[0] == '2' ? 10 : 11);
        StrCopyBounded(h.datum_promjene, change);
        StrCopyBounded(h.datum_racuna, change);
        StrCopyBounded(h.naziv_partnera, "Kupac Jedan");
        StrCopyBounded(h.sifra_blagajne, "01");
        StrCopyBounded(h.maticni_id_podkupca, "10.00");
        // vri_popusta stays 0, so the net column shows 0.00 and the whole 10.00 appears as VAT.
        h.promjenjivost = 1;
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
    }
    StrCopyBounded(g_reportRequest.dateFrom, "31.12.2025");
    StrCopyBounded(g_reportRequest.dateTo, "28.02.2026");
    const ReportRun run = Run<CRptOutputInvoiceBook>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(RowTexts(run.pages.at(0), false),
              "1|11|31.12.2025|31.12.2025|Kupac Jedan|0.00|0.00|10.00|0.00|10.00|"
              "2|10|28.02.2026|28.02.2026|Kupac Jedan|0.00|0.00|10.00|0.00|10.00");
}

TEST_P(OutputInvoiceBookTest, UnfinishedInvoiceStopsOnlyInsideThePeriod) {
    struct Case {
        const char* invoice;
        const char* refusal;  // "" prints
    };
    // The period runs from invoice 4 to 6: 3 and 7 lie one day outside it and may stay unfinished,
    // while 5 in the middle and 6 on the last day stop the book.
    const Case cases[] = {
        {"IRP260000003", ""},
        {"IRP260000005", "Dokument IRP260000005 nije dovršen"},
        {"IRP260000006", "Dokument IRP260000006 nije dovršen"},
        {"IRP260000007", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice);
        // All invoices are set to finished again first, so each case has exactly one unfinished
        // invoice.
        Exec("UPDATE glava_dokumenta SET promjenjivost = 1");
        Exec(std::string("UPDATE glava_dokumenta SET promjenjivost = 0 WHERE broj_ulaza = '") + c.invoice + "'");
        // The result and the refusal text must be the same under both codes.
        for (int code : {120, 1202}) {
            auto report = std::make_unique<CRptOutputInvoiceBook>("14.12.2026", code);
            report->connection = &conn;
            const ReportRun run = report::testing::RunReport(*report);
            EXPECT_EQ(run.prepared, c.refusal[0] == '\0') << code;
            EXPECT_EQ(run.errorText, c.refusal) << code;
        }
    }
    // No invoice belongs to register 02, which brings the refusal of an empty book. The invoice
    // left unfinished by the last case is in register 01 and plays no part.
    StrCopyBounded(g_reportRequest.param[10], "02");
    const ReportRun run = Run<CRptOutputInvoiceBook>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

// Services per cost centre and VAT rate, numbered over the report; a group summing to 0 has no row.
TEST_P(OutputInvoiceBookTest, ServiceRowsPerCostCentreAndRate) {
    using salestest::Line;
    // 125 at 25 % splits into 100.00 and 25.00; two pieces at 25 make 50.00, split into 40.00 and
    // 10.00. The two U2 lines cancel out, B1 is goods (TB) and U4 belongs to invoice 7 after the
    // period, so two rows remain.
    const Line lines[] = {
        {"U1", "Usluga", 1, 125, 0, "NE", "TU", "", "", "IRP260000004", "01", "", "", "", 25.0, "MT1"},
        {"U2", "Usluga", 1, 10, 0, "NE", "TU", "", "", "IRP260000004", "01", "", "", "", 13.0, "MT1"},
        {"U2", "Usluga", -1, 10, 0, "NE", "TU", "", "", "IRP260000004", "01", "", "", "", 13.0, "MT1"},
        {"U3", "Usluga", 2, 25, 0, "NE", "TU", "", "", "IRP260000005", "01", "", "", "", 25.0, "MT2"},
        {"B1", "Roba", 1, 99, 0, "NE", "TB", "", "", "IRP260000005", "01", "", "", "", 25.0, "MT2"},
        {"U4", "Usluga", 1, 99, 0, "NE", "TU", "", "", "IRP260000007", "01", "", "", "", 25.0, "MT2"},
    };
    for (const Line& l : lines) {
        AddLine(l);
    }
    const ReportRun run = Run<CRptOutputInvoiceServices>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_EQ(RowTexts(page, false),
              "1|4|04.03.2026|MT1|Kupac Jedan|100.00|25.00|25.00|125.00|"
              "2|5|05.03.2026|MT2|Kupac Dva|40.00|25.00|10.00|50.00");
    EXPECT_EQ(RowTexts(page, true), "140.00|35.00|175.00");
    EXPECT_NE(page.FindText("Usluga po izlaznim računima za period od 04.03.2026  do  06.03.2026"), nullptr);
    EXPECT_NE(page.FindText("Netto iznos"), nullptr);

    // A period without services prints one page with zero totals.
    StrCopyBounded(g_reportRequest.dateFrom, "08.03.2026");
    // Invoices 8 and 9 lie in this period but have no lines. Unlike the invoice book, which
    // refuses when it finds nothing, this report is still prepared.
    StrCopyBounded(g_reportRequest.dateTo, "09.03.2026");
    const ReportRun empty = Run<CRptOutputInvoiceServices>();
    ASSERT_TRUE(empty.prepared) << empty.errorText;
    ASSERT_EQ(empty.pages.size(), 1U);
    EXPECT_EQ(RowTexts(empty.pages[0], false), "");
    EXPECT_EQ(RowTexts(empty.pages[0], true), "0.00|0.00|0.00");
}

// Runs each TEST_P above once per engine from Engines(), with EngineName naming the instances.
INSTANTIATE_TEST_SUITE_P(Engines, OutputInvoiceBookTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
