/*
 * Checks the charge receipt: the order of its lines, its rounding, and the title and document
 * reference it picks. SetUp fills the request and stores one document with three lines; the tests
 * then change the document number or the invoice in the global request and run the report again.
 */
#include "report/stock/charge_receipt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "report/page/report_state.h"
#include "report/stock/tests/stock_report_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

class ChargeReceiptTest : public stocktest::StockReportTest {
protected:
    void SetUp() override {
        stocktest::StockReportTest::SetUp();
        // The inserts below need the database, which a skipped base SetUp may not have opened.
        if (IsSkipped()) {
            return;
        }
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.dateTo, "05.03.2024");
        StrCopyBounded(r.key1, "DRP240000001");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.param[0], "Dobavljač d.o.o.");  // line 11
        StrCopyBounded(r.param[2], "DOS-7");              // line 13
        StrCopyBounded(r.operatorName, "Ana");
        // Three lines, stored out of their position order; 0.005 rounds per row.
        const struct {
            // The position is stored in prioritet_popusta and is what the printed order must
            // follow. Insertion order is 2, 1, 3, so a report sorted by insertion would fail.
            int position;
            const char* code;
            double qty;
            double price;
        } lines[] = {{2, "B2", 3, 1.005}, {1, "A1", 2, 2.50}, {3, "C3", 1, 0.335}};
        for (const auto& l : lines) {
            ItemRec rec{};
            StrCopyBounded(rec.broj_ulaza, "DRP240000001");
            StrCopyBounded(rec.sifra_mjesta_troska, "MT1");
            StrCopyBounded(rec.sifra_robe, l.code);
            StrCopyBounded(rec.roba, "Roba");
            StrCopyBounded(rec.jedinica_mjere, "kom");
            StrCopyBounded(rec.ean_upc, "385");
            rec.prioritet_popusta = l.position;
            rec.kolicina = l.qty;
            rec.prodajna = l.price;
            ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &rec), 0) << errmsg;
        }
    }
};

TEST_P(ChargeReceiptTest, LinesInOrderAndTheirRoundedTotal) {
    const ReportRun run = Run<CRptPkvReceipt>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const std::vector<std::string> texts = run.pages[0].Texts();
    // Collects the cells between the last column caption, "Iznos", and the total line, so a
    // missing, extra or misplaced cell shows up in one comparison.
    std::string rows;
    bool inRows = false;
    for (const std::string& t : texts) {
        if (t == "Iznos") {
            inRows = true;
        } else if (t.starts_with("ZADUŽENJE MALOPRODAJE")) {
            // 5.00 + 3.02 + 0.34 = 8.36; adding the unrounded amounts would give 8.35. The amount
            // is taken from the unrounded price: B2 prints 1.00 as its price but 3.02 for three,
            // not 3.00.
            EXPECT_EQ(t, "ZADUŽENJE MALOPRODAJE [EUR]:             8.36");
            break;
        } else if (inRows) {
            rows += (rows.empty() ? "" : "|") + t;
        }
    }
    // 3 x 1.005 = 3.015 prints 3.02 (rounded half away), 0.335 prints 0.34: the total is the printed sum.
    EXPECT_EQ(rows,
              "1|A1|Roba|kom|385|2.000|2.50|5.00|2|B2|Roba|kom|385|3.000|1.00|3.02|3|C3|Roba|kom|385|1.000|0.34|0.34");
    EXPECT_NE(run.pages[0].FindText("Potpis:____________________________"), nullptr);
}

// The number prefix picks PKT for DRP and PKV for DRI. An invoice number, trimmed of its blanks,
// takes precedence over the delivery note, which is printed when the invoice is empty.
TEST_P(ChargeReceiptTest, TitleAndInvoiceOrDeliveryNote) {
    const struct {
        const char* number;
        const char* invoice;
        const char* title;
        const char* document;
    } cases[] = {
        {"DRP240000001", "", "PRIMKA ZADUŽENJE PKT Br: DRP240000001", "Dostavnica: DOS-7"},
        {"DRP240000001", "  R-55  ", "PRIMKA ZADUŽENJE PKT Br: DRP240000001", "Račun: R-55"},
        {"DRI240000001", "", "PRIMKA ZADUŽENJE PKV Br: DRI240000001", "Dostavnica: DOS-7"},
    };
    // The DRI document needs at least one line, because a document without lines is refused, as
    // the end of this test shows.
    Exec("INSERT INTO stavke_dokumenata (broj_ulaza, sifra_mjesta_troska, sifra_robe, kolicina, prodajna) "
         "VALUES ('DRI240000001', 'MT1', 'X', 1, 1)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        StrCopyBounded(g_reportRequest.key1, c.number);
        StrCopyBounded(g_reportRequest.param[1], c.invoice);  // line 12
        const ReportRun run = Run<CRptPkvReceipt>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_NE(run.pages.at(0).FindText(c.title), nullptr);
        EXPECT_NE(run.pages.at(0).FindText(c.document), nullptr);
        EXPECT_NE(run.pages.at(0).FindText("Dobavljač: Dobavljač d.o.o."), nullptr);
    }
    // Kept last because it leaves a number without lines in the request.
    StrCopyBounded(g_reportRequest.key1, "DRP249999999");
    const ReportRun none = Run<CRptPkvReceipt>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "Ne postoje stavke dokumenta ??");
}

INSTANTIATE_TEST_SUITE_P(Engines, ChargeReceiptTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
