/*
 * Checks the retail sales recapitulation, which prints seventeen numbered amounts and then bases
 * and taxes per cost centre and rate. AddSale and AddPurchase both write into stavke_dokumenata,
 * and the report values each goods sale at the latest purchase price of its cost centre up to the
 * day of sale. Run prints the report for the global g_reportRequest, while a scripted host records
 * the questions asked and supplies the answers. Answers and database failures therefore have to be
 * in place before Run. Lines and LinesFrom turn a recorded page back into text lines for
 * comparison.
 */
#include "common/number.h"
#include "report/books/retail_sales_recap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/scripted_host.h"
#include "report/page/report_page.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// One sold line. The price is per piece with VAT, consumption tax and deposit inside it; the
// defaults let a plain line end after the price and count as 25 % VAT.
struct Sale {
    const char* document;
    const char* date;
    const char* costCentre;
    const char* code;
    const char* group;  // "TB" goods, "TU" services
    double qty;
    double price;
    double vat = 25;
    double consumption = 0;
    double depositPerPiece = 0;
};

// One purchase line with prices per piece. purchasePrice is stored as given and not worked out
// from the other two: the fixture has 66 beside 60 and 5.
struct Purchase {
    const char* number;
    const char* date;
    const char* costCentre;
    const char* code;
    double invoicePrice;  // cijena_pr
    double buyerCosts;    // zav_trosak_kupca
    double purchasePrice;  // cijena_dva
};

class RetailSalesRecapTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.dateFrom, "10.03.2026");
        StrCopyBounded(r.dateTo, "20.03.2026");
        // Sales with a document number outside key1 to key2 are left out even when their date lies
        // in the period, as the "no line in the range" case shows.
        StrCopyBounded(r.key1, "ZAK260000001");
        StrCopyBounded(r.key2, "ZAK260000002");
        StrCopyBounded(r.param[2], "01");
        StrCopyBounded(r.operatorName, "Pero");
        StrCopyBounded(DefaultCurrency, "EUR");
    }

    // A failed ASSERT returns from this helper only: the calling test is marked as failed but goes
    // on with the lines it has.
    void AddSale(const Sale& s) {
        ItemRec r{};
        StrCopyBounded(r.broj_ulaza, s.document);
        StrCopyBounded(r.datum_promjene, s.date);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, s.costCentre);
        StrCopyBounded(r.sifra_robe, s.code);
        std::string name = std::string("Artikl ") + s.code;
        StrCopyBounded(r.roba, name);
        StrCopyBounded(r.jedinica_mjere, "kom");
        StrCopyBounded(r.sif_gr, s.group);
        StrCopyBounded(r.ima_normativ, "NE");
        r.kolicina = s.qty;
        r.prodajna = s.price;
        r.posto_poreza = s.vat;
        r.posto_potrosnje = s.consumption;
        if (s.depositPerPiece != 0) {
            // With one piece of packaging per article, the 10 pieces of B1 at 0.50 give the
            // deposit of 5.00.
            r.nak_broj_komada = 1;
            r.nak_jedinicna_cijena = s.depositPerPiece;
        }
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << errmsg;
    }

    void AddPurchase(const Purchase& p) {
        ItemRec r{};
        StrCopyBounded(r.broj_ulaza, p.number);
        StrCopyBounded(r.datum_promjene, p.date);
        StrCopyBounded(r.sifra_mjesta_troska, p.costCentre);
        StrCopyBounded(r.sifra_robe, p.code);
        StrCopyBounded(r.sif_gr, "TB");
        // The quantity bought does not enter the amounts: a purchase line lends its prices, which
        // are multiplied by the quantity sold.
        r.kolicina = 100;
        r.cijena_pr = p.invoicePrice;
        r.zav_trosak_kupca = p.buyerCosts;
        r.cijena_dva = p.purchasePrice;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << errmsg;
    }

    // Goods with purchase lines of several dates, kinds and cost centres, goods without one, goods
    // with a consumption tax and a deposit, and a service, over two documents.
    void AddFixture() {
        const Sale sales[] = {
            {"ZAK260000001", "10.03.2026", "MT1", "A1", "TB", 2, 125},
            {"ZAK260000001", "10.03.2026", "MT1", "B1", "TB", 10, 12, 25, 3, 0.5},
            {"ZAK260000001", "10.03.2026", "MT1", "C1", "TB", 1, 10},
            {"ZAK260000001", "10.03.2026", "MT1", "S1", "TU", 3, 50},
            {"ZAK260000002", "20.03.2026", "MT1", "A1", "TB", 1, 125},
            {"ZAK260000002", "20.03.2026", "MT2", "A1", "TB", 1, 125},
        };
        for (const Sale& s : sales) {
            AddSale(s);
        }
        // A1 sold in MT1 on 10.03. takes the prices 60, 5 and 66 of 01.03., on 20.03. those of
        // 15.03., and in MT2 the 61 bought for that cost centre. Of the two B1 lines of one day
        // the one entered later counts. C1 has no purchase line and adds nothing to the purchase
        // values.
        const Purchase purchases[] = {
            {"DRP260000001", "01.02.2026", "MT1", "A1", 50, 0, 50},
            {"DRP260000002", "01.03.2026", "MT1", "A1", 60, 5, 66},
            {"IRP260000003", "09.03.2026", "MT1", "A1", 99, 9, 99},  // not a purchase
            {"DRI260000004", "15.03.2026", "MT1", "A1", 70, 5, 76},  // newest for the second document
            {"DRP260000005", "25.03.2026", "MT1", "A1", 90, 0, 90},  // after both sales
            {"DRP260000006", "01.03.2026", "MT2", "A1", 61, 0, 61},
            {"DRP260000007", "05.03.2026", "MT1", "B1", 5, 0, 5},
            {"DRP260000008", "05.03.2026", "MT1", "B1", 6, 0.5, 6.5},  // same day, entered later
        };
        for (const Purchase& p : purchases) {
            AddPurchase(p);
        }
    }

    // With kept the caller takes over the report and can read its amounts after the run; without
    // it the report is destroyed on return and only the ReportRun remains.
    ReportRun Run(std::unique_ptr<CRptRetailSalesRecap>* kept = nullptr) {
        auto report = std::make_unique<CRptRetailSalesRecap>("14.12.2026");
        report->connection = &conn;
        ReportRun run = report::testing::RunReport(*report);
        if (kept != nullptr) {
            *kept = std::move(report);
        }
        return run;
    }

    // Has to stand before scoped: members are built in this order and destroyed in reverse, so the
    // host exists before scoped takes it and outlives it.
    gui::ScriptedHost host;
    gui::ScopedHost scoped{host};
};

// The page's texts line by line (texts drawn at one y), non-empty ones "|"-separated.
std::vector<std::string> Lines(const print::RecordedPage& page) {
    std::vector<std::string> lines;
    int lastY = -1;
    for (const print::Operation& op : page.ops) {
        if (op.kind != print::OpKind::Text || op.text.empty()) {
            continue;
        }
        // A y that differs from the previous text's starts a new line, so the grouping follows the
        // order of drawing; texts of one height drawn at separate times would give two lines. The
        // check for an empty list ensures that back() has a line to add to.
        if (lines.empty() || op.y1 != lastY) {
            lines.emplace_back();
            lastY = op.y1;
        }
        lines.back() += (lines.back().empty() ? "" : "|") + op.text;
    }
    return lines;
}

// The lines from the one that is first on, up to the page text.
std::vector<std::string> LinesFrom(const print::RecordedPage& page, const std::string& first) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : Lines(page)) {
        if (l.rfind("Stranica:", 0) == 0 || l.rfind("Potpis:", 0) == 0) {
            break;
        }
        in = in || l == first;
        // Once the first line is found, all later ones are taken. If it is not on the page the
        // result is empty, and a comparison with the expected lines fails.
        if (in) {
            out.push_back(l);
        }
    }
    return out;
}

TEST_P(RetailSalesRecapTest, SeventeenAmountsAndTheRecapitulation) {
    AddFixture();
    const ReportRun run = Run();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    EXPECT_TRUE(host.History().empty()) << "an article without a purchase line asks nothing";
    EXPECT_EQ(fake->Count(sql::FakeOp::Open, "last_zadcjenaroba_cursor"), 1) << "one read for all goods rows";

    const print::RecordedPage& page = run.pages[0];
    const std::vector<std::string> expected = {
        "RB.|OPIS IZNOSA:|IZNOS [EUR]",
        "1.|Fakturni iznos:|311.00",
        "2.|Iznos zavisnih troškova kupca:|20.00",
        "3.|Nabavna vrijednost za robu(1+2):|334.00",
        "4.|Iznos RUC-a:|163.84",
        "5.|Iznos osnovice za robu (3+4):|497.84",
        "6.|Iznos poreza na potrošnju:|2.70",
        "7.|Iznos PDV-a za robu:|124.46",
        "8.|Iznos povratne naknade za ambalažu:|5.00",
        "9.|Maloprodajna vrijednost za robu (5+6+7+8):|630.00",
        "10.|Iznos osnovice za uslugu:|120.00",
        "11.|Iznos PDV-a za uslugu:|30.00",
        "12.|Iznos ukupno za uslugu (10+11):|150.00",
        "13.|Iznos ukupno za robu i uslugu (9+12):|780.00",
        "14.|Iznos ukupno osnovice (5+10):|617.84",
        "15.|Iznos PDV-a ukupno (7+11):|154.46",
        "16.|Iznos povratne naknade za ambalažu:|5.00",
        "17.|Maloprodajna vrijednost ukupno (14+15+16):|780.00",
        "REKAPITULACIJA POREZA I OSNOVICA PO STOPAMA",
        "Mt|Stopa[%]|Osnovica[Kn]|PDV[Kn]|Iznos[Kn]",
        "MT1|25.00|428.00|107.00|535.00",
        "MT1|25.00|89.84|22.46|115.00",
        "MT1|PP 3.00|[%]|-->|2.70",
        "MT2|25.00|100.00|25.00|125.00",
        "Povratna naknada ->|5.00",
    };
    // B1 sells for 120.00, of which 5.00 is deposit. The other 115.00 divided by 1.28 gives a base
    // of 89.84, with VAT of 22.46 and consumption tax of 2.70. The tax gives B1 a row apart from
    // the rest of MT1 at 25 %, which comes to 250 + 10 + 150 + 125 = 535.00.
    EXPECT_EQ(LinesFrom(page, expected[0]), expected);

    // Fonts and spacing: the totals lines are bold and followed by a gap; the deposit line puts its
    // text under the rate and its amount under the gross.
    int previousY = 0;
    int advance = 0;
    for (int n = 1; n <= kRecapAmountLines; ++n) {
        const std::string number = NumberText(n) + ".";
        const print::Operation* op = page.FindText(number);
        ASSERT_NE(op, nullptr) << number;
        const bool bold = n == 9 || n == 12 || n == 13 || n == 17;
        // Bold may come from the name of the face or from the flag, so either is accepted.
        EXPECT_EQ(op->font.face == "Arial Bold" || op->font.bold, bold) << number;
        if (n == 2) {
            advance = op->y1 - previousY;
        } else if (n > 2) {
            const int gap = n == 10 || n == 13 || n == 14 ? 20 : 0;
            EXPECT_EQ(op->y1 - previousY, advance + gap) << number;
        }
        previousY = op->y1;
    }
    const print::Operation* deposit = page.FindText("Povratna naknada ->");
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->x1, 750);
    for (const char* text : {"Blagajna (MKD)", "TRGOVINA NA MALO - REKAPITULACIJA PRODAJE: 10.03.2026 - 20.03.2026",
                             "Operater: Pero", "Stranica: 1", "Potpis:____________________________"}) {
        EXPECT_NE(page.FindText(text), nullptr) << text;
    }
}

// The question of a failed purchase-price read is asked once, with the first goods row; Yes gives
// the report up, No prints it without purchase values. Without goods rows nothing is read.
TEST_P(RetailSalesRecapTest, FailedPurchaseReadAsksOnce) {
    AddFixture();
    fake->FailOpen("last_zadcjenaroba_cursor", 5);
    host.QueueYesNo(true);
    ReportRun run = Run();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Error roba nije nađena !");
    ASSERT_EQ(host.History().size(), 1U);
    const gui::ScriptedHost::Shown& shown = host.History()[0];
    EXPECT_EQ(shown.kind, gui::ScriptedHost::Kind::YesNo);
    EXPECT_EQ(shown.icon, gui::Icon::Stop);
    // The question names the first goods line of the fixture, with its article, cost centre and
    // date of sale.
    EXPECT_EQ(shown.text,
              "Error zadnje zaduženje nije nađeno za šifru (A1 - Artikl A1), mjesto troška (MT1), datum prodaje "
              "(10.03.2026)\n DA LI ŽELITE ODUSTATI OD IZVJEŠTAJA ? ");

    // Empties the history, so the count below belongs to the next run alone. The failure is set
    // again for each run that is to meet it.
    host.Clear();
    fake->FailOpen("last_zadcjenaroba_cursor", 5);
    host.QueueYesNo(false);
    std::unique_ptr<CRptRetailSalesRecap> report;
    run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // The fixture has five goods lines, yet after the first No the others are valued without
    // another question.
    EXPECT_EQ(host.History().size(), 1U);
    const double* a = report->amounts;
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0);
    EXPECT_DOUBLE_EQ(a[3], a[4]);
    EXPECT_DOUBLE_EQ(a[12], 780.0);
    EXPECT_NE(run.pages.at(0).FindText("780.00"), nullptr);

    // A question's default is No: unanswered, the report prints.
    host.Clear();
    fake->FailOpen("last_zadcjenaroba_cursor", 5);
    run = Run();
    EXPECT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(host.History().size(), 1U);
    // An answer of 0 is No.
    EXPECT_EQ(host.History()[0].answer, 0);
}

TEST_P(RetailSalesRecapTest, OnlyServicesAndRefusals) {
    struct Case {
        const char* what;
        std::vector<Sale> sales;
        const char* failing;  // cursor whose read fails
        // Start of the expected refusal; empty when the report is to print.
        std::string error;
    };
    // In the first case the date fits but document 9 lies past key2. In the last the purchase
    // cursor is set to fail, and the report still prints without a question because no goods row
    // makes it open that cursor.
    const Case cases[] = {
        {"no line in the range", {{"ZAK260000009", "10.03.2026", "MT1", "S1", "TU", 1, 10}}, "", "Ne postoje stavke dokumenta ??"},
        {"failing sales read", {{"ZAK260000001", "10.03.2026", "MT1", "S1", "TU", 1, 10}}, "rekapst_oddo_cursor",
         "Error reading rekapst_oddo_cursor :\n"},
        {"only services", {{"ZAK260000001", "10.03.2026", "MT1", "S1", "TU", 3, 50},
                           {"ZAK260000002", "20.03.2026", "MT1", "S2", "TU", 1, 10, 0}},
         "last_zadcjenaroba_cursor", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sales left from the previous case would fall in the same range and change the outcome.
        const int32_t deleted = SqlExec("DELETE FROM stavke_dokumenata");  // 100: nothing to delete
        ASSERT_TRUE(deleted == 0 || deleted == 100) << SqlErrorText;
        for (const Sale& s : c.sales) {
            AddSale(s);
        }
        if (c.failing[0] != '\0') {
            fake->FailOpen(c.failing, 5);
        }
        host.Clear();
        std::unique_ptr<CRptRetailSalesRecap> report;
        const ReportRun run = Run(&report);
        EXPECT_TRUE(host.History().empty());
        if (!c.error.empty()) {
            EXPECT_FALSE(run.prepared);
            // Only the start is compared, since the text of a failed read goes on after the line
            // break.
            EXPECT_EQ(run.errorText.rfind(c.error, 0), 0U) << run.errorText;
            EXPECT_TRUE(run.pages.empty());
            continue;
        }
        ASSERT_TRUE(run.prepared) << run.errorText;
        // Services only: no purchase values; the goods lines hold the difference of the bases.
        const double* a = report->amounts;
        EXPECT_EQ(a[0] + a[1] + a[2], 0);
        EXPECT_DOUBLE_EQ(a[9], 130.0);   // 160 less 30 VAT
        EXPECT_DOUBLE_EQ(a[10], 30.0);
        EXPECT_DOUBLE_EQ(a[13], 130.0);  // 120 at 25 % and 10 at 0 %
        EXPECT_DOUBLE_EQ(a[4], 0.0);
        EXPECT_DOUBLE_EQ(a[3], 0.0);
        const std::vector<std::string> recap = LinesFrom(run.pages.at(0), "MT1|25.00|120.00|30.00|150.00");
        // A rate of 0 % has its own row with the whole 10.00 as base, so lines without VAT still
        // appear in the recapitulation.
        EXPECT_EQ(recap, (std::vector<std::string>{"MT1|25.00|120.00|30.00|150.00", "MT1|0.00|10.00|0.00|10.00"}));
    }
}

// A recapitulation longer than the first page goes on over further pages, each with the header
// and its page text; every line is printed once and none reaches the page text.
TEST_P(RetailSalesRecapTest, LongRecapitulationGoesOnToTheNextPage) {
    // This row is the pattern for the copies below; they keep its document and date and so fall in
    // the requested range with it.
    AddSale({"ZAK260000001", "10.03.2026", "M000", "S1", "TU", 1, 10});
    // 59 copies in cost centres M1001 to M1059, every second one with a consumption tax.
    std::string columns;
    std::string copied;
    for (const sql::Field& f : kItemFields) {
        const std::string name = f.name;
        if (name == "id") {
            continue;
        }
        std::string value = "t." + name;
        if (name == "sifra_mjesta_troska") {
            // Numbers from 1001 on all have four digits, so their order as text equals their order
            // as numbers, and M000 sorts before them. The check of the cost centres below relies
            // on this.
            value = "'M' || (1000 + n.i)";
        } else if (name == "posto_potrosnje") {
            // Even values of i from 2 to 58 get the tax, which makes 29 PP lines in addition to
            // the 60 rows.
            value = "CASE WHEN n.i % 2 = 0 THEN 3 ELSE 0 END";
        }
        columns += (columns.empty() ? "" : ", ") + name;
        copied += (copied.empty() ? "" : ", ") + value;
    }
    // n runs from 1 to 59, and the condition on M000 joins each value with the one pattern row,
    // giving 59 new rows in a single statement.
    Exec("INSERT INTO stavke_dokumenata (" + columns + ") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM n WHERE i < 59) SELECT " + copied + " FROM n, stavke_dokumenata t WHERE t.sifra_mjesta_troska = 'M000'");
    std::unique_ptr<CRptRetailSalesRecap> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 3U);
    EXPECT_EQ(run.maxPage, 3);
    // The preview asks for pages in any order: each is drawn as it was.
    for (int p : {2, 1, 3}) {
        // Page 2 is drawn before page 1 here, so what a page shows must not depend on the page
        // drawn just before it.
        print::PrintInfo info;
        info.currentPage = p;
        info.preview = true;
        info.maxPage = p == 3 ? 3 : print::kDefaultMaxPage;
        EXPECT_EQ(print::FormatPage(report::testing::DrawPageAgain(*report, info)),
                  print::FormatPage(run.pages[static_cast<size_t>(p - 1)]))
            << p;
    }
    // Runs on over all pages, so a row lost or repeated at a page break shows up as a wrong cost
    // centre or a wrong final count.
    int printed = 0;
    for (size_t p = 0; p < run.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const print::RecordedPage& page = run.pages[p];
        const bool last = p + 1 == run.pages.size();
        EXPECT_NE(page.FindText("TRGOVINA NA MALO - REKAPITULACIJA PRODAJE: 10.03.2026 - 20.03.2026"), nullptr);
        EXPECT_NE(page.FindText(CReportPage::PageText(static_cast<int>(p) + 1)), nullptr);
        // The signature line belongs to the last page alone, and the numbered amounts start on the
        // first.
        EXPECT_EQ(page.FindText("Potpis:____________________________") != nullptr, last);
        EXPECT_EQ(page.FindText("1.") != nullptr, p == 0);
        const std::vector<std::string> lines = LinesFrom(page, "REKAPITULACIJA POREZA I OSNOVICA PO STOPAMA");
        // Heading, column captions and at least one row: the first two are repeated on each page,
        // so the rows begin at index 2.
        ASSERT_GE(lines.size(), 3U);
        EXPECT_EQ(lines[1], "Mt|Stopa[%]|Osnovica[Kn]|PDV[Kn]|Iznos[Kn]");
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            // Rows of M000, M1001 ... in order; a PP line follows every row with the tax.
            if (l.find("PP") == std::string::npos) {
                // The first row is the pattern itself; after it the row with count 7 must be
                // M1007.
                const std::string centre = printed == 0 ? "M000" : "M" + NumberText(1000 + printed);
                EXPECT_EQ(l.substr(0, l.find('|')), centre);
                ++printed;
            }
        }
        for (const print::Operation* op : page.FindTexts("M")) {
            EXPECT_LT(op->y1, 3200 - 200) << op->text;
        }
    }
    // The pattern row and its 59 copies, each in a cost centre of its own; PP lines are not
    // counted.
    EXPECT_EQ(printed, 60);
}

// Each test above is repeated for every engine in the list, with the fixture set up anew.
INSTANTIATE_TEST_SUITE_P(Engines, RetailSalesRecapTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
