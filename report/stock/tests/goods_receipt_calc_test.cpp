/*
 * Checks the goods receipt calculation: its line table, the VAT recapitulation, the amount to pay,
 * the choice of title, and what happens without a header or without lines. The fixture stores two
 * item lines and one header for the same receipt and fills the global request. The line table and
 * the recapitulation rest on the lines, the amount to pay on the header, so a change to the
 * amounts in SetUp has to be carried through to the expected texts.
 */
#include "report/stock/goods_receipt_calc.h"

#include <gtest/gtest.h>

#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "report/stock/tests/stock_report_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// Receipt DRP240000001 of MT1 with two lines at 25 % VAT, the second with 3 % consumption tax and
// a deposit of 2 x 0.50, and its header's totals.
class GoodsReceiptCalcTest : public stocktest::StockReportTest {
protected:
    void SetUp() override {
        stocktest::StockReportTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.key1, "DRP240000001");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.dateTo, "05.03.2024");
        StrCopyBounded(r.param[0], "Dobavljač");  // line 11
        StrCopyBounded(r.param[1], "R-1");        // line 12
        StrCopyBounded(r.param[2], "D-1");        // line 13
        ItemRec a{};
        // Fill writes the fields common to both lines, and those set afterwards make the line
        // different; all of them must be in place before Insert. Here tara is 2, which makes 12
        // invoiced pieces out of 10 stocked.
        Fill(a, 1, "A1", 10, 12.50);
        a.tara = 2;
        a.cijena_nabave = 5;
        a.rabat_ulaz_izlaz = 10;
        a.zav_trosak_dobavljaca = 0.5;
        a.zav_trosak_kupca = 0.2;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &a), 0) << errmsg;
        ItemRec b{};
        // The retail price contains the deposit of 2 x 0.50 = 1.00. The remaining 12.80 divided by
        // 1.28 (25 % and 3 %) gives the 10.00 net in the row. The line has no purchase price, so
        // its purchase and margin columns must print 0.00 where a percentage would have a zero
        // base.
        Fill(b, 2, "B2", 1, 13.80);
        b.posto_potrosnje = 3;
        b.nak_broj_komada = 2;
        b.nak_jedinicna_cijena = 0.5;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &b), 0) << errmsg;
        DocHeaderRec h{};
        StrCopyBounded(h.broj_ulaza, "DRP240000001");
        StrCopyBounded(h.sifra_mjesta_troska, "MT1");
        StrCopyBounded(h.text_jedan, "priznato");
        // An amount kept as text. It equals the retail value of the two lines, 125.00 + 13.80.
        StrCopyBounded(h.maticni_id_podkupca, "138.80");
        // Several amounts come in near pairs: 54 and 54.01, 13.5 and 13.4, 1 and 1.5. Because they
        // differ, the 69.00 expected as payment shows which one of each pair is used: 54 + 13.4 +
        // 1 + 0.6. Making them equal would hide a mix-up.
        h.vri_popusta = 54;
        h.vri_por_osnove = 54.01;
        h.vri_poreza = 13.5;
        h.vri_potrosnje = 13.4;
        h.vri_priznati_iznis = 1;
        h.vri_bez_poreza = 1.5;
        h.dec_jedan = 0.6;
        h.vri_marze = 38;
        h.vri_ztk = 2;
        h.vri_nabave = 62;
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
    }
    // Expects a zeroed record and leaves the purchase fields alone. The price is the retail price
    // with taxes, and the position matches the number in the first column of the printed row.
    static void Fill(ItemRec& r, int position, const char* code, double qty, double price) {
        StrCopyBounded(r.broj_ulaza, "DRP240000001");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.sifra_robe, code);
        StrCopyBounded(r.roba, "Roba");
        StrCopyBounded(r.jedinica_mjere, "kom");
        r.prioritet_popusta = position;
        r.kolicina = qty;
        r.prodajna = price;
        r.posto_poreza = 25;
    }
};

TEST_P(GoodsReceiptCalcTest, RowsTotalsAndRecapitulation) {
    const ReportRun run = Run<CRptGoodsReceiptCalc>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_NE(page.FindText(" PRIMKA / KALKULACIJA Br: DRP240000001"), nullptr);
    // 12 invoiced, 10 stocked at 5.00 less 10 % plus 0.50: 5.00 net; x 1.2 + 0.20 = 6.20 purchase;
    // 12.50 retail is 10.00 net, 61.29 % over the purchase price.
    EXPECT_EQ(stocktest::TextsBetween(page, "Mpv", "Vrijednost fakturne"),
              "1|A1|Roba|kom|10.000|2.000|5.00|10.00|10.00|5.00|3.33|6.20|61.29|10.00|25.00|0.00|12.50|125.00|"
              "2|B2|Roba|kom|1.000|0.000|0.00|0.00|0.00|0.00|0.00|0.00|0.00|10.00|25.00|1.00|13.80|13.80");
    // One group per line: 125.00 splits into 100.00 and 25.00, and 12.80 into 10.00, 2.50 and the
    // 0.30 of consumption tax. The deposit stays outside the taxed amount and has its own entry of
    // 1.00.
    EXPECT_EQ(stocktest::TextsBetween(page, "Iznos", "Stranica"),
              "25.00|100.00|25.00|125.00|25.00|10.00|2.50|12.80|PP 3.00|[%]|-->|0.30|Povratna naknada ->|||1.00");
    // Paid: the entered base 54.00, the entered input VAT 13.40, 1.00 without VAT and 0.60 deposit.
    EXPECT_NE(page.FindText("(13.40)  -> priznato"), nullptr);
    EXPECT_EQ(stocktest::TextsBetween(page, "-------------------", "ZADUŽENJE"), "P L A T I T I|:|69.00|EUR");
    EXPECT_NE(page.FindText("ZADUŽENJE MALOPRODAJE [EUR]"), nullptr);
    EXPECT_NE(page.FindText("138.80"), nullptr);
    EXPECT_NE(page.FindText("Potpis:____________________________"), nullptr);
}

// The number's prefix chooses between a calculation and an internal document, and the sign of the
// purchase value between a receipt and a return. Zero counts as a receipt. "DP" is shorter than a
// full prefix and has to be handled as internal too.
TEST_P(GoodsReceiptCalcTest, TitlesAndRefusals) {
    const struct {
        const char* number;
        double purchase;
        const char* title;
    } cases[] = {
        {"DRP240000001", 1, " PRIMKA / KALKULACIJA Br: %s"},
        {"DRP240000001", 0, " PRIMKA / KALKULACIJA Br: %s"},
        {"DRP240000001", -0.01, " POVRATNICA / KALKULACIJA Br: %s"},
        {"DRI240000001", 0, " PRIMKA INTERNA Br: %s"},
        {"DRI240000001", -5, " INTERNA PRIJELAZNICA Br: %s"},
        {"DP", -5, " INTERNA PRIJELAZNICA Br: %s"},
    };
    for (const auto& c : cases) {
        // TitleFormat is static, so the table of titles is checked without preparing a report.
        EXPECT_STREQ(CRptGoodsReceiptCalc::TitleFormat(c.number, c.purchase), c.title) << c.number << c.purchase;
    }
    // No header is no error: the totals print as 0.00; no lines refuse the report.
    Exec("DELETE FROM glava_dokumenta");
    ReportRun run = Run<CRptGoodsReceiptCalc>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(stocktest::TextsBetween(run.pages.at(0), "-------------------", "ZADUŽENJE"), "P L A T I T I|:|0.00|EUR");
    // No line has this number. Missing lines stop the report, whereas the missing header above
    // merely emptied the totals.
    StrCopyBounded(g_reportRequest.key1, "DRP240000002");
    run = Run<CRptGoodsReceiptCalc>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsReceiptCalcTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
