// The cards, the usage recapitulation and the stock lists over one fixture, on both engines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/stock_states.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/scripted_host.h"
#include "report/cards/krm_cards.h"
#include "report/cards/stock_lists.h"
#include "report/cards/usage_recap.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// One line of komponente_stavke or stavke_dokumenata of cost centre MT1.
struct Ln {
    const char* code;
    const char* document;
    // The day as a number, year first: 20260105 is 5 January 2026. AddLine derives the text date
    // from it.
    int32_t journal;
    double qty;
    double price;  // cijena_dva
    // Usage lines of components pass 0 here, so a rate printed beside them can only come from an
    // earlier entry.
    double vat = 25;
    // The register; the cards print it in brackets after "Izlaz".
    const char* reg = "01";
    double retail = 0;
    double deposit = 0;  // one package at this price
    const char* plu = "";
    const char* changed = nullptr;  // datum_promjene; default the journal's day
    const char* centre = "MT1";
};

// One price-list row of MT1.
struct PriceRow {
    const char* code;
    const char* name;
    const char* group;
    double stock;
    double retail;
    const char* reg = "01";
    // "DA" marks an article with a recipe, which the product cost list must leave out.
    const char* recipe = "NE";
    double cost = 0;
    double margin = 0;
};

// All texts drawn on the line of the anchor text, "|"-separated; with x, each as text@x.
std::string RowAt(const print::RecordedPage& page, const char* anchor, bool withX = false) {
    // The first match fixes the row: all texts with exactly its y1 are collected in the order they
    // were drawn. A missing anchor gives "<no K1>", so a failed comparison names what was not
    // found.
    const print::Operation* a = page.FindText(anchor);
    if (a == nullptr) {
        return "<no " + std::string(anchor) + ">";
    }
    std::string out;
    for (const print::Operation& op : page.ops) {
        if (op.kind == print::OpKind::Text && op.y1 == a->y1) {
            // An empty text between others shows as "||". Empty texts before the first filled one
            // leave no trace unless the positions are added, since the separator is written only
            // when something stands before it.
            out += out.empty() ? "" : "|";
            out += op.text;
            if (withX) {
                out += StrPrintf("@%d", op.x1);
            }
        }
    }
    return out;
}

// Joins the texts of all pages, for checks that a document number appears on none of them.
std::string AllTexts(const ReportRun& run) {
    std::string out;
    for (const print::RecordedPage& page : run.pages) {
        for (const std::string& t : page.Texts()) {
            out += t + "|";
        }
    }
    return out;
}

class CardsReportTest : public dbtest::DocumentTest {
  protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        // A skip in the base set-up returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) {
            return;
        }
        // From here the reports' message boxes land in host, where a test can count and compare
        // them.
        scoped_ = std::make_unique<gui::ScopedHost>(host);
        Request();
        // Components: K1 and K2 with rows before and inside February, K3 only before it, K1's
        // receipt of December after the stock report's date.
        for (const Ln& l :
             {Ln{"K1", "DKP260000001", 20260105, 10, 1}, Ln{"K1", "ZAK260000001", 20260110, 4, 0, 0, "01"},
              Ln{"K1", "DKP260000002", 20260205, 10, 2, 5}, Ln{"K1", "ZAK260000002", 20260210, 6, 0, 0, "02"},
              Ln{"K1", "DKP260000006", 20261220, 1, 9, 5}, Ln{"K2", "DKP260000003", 20260106, 10, 10},
              Ln{"K2", "DKP260000004", 20260206, 5, 10}, Ln{"K2", "IRP260000001", 20260212, 12, 0, 0},
              Ln{"K3", "DKP260000005", 20260115, 3, 1, 13}}) {
            // K1 stands at 6 pieces at 1.00 when February begins: 10 received, 4 used. K2 stands
            // at 10 at 10.00.
            AddLine("komponente_stavke", l);
        }
        // Goods: article A1 of the cards (an issue before any entry, an offer, a line of the next
        // year), G1 with a purchase before and one after the stock report's date.
        for (const Ln& l : {Ln{"A1", "IRP260000002", 20260102, 1, 0, 25, "01", 12.5},
                            Ln{"A1", "DRP260000001", 20260105, 10, 5, 25, "01", 12.5},
                            Ln{"A1", "ZAK260000003", 20260110, 4, 0, 25, "01", 12.5},
                            Ln{"A1", "PON260000001", 20260112, 100, 0, 25, "01", 12.5},
                            Ln{"A1", "DRP260000002", 20260120, 5, 8, 25, "01", 13, 0.5},
                            Ln{"A1", "DRP270000001", 20270105, 7, 9, 25, "01", 14},
                            Ln{"G1", "DRP260000010", 20260310, 6, 1.2, 25, "01", 2.5, 0, "101"},
                            Ln{"G1", "DRP260000011", 20261220, 6, 7, 25, "01", 9.99, 0, "999"}}) {
            AddLine("stavke_dokumenata", l);
        }
        // Some rows are here to be left out: S1 differs from the trade goods in its group, and P2
        // differs from P1 in having a recipe. P1 is stored for two registers and has to appear
        // twice in the cost list.
        for (const PriceRow& p :
             {PriceRow{"G1", "Cedevita", "TB", 10, 2}, PriceRow{"G2", "Coca cola", "TB", 4, 3},
              PriceRow{"S1", "Usluga", "TU", 5, 1}, PriceRow{"P1", "Pizza", "P1", 0, 10, "01", "NE", 4, 20},
              PriceRow{"P1", "Pizza", "P1", 0, 10, "02", "NE", 4, 20},
              PriceRow{"P2", "Recept", "P1", 0, 10, "01", "DA", 4, 20}}) {
            AddPrice(p);
        }
        // Recipe version 1: K1 in two recipes with the same state, K2, and K4 without a receipt.
        AddRecipe("P1", "K1", "Brasno", 5);
        // K1's state of 5 is repeated in each recipe line; the list has to show it once as 5.000,
        // not added up to 10.
        AddRecipe("P3", "K1", "Brasno", 5);
        AddRecipe("P1", "K2", "Secer", 2);
        AddRecipe("P1", "K4", "Kvasac", 1);
    }
    void TearDown() override {
        // The scripted host is taken out of use before the base class clears up; after a skipped
        // set-up the pointer is empty and this does nothing.
        scoped_.reset();
        dbtest::DocumentTest::TearDown();
    }

    // Clears the whole global request first, so that no line set by an earlier test remains, then
    // fills what the reports share. A test may call Line afterwards for its own lines.
    static void Request() {
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.operatorName, "Pero");
        StrCopyBounded(r.dateTo, "14.12.2026");
        StrCopyBounded(DefaultCurrency, "EUR");
    }
    static void Line(int number, const char* text) {
        StrCopyBounded(g_reportRequest.param[number - 11], text);
    }

    void AddLine(const char* table, const Ln& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        // The name follows from the first letter of the code: K codes are components, all others
        // goods.
        dbaccess::CopyKey(r.roba, l.code[0] == 'K' ? "Komponenta" : "Sok");
        dbaccess::CopyKey(r.jedinica_mjere, "kg");
        dbaccess::CopyKey(r.broj_ulaza, l.document);
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.centre);
        dbaccess::CopyKey(r.sifra_blagajne, l.reg);
        dbaccess::CopyKey(r.sif_gr, "TB");
        dbaccess::CopyKey(r.plu, l.plu);
        char day[16];
        // Takes the number apart from the right: 20260105 gives 05, then 01, then 2026, printed as
        // "05.01.2026".
        std::snprintf(day, sizeof day, "%02d.%02d.%04d", l.journal % 100, l.journal / 100 % 100,
                      l.journal / 10000);
        dbaccess::CopyKey(r.datum_promjene, l.changed != nullptr ? l.changed : day);
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.cijena_dva = l.price;
        r.prodajna = l.retail;
        r.posto_poreza = l.vat;
        // A deposit is stored as one package at that price, so packages times package price gives
        // the deposit itself.
        if (l.deposit != 0) {
            r.nak_broj_komada = 1;
            r.nak_jedinicna_cijena = l.deposit;
        }
        // A fatal assertion in a helper leaves only the helper: the test is marked as failed but
        // goes on with its next statement.
        ASSERT_GT(Insert(table, kItemFields, &r), 0) << l.document << ": " << errmsg;
    }
    // Several fields carry another meaning than their names say: ulazna_kolicina is the stock,
    // tecaj_valute_dva the purchase cost and opis_popusta the note printed in the product cost
    // list.
    void AddPrice(const PriceRow& p) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, p.code);
        dbaccess::CopyKey(r.roba, p.name);
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        dbaccess::CopyKey(r.sif_gr, p.group);
        dbaccess::CopyKey(r.ima_normativ, p.recipe);
        dbaccess::CopyKey(r.sifra_mjesta_troska, "MT1");
        dbaccess::CopyKey(r.sifra_blagajne, p.reg);
        dbaccess::CopyKey(r.opis_popusta, "ok");
        dbaccess::CopyKey(r.knjizio_arhiva, "01.12.2026");
        r.ulazna_kolicina = p.stock;
        r.prodajna = p.retail;
        r.tecaj_valute_dva = p.cost;
        r.marza = p.margin;
        r.posto_poreza = 25;
        r.aktivna = 1;
        ASSERT_GT(Insert("cjenici", kItemFields, &r), 0) << p.code << ": " << errmsg;
    }
    void AddRecipe(const char* article, const char* component, const char* name, double state) {
        RecipeLineRec r{};
        r.arhivski_broj = 1;
        dbaccess::CopyKey(r.sifra_mjesta_troska, "MT1");
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, name);
        dbaccess::CopyKey(r.jedinica_mjere_komponente, "kg");
        // A share that fits none of the expected prices: the report has to replace it with the
        // receipt price, and a row still printed at 0.10 would show that it did not.
        r.udio_komponente = 0.1;
        r.number_1 = state;
        r.aktivan = 1;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << component << ": " << errmsg;
    }

    // Runs one report on the test's connection with an empty message log, so host.Texts()
    // afterwards holds the messages of this run only. With keep, the report itself is handed over
    // after the run, for tests that read its rows or totals.
    template <class Report>
    ReportRun Run(std::unique_ptr<Report>* keep = nullptr) {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        host.Clear();
        ReportRun run = report::testing::RunReport(*report);
        if (keep != nullptr) {
            *keep = std::move(report);
        }
        return run;
    }

    gui::ScriptedHost host;

  private:
    // Declared after host and therefore destroyed before it, so the installed host never outlives
    // the object it refers to.
    std::unique_ptr<gui::ScopedHost> scoped_;
};

// ---- 450 ------------------------------------------------------------------------------------

TEST_P(CardsReportTest, ComponentCardPrintsThePeriodOnAStockBuiltBeforeIt) {
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.key1, "K1");
    StrCopyBounded(r.title, "Brasno");
    StrCopyBounded(r.dateFrom, "01.02.2026");
    StrCopyBounded(r.dateTo, "28.02.2026");
    Line(12, "20260201");
    Line(13, "20260101");
    Line(14, "20260228");
    const ReportRun run = Run<cards::CRptKrmCardComponent>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_NE(page.FindText("KRM KARTICA ZA ŠIFRU: K1 - Brasno"), nullptr);
    EXPECT_NE(page.FindText("Datum početka: 01.02.2026    Datum završetka: 28.02.2026"), nullptr);
    // 6 at 1.00 from January; 10 at 2.00 make 16 at 1.625; 6 used at that average.
    EXPECT_EQ(RowAt(page, "DKP260000002"),
              "1|05.02.2026|Ulaz|DKP260000002|kg|5.00|10.000|2.000|||16.000|1.63|26.00");
    // The usage line was stored with rate 0, so the printed 5.00 is that of the February receipt.
    // The value comes from the unrounded average: 10 x 1.625 = 16.25, whereas 10 x 1.63 would give
    // 16.30.
    EXPECT_EQ(RowAt(page, "ZAK260000002"),
              "2|10.02.2026|Izlaz (02)|ZAK260000002|kg|5.00|||6.000|1.63|10.000|1.63|16.25");
    // The January receipt counts in the stock but lies before the printed period.
    EXPECT_EQ(page.FindText("DKP260000001"), nullptr);
    // Entries and usage are those of the period alone, while the stock includes the opening 6: 6 +
    // 10 - 6 = 10.
    EXPECT_EQ(RowAt(page, "Operater: Pero"),
              "Operater: Pero|Ulaz: 10.000|Izlaz: 6.000|Zaliha: 10.000|16.25 EUR");
    // The last footer's operator line stands in Arial 8 pt, as the card asks.
    ASSERT_NE(page.FindText("Operater: Pero"), nullptr);
    EXPECT_EQ(page.FindText("Operater: Pero")->font.sizeTenths, 80);

    // Rows only before the printed period: nothing to print.
    Line(12, "20260301");
    Line(14, "20260331");
    const ReportRun none = Run<cards::CRptKrmCardComponent>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "Ne postoje stavke dokumenta ??");
}

// ---- 370 and 360 ----------------------------------------------------------------------------

TEST_P(CardsReportTest, GoodsCardListsTheFirstYearWithoutOffers) {
    // The period reaches into 2027 on purpose: the purchase of January 2027 lies inside it and
    // must still be missing from the card.
    StrCopyBounded(g_reportRequest.dateFrom, "01.01.2026");
    StrCopyBounded(g_reportRequest.dateTo, "31.01.2027");
    Line(12, "A1");
    Line(13, "Sok");
    std::unique_ptr<cards::CRptKrmCardGoods> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("KRM KARTICA ZA ŠIFRU: A1 - Sok"), nullptr);
    // A usage before any purchase: price and rate 0.00, the stock negative.
    EXPECT_EQ(RowAt(page, "IRP260000002"),
              "1|02.01.2026|Izlaz (01)|IRP260000002||0.00|||1.000|0.00|-1.000|0.00|0.00");
    // The negative stock does not distort the average: after -1 + 10 = 9 pieces the price is the
    // purchase's own 5.00, and 9 x 5.00 = 45.00.
    EXPECT_EQ(RowAt(page, "DRP260000001"),
              "2|05.01.2026|Ulaz|DRP260000001||25.00|10.000|5.000|||9.000|5.00|45.00");
    // Row number 4, not 5, because the offer between them takes no number. 5 pieces at 5.00 and 5
    // at 8.00 make 10 at 6.50.
    EXPECT_EQ(RowAt(page, "DRP260000002"),
              "4|20.01.2026|Ulaz|DRP260000002||25.00|5.000|8.000|||10.000|6.50|65.00");
    const std::string texts = AllTexts(run);
    EXPECT_EQ(texts.find("PON260000001"), std::string::npos);
    EXPECT_EQ(texts.find("DRP270000001"), std::string::npos);
    // Entries 10 + 5 and usage 1 + 4; the 100 pieces of the offer are in neither sum.
    EXPECT_EQ(RowAt(page, "Operater: Pero"),
              "Operater: Pero|Ulaz: 15.000|Izlaz: 5.000|Zaliha: 10.000|65.00 EUR");
    // With no rows before the period, the closing stock is just the difference of the two period
    // sums.
    EXPECT_DOUBLE_EQ(report->stock, report->periodEntries - report->periodUsage);
}

// Uses the same lines as the goods card, but values them at retail prices instead of the moving
// average. The net price is the retail price without its 25 % tax: 12.50 / 1.25 = 10.00.
TEST_P(CardsReportTest, MaterialCardPutsIssuesAndEntriesInTheirColumns) {
    StrCopyBounded(g_reportRequest.dateFrom, "01.01.2026");
    StrCopyBounded(g_reportRequest.dateTo, "31.01.2027");
    Line(12, "A1");
    Line(13, "Sok");
    Line(14, "sokovi");
    const ReportRun run = Run<cards::CRptMaterialCard>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("ŠIFRA: A1 - Sok  /  GRUPIRANJE: sokovi"), nullptr);
    EXPECT_NE(page.FindText("MATERIJALNA KARTICA ZA PERIOD: 01.01.2026 - 31.01.2027"), nullptr);
    // The issue's quantity under "Izlaz" (1195), its value under "Potražuje" (2095); no entry
    // price yet, so the stock is worth 0.00.
    EXPECT_EQ(RowAt(page, "IRP260000002", true),
              "01@305|20260102@475|IRP260000002@645|@1015|1.000@1195|-1.000@1375|10.00@1555|12.50@1735|@1915|"
              "12.50@2095|0.00@2295");
    // The stock is valued at the retail price of the last entry: 5 x 12.50 = 62.50, and the issue
    // itself is 4 x 12.50 = 50.00.
    EXPECT_EQ(RowAt(page, "ZAK260000003"), "01|20260110|ZAK260000003||4.000|5.000|10.00|12.50||50.00|62.50");
    EXPECT_EQ(RowAt(page, "DRP260000001"),
              "Ulaz|20260105|DRP260000001|10.000||9.000|10.00|12.50|125.00||112.50");
    // The deposit is out of the net price and marks the retail price.
    EXPECT_EQ(RowAt(page, "DRP260000002"),
              "Ulaz|20260120|DRP260000002|5.000||10.000|10.00|13.00*|65.00||130.00");
    // The offer must not appear on this card either.
    EXPECT_EQ(AllTexts(run).find("PON260000001"), std::string::npos);
    // The footer holds only the two quantity sums, placed under the entry and issue columns; the
    // positions are part of the check.
    EXPECT_EQ(RowAt(page, "Operater: Pero", true), "Operater: Pero@300|15.00@1015|5.00@1195");

    // An article without any line: the card is refused and its text comes back in errorText, not
    // in a message box of its own as with the stock lists.
    Line(12, "A9");
    const ReportRun none = Run<cards::CRptMaterialCard>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "Ne postojeći podaci ??");
}

TEST_P(CardsReportTest, CardTotalsOfWideAmountsStandApart) {
    // A purchase and an issue at the widest quantities and prices: totals of 14 and more digits.
    AddLine("stavke_dokumenata", Ln{"W1", "DRP260000020", 20260105, 9999999.999, 99999999.99, 25, "01", 99999999.99});
    AddLine("stavke_dokumenata", Ln{"W1", "IRP260000020", 20260106, 999999.999, 0, 25, "01", 99999999.99});
    StrCopyBounded(g_reportRequest.dateFrom, "01.01.2026");
    StrCopyBounded(g_reportRequest.dateTo, "31.01.2026");
    Line(12, "W1");
    Line(13, "Sok");
    // Shared by both cards. It needs the report as well as the run, because the page width belongs
    // to the report; that is why both runs keep theirs.
    const auto check = [](const ReportRun& run, const CReportBase& report) {
        ASSERT_TRUE(run.prepared) << run.errorText;
        for (const print::RecordedPage& page : run.pages) {
            EXPECT_THAT(report::testing::CollidingTexts(page, report.pageWidth), testing::IsEmpty());
        }
    };
    std::unique_ptr<cards::CRptKrmCardGoods> goods;
    const ReportRun goodsRun = Run(&goods);
    check(goodsRun, *goods);
    std::unique_ptr<cards::CRptMaterialCard> material;
    const ReportRun materialRun = Run(&material);
    check(materialRun, *material);
}

// ---- 451 ------------------------------------------------------------------------------------

TEST_P(CardsReportTest, UsageRecapGroupsByRateAsMetAndValuesTheUsage) {
    StrCopyBounded(g_reportRequest.dateFrom, "01.02.2026");
    StrCopyBounded(g_reportRequest.dateTo, "28.02.2026");
    Line(12, "20260201");
    Line(13, "20260101");
    Line(14, "20260228");
    std::unique_ptr<cards::CRptComponentUsageRecap> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // Copies of the list's records in list order, so that the totals can be addressed by position
    // below.
    std::vector<cards::RecapLine> lines;
    for (auto* l = ListFirstAs<cards::RecapLine>(report->rows[0]); l != nullptr; l = ListNextAs(l)) {
        lines.push_back(*l);
    }
    // K1 last entered at 5 %, K2 at 25 %; K3, all before the period and last, is left out.
    std::string shape;
    for (const cards::RecapLine& l : lines) {
        // Writes each line as code/kind/rate. Total lines have no code and so begin with the
        // slash.
        shape += std::string(l.code) + "/" + NumberText(static_cast<int>(l.kind)) + "/" +
                 NumberText(static_cast<int>(l.vat)) + " ";
    }
    // Kind -5 is a component, -6 the sum of a group and -7 the sum of all. The first -6 closes a
    // group at rate 0 that holds no component. The 25 % group comes before the 5 % one, so the
    // rates are not sorted.
    EXPECT_EQ(shape, "/-6/0 K2/-5/25 /-6/25 K1/-5/5 /-6/5 /-7/0 ");
    ASSERT_EQ(lines.size(), 6U);
    // The sum of the empty leading group has to be zero in its value columns.
    EXPECT_EQ(lines[0].openingValue + lines[0].periodEntryValue + lines[0].usageValue + lines[0].closingValue,
              0);
    // Opening 100.00, entries 50.00, closing 30.00 and a usage of 12: 120.00 at 10.00.
    const cards::RecapLine& k2 = lines[1];
    EXPECT_DOUBLE_EQ(k2.openingStock, 10);
    EXPECT_DOUBLE_EQ(k2.openingValue, 100);
    EXPECT_DOUBLE_EQ(k2.periodEntries, 5);
    EXPECT_DOUBLE_EQ(k2.periodEntryValue, 50);
    EXPECT_DOUBLE_EQ(k2.entriesSinceStart, 15);
    EXPECT_DOUBLE_EQ(k2.usage, 12);
    EXPECT_DOUBLE_EQ(k2.usageValue, 120);
    EXPECT_DOUBLE_EQ(k2.usageAverage, 10);
    EXPECT_DOUBLE_EQ(k2.closingStock, 3);
    EXPECT_DOUBLE_EQ(k2.closingValue, 30);
    // Opening 6 x 1.00. The usage is 6 x 1.625 = 9.75 although the average is kept as 1.63, so
    // values are computed before the average is rounded; the closing 10 x 1.625 = 16.25 shows the
    // same.
    const cards::RecapLine& k1 = lines[3];
    EXPECT_DOUBLE_EQ(k1.openingValue, 6);
    EXPECT_DOUBLE_EQ(k1.usageValue, 9.75);
    EXPECT_DOUBLE_EQ(k1.usageAverage, 1.63);
    EXPECT_DOUBLE_EQ(k1.lastAverage, 1.63);
    EXPECT_DOUBLE_EQ(k1.closingValue, 16.25);
    // The grand total adds K2 and K1: 100 + 6, 50 + 20, 120 + 9.75 and 30 + 16.25. It also
    // balances by itself: 106 + 70 - 129.75 = 46.25.
    const cards::RecapLine& total = lines[5];
    EXPECT_DOUBLE_EQ(total.openingValue, 106);
    EXPECT_DOUBLE_EQ(total.periodEntryValue, 70);
    EXPECT_DOUBLE_EQ(total.usageValue, 129.75);
    EXPECT_DOUBLE_EQ(total.closingValue, 46.25);

    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_NE(page.FindText("REKAPITULACIJA UTROŠKA I STANJA KOMPONETI OD 01.02.2026 - 28.02.2026"), nullptr);
    EXPECT_EQ(
        RowAt(page, "K2"),
        "K2|Komponenta|kg|25.00|10.000|100.00|5.000|50.00|15.000|12.000|10.00|120.00|10.00|3.000|30.00");
    // Only the four value columns carry sums in the total line; the rate, quantity and average
    // columns print as zero.
    EXPECT_EQ(
        RowAt(page, "SUMA UKUPNO", true),
        "@305|SUMA UKUPNO@450|[EUR]@920|0.00@1100|0.000@1300|106.00@1490|0.000@1680|70.00@1870|0.000@2060|"
        "0.000@2250|0.00@2440|129.75@2630|0.00@2820|0.000@3010|46.25@3195");
    // One printed line for each -6 record, the empty leading group included.
    EXPECT_EQ(page.FindTexts("SUMA GRUPE").size(), 3U);
}

// ---- 250 ------------------------------------------------------------------------------------

// The printed values of the rows read back from the page: the texts at the value column.
double PrintedValues(const print::RecordedPage& page, int valueX, int firstRowY) {
    double sum = 0;
    for (const print::Operation& op : page.ops) {
        // Rows are recognised by position alone: the exact x of the value column, from the first
        // row downwards. The limit on y keeps the column heading, which stands higher, out of the
        // sum.
        if (op.kind == print::OpKind::Text && op.x1 == valueX && op.y1 >= firstRowY && !op.text.empty()) {
            sum += LeadingDecimal(op.text.c_str());
        }
    }
    return sum;
}

TEST_P(CardsReportTest, ComponentStockValuesTheStatesAtTheNewestReceipt) {
    // A condition of blanks only is trimmed to nothing, so the full list is read and no condition
    // line is printed.
    Line(12, "   ");
    Line(13, "0");
    Line(14, "1");
    Line(18, "2026");
    std::unique_ptr<cards::CRptComponentStock> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("STANJE KOMPONENTI ZA DATUM: 14.12.2026"), nullptr);
    EXPECT_TRUE(page.FindTexts("UVIJET ISPISA").empty());
    // December's receipt of K1 lies after the date; K4 has none.
    EXPECT_EQ(RowAt(page, "K1"), "MT1|K1|Brasno|kg|DKP260000002|5.000|2.00|10.00");
    EXPECT_EQ(RowAt(page, "K2"), "MT1|K2|Secer|kg|DKP260000004|2.000|10.00|20.00");
    EXPECT_EQ(RowAt(page, "K4"), "MT1|K4|Kvasac|kg||1.000|0.00|0.00");
    EXPECT_EQ(RowAt(page, "Operater: Pero"),
              "Operater: Pero|NABAVNA VRIJEDNOST BEZ PDV-om (EUR):          30.00");
    // The total must match what a reader gets by adding up the printed column, which holds only if
    // rows and total are rounded alike.
    EXPECT_DOUBLE_EQ(PrintedValues(page, 2295, page.FindText("K1")->y1), report->valueTotal);
    EXPECT_TRUE(host.Texts().empty());

    struct Case {
        const char* condition;
        const char* mode;
        const char* codes;
    } cases[] = {
        {"Se", "0", "K2"},        // name prefix
        {"K4", "1", "K4"},        // code prefix
        {"%ol", "0", ""},         // the pattern signs keep their meaning: no name contains "ol"
        {"%as", "0", "K1 K4"},    // Brasno, Kvasac
        {"K_", "7", "K1 K2 K4"},  // any mode but 0 is the code
        {"O'B", "0", ""},         // a quote is only a character of the value
    };
    // Runs one condition and compares the listed codes. An empty list must be refused with an
    // empty errorText and exactly one message; otherwise the condition line must show the
    // condition as typed.
    const auto expectListed = [&](const Case& c) {
        SCOPED_TRACE(c.condition);
        Line(12, c.condition);
        Line(13, c.mode);
        std::unique_ptr<cards::CRptComponentStock> listed;
        const ReportRun one = Run(&listed);
        std::string codes;
        for (auto* r = ListFirstAs<RecipeLineRec>(listed->rows[0]); r != nullptr; r = ListNextAs(r)) {
            codes += std::string(codes.empty() ? "" : " ") + r->sifra_komponente;
        }
        EXPECT_EQ(codes, c.codes);
        // Reading codes[0] is allowed on an empty string, where it gives the terminating null; the
        // line therefore says that the report is prepared exactly when something was listed.
        EXPECT_EQ(one.prepared, codes[0] != '\0');
        if (one.prepared) {
            EXPECT_NE(one.pages.at(0).FindText(std::string("UVIJET ISPISA: ") + c.condition), nullptr);
        } else {
            EXPECT_EQ(one.errorText, "");
            EXPECT_EQ(host.Texts(), std::vector<std::string>{"Ne postojeći podaci ??"});
        }
    };
    for (const Case& c : cases) {
        expectListed(c);
    }
    // A name holding the quote is found by it, and the condition line prints it.
    AddRecipe("P1", "K5", "O'Brien", 1);
    // The small b in "%'b" has to find the capital one in O'Brien, so the name is compared without
    // regard to case. "K5'" is a code that does not exist, and the quote must not end the value
    // early.
    for (const Case& c : {Case{"O'B", "0", "K5"}, Case{"%'b", "0", "K5"}, Case{"K5'", "1", ""}}) {
        expectListed(c);
    }
}

TEST_P(CardsReportTest, FailingReceiptReadingIsShownOnceAndLeavesThePricesAtZero) {
    Line(12, "");
    Line(14, "1");
    Line(18, "2026");
    // Only the reading of the receipts fails here; the component list itself is read before it and
    // stays usable.
    fake->FailOpen("lst_komp_cursor", 10);
    std::unique_ptr<cards::CRptComponentStock> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // One message for the whole list, not one for each component left without a price.
    ASSERT_EQ(host.Texts().size(), 1U);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix; what
    // follows the colon may differ between the engines.
    EXPECT_EQ(host.Texts()[0].rfind("Error reading lst_komp_cursor :", 0), 0U) << host.Texts()[0];
    EXPECT_EQ(RowAt(run.pages.at(0), "K1"), "MT1|K1|Brasno|kg||5.000|0.00|0.00");
    EXPECT_EQ(report->valueTotal, 0);

    // The list itself fails: its text in a box of its own, nothing for the view to show.
    fake->FailOpen("stanorm_komp_cursor", 10);
    const ReportRun failed = Run<cards::CRptComponentStock>();
    EXPECT_FALSE(failed.prepared);
    EXPECT_EQ(failed.errorText, "");
    // Run cleared the log, so the single text belongs to the second run alone.
    ASSERT_EQ(host.Texts().size(), 1U);
    EXPECT_EQ(host.Texts()[0].rfind("Error reading stanorm_komp_cursor :", 0), 0U);
}

// ---- 350 and 3501 ---------------------------------------------------------------------------

TEST_P(CardsReportTest, TradeGoodsStockTakesTheNewestPurchaseUpToTheDate) {
    Line(12, "");
    Line(13, "0");
    std::unique_ptr<cards::CRptTradeGoodsStock> report;
    ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("STANJE TRGOVAČKE ROBE ZA DATUM: 14.12.2026"), nullptr);
    // The price is 2.50 from the March purchase, not the 2.00 of the price list and not the 9.99
    // of 20 December, which is after the report's date.
    EXPECT_EQ(RowAt(page, "G1"), "MT1|G1|Cedevita|kom|DRP260000010|10.000|2.50|25.00");
    // G2 was never purchased: the document column is empty and the price list's own 3.00 is used.
    EXPECT_EQ(RowAt(page, "G2"), "MT1|G2|Coca cola|kom||4.000|3.00|12.00");
    EXPECT_EQ(page.FindText("S1"), nullptr);
    EXPECT_EQ(RowAt(page, "Operater: Pero"),
              "Operater: Pero|PRODAJNA VRIJEDNOST SA PDV-om (EUR):          37.00");
    EXPECT_DOUBLE_EQ(PrintedValues(page, 2295, page.FindText("G1")->y1), report->valueTotal);

    std::unique_ptr<cards::CRptTradeGoodsStockPlu> plu;
    run = Run(&plu);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // The same rows in the other layout: the PLU and the purchase price 1.20 take the place of the
    // cost centre and the document number.
    EXPECT_EQ(RowAt(run.pages.at(0), "G1"), "G1|101|Cedevita|kom|1.20|10.000|2.50|25.00");
    EXPECT_EQ(RowAt(run.pages.at(0), "G2"), "G2|Ulaz ?|Coca cola|kom|0.00|4.000|3.00|12.00");
    EXPECT_DOUBLE_EQ(PrintedValues(run.pages.at(0), 2295, run.pages.at(0).FindText("G1")->y1),
                     plu->valueTotal);
    EXPECT_TRUE(host.Texts().empty());

    struct Case {
        const char* condition;
        const char* mode;
        // The first case has line ends behind the name, which have to be cut before the search;
        // the last is typed in small letters and must still find Cedevita.
        const char* first;
    } cases[] = {{"Coca  \r\n", "0", "G2"}, {"G1", "1", "G1"}, {"ced", "0", "G1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Line(12, c.condition);
        Line(13, c.mode);
        std::unique_ptr<cards::CRptTradeGoodsStock> one;
        run = Run(&one);
        ASSERT_TRUE(run.prepared);
        EXPECT_EQ(ListCount(one->rows[0]), 1U);
        EXPECT_STREQ(ListFirstAs<ReportItemRec>(one->rows[0])->sifra_robe, c.first);
        EXPECT_EQ(run.pages.at(0).FindTexts("UVIJET ISPISA: ").size(), 1U);
    }
}

// Received as 2 x 1.500 kg and sold as 30 x 0.100 kg: the computed stock is 0 on both engines, so the
// list leaves the article out (a sum of doubles stored -1.78e-15 and printed "-0.000 18.90 0.00").
TEST_P(CardsReportTest, TradeGoodsStockLeavesOutAnArticleWhoseLinesCancel) {
    Line(12, "");
    Line(13, "0");
    AddLine("stavke_dokumenata", Ln{"W1", "DRP260000020", 20260301, 1.5, 10, 25, "01", 18.9});
    AddLine("stavke_dokumenata", Ln{"W1", "DRP260000021", 20260302, 1.5, 10, 25, "01", 18.9});
    AddLine("stavke_dokumenata", Ln{"W1", "ZAK260000020", 20260303, 0.1, 0, 25, "01", 18.9});
    // Repeats the sale just inserted, found by the highest id, 29 times; with the original that
    // makes 30 x 0.1 = 3.0, equal to the 2 x 1.5 received.
    Repeat("stavke_dokumenata", kItemFields, Count("SELECT MAX(id) FROM stavke_dokumenata"), 29);
    AddPrice({"W1", "Vaga", "TB", 0, 18.9});
    ASSERT_EQ(QDbGetTrgRobaMt(&conn, list, "MT1", 1, errmsg), 1) << errmsg;
    for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
        r->ulazna_kolicina = 0;  // computed anew, as the stock dialog does
    }
    // Works the stock out again from the year's lines up to 14 December; the next call stores it
    // in the price list, which the report then reads.
    ASSERT_EQ(QDbGetRobaPrometList(&conn, list, 2026, "MT1", 20260101, 20261214, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbSaveStanjeRobeList(&conn, list, "MT1", errmsg), 1) << errmsg;
    // The stored value is compared with 0 exactly, so even a tiny remainder of the sums would fail
    // here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'W1' AND ulazna_kolicina = 0"), 1);

    const ReportRun run = Run<cards::CRptTradeGoodsStock>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_EQ(page.FindText("W1"), nullptr) << AllTexts(run);
    // G1 shows that the stocks were recomputed: 6 from the March purchase instead of the fixture's
    // 10, with the December purchase outside the period.
    EXPECT_EQ(RowAt(page, "G1"), "MT1|G1|Cedevita|kom|DRP260000010|6.000|2.50|15.00");
}

// Each list form prints every row at the newest purchase of its code up to the day, found on SQLite
// through the purchase index.
TEST_P(CardsReportTest, TradeGoodsStockFormsTakeEachRowsNewestPurchase) {
    // Purchases: retail price, cijena_dva, PLU; all rows listed at 4.00 with a stock of 2.
    for (const Ln& l : {
             // Each code tests one rule: the day itself still counts and the next does not,
             // another cost centre's purchase and a newer sale are ignored, the later entered of
             // two purchases on one day wins, and the document prefix may be in small letters.
             Ln{"H2", "DRP260000021", 20261215, 1, 1, 25, "01", 6, 0, "21"},  // the day after only
             Ln{"H3", "DRP260000031", 20261214, 1, 2, 25, "01", 5, 0, "31"},  // on the day
             Ln{"H3", "DRP260000032", 20261215, 1, 2, 25, "01", 6, 0, "32"},
             Ln{"H4", "DRP260000041", 20260601, 1, 3, 25, "01", 7, 0, "41"},
             Ln{"H4", "DRP260000042", 20260701, 1, 3, 25, "01", 8, 0, "42", nullptr, "MT2"},
             Ln{"H5", "DRP260000051", 20260601, 1, 3.5, 25, "01", 7.5, 0, "51"},
             Ln{"H5", "IRP260000052", 20260701, 1, 0, 25, "01", 9, 0, "52"},  // a sale, newer
             Ln{"H6", "DRP260000062", 20260601, 1, 1, 25, "01", 3, 0, "62"},
             Ln{"H6", "dri260000061", 20260601, 1, 1.5, 25, "01", 3.5, 0, "61"},  // same day, entered later
             Ln{"H7", "DRP260000071", 20260601, 1, 1, 25, "01", 2.25, 0, "71"},
         }) {
        AddLine("stavke_dokumenata", l);
    }
    // Listed as "h7": another case and trailing blanks, which an insert would have cut.
    Exec("UPDATE stavke_dokumenata SET sifra_robe = 'H7  ' WHERE broj_ulaza = 'DRP260000071'");
    // H1 has no purchase line at all and H2 only one after the day, so both must keep the list
    // price of 4.00.
    for (const char* code : {"H1", "H2", "H3", "H4", "H5", "H6", "h7"}) {
        // The temporary string holding the name lives until the end of this statement, so its
        // c_str() stays valid for the whole AddPrice call.
        AddPrice({code, (std::string("Keks ") + code[1]).c_str(), "TB", 2, 4});
    }
    struct Row {
        const char* name;
        const char* stock;  // 350
        const char* plu;    // 3501
    } const rows[] = {
        {"Keks 1", "MT1|H1|Keks 1|kom||2.000|4.00|8.00", "H1|Ulaz ?|Keks 1|kom|0.00|2.000|4.00|8.00"},
        {"Keks 2", "MT1|H2|Keks 2|kom||2.000|4.00|8.00", "H2|Ulaz ?|Keks 2|kom|0.00|2.000|4.00|8.00"},
        {"Keks 3", "MT1|H3|Keks 3|kom|DRP260000031|2.000|5.00|10.00",
         "H3|31|Keks 3|kom|2.00|2.000|5.00|10.00"},
        {"Keks 4", "MT1|H4|Keks 4|kom|DRP260000041|2.000|7.00|14.00",
         "H4|41|Keks 4|kom|3.00|2.000|7.00|14.00"},
        {"Keks 5", "MT1|H5|Keks 5|kom|DRP260000051|2.000|7.50|15.00",
         "H5|51|Keks 5|kom|3.50|2.000|7.50|15.00"},
        {"Keks 6", "MT1|H6|Keks 6|kom|dri260000061|2.000|3.50|7.00", "H6|61|Keks 6|kom|1.50|2.000|3.50|7.00"},
        {"Keks 7", "MT1|h7|Keks 7|kom|DRP260000071|2.000|2.25|4.50", "h7|71|Keks 7|kom|1.00|2.000|2.25|4.50"},
    };
    // Each form of the condition opens a cursor of its own, so the rows are checked for all three.
    // The H rows sum to 66.50; the list without a condition adds G1 and G2 with 25.00 and 12.00,
    // hence 103.50.
    struct Form {
        const char* condition;
        const char* mode;
        const char* cursor;
        const char* total;
    } const forms[] = {{"", "0", "stanje_trobe_cursor", "103.50"},
                       {"h", "1", "stanje_sifra_cursor", "66.50"},
                       {"keks", "0", "stanje_naziv_cursor", "66.50"}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.cursor);
        Line(12, f.condition);
        Line(13, f.mode);
        for (const bool plu : {false, true}) {
            const ReportRun run =
                plu ? Run<cards::CRptTradeGoodsStockPlu>() : Run<cards::CRptTradeGoodsStock>();
            ASSERT_TRUE(run.prepared) << run.errorText;
            const print::RecordedPage& page = run.pages.at(0);
            for (const Row& r : rows) {
                EXPECT_EQ(RowAt(page, r.name), plu ? r.plu : r.stock);
            }
            // The total is right-aligned in 14 places by the report's number format; %14s gives
            // the expected text the same padding.
            EXPECT_EQ(RowAt(page, "Operater: Pero"),
                      StrPrintf("Operater: Pero|PRODAJNA VRIJEDNOST SA PDV-om (EUR): %14s", f.total));
            EXPECT_TRUE(host.Texts().empty());
        }
        // The plan is checked on SQLite alone, since the index name is looked for in the text of
        // its query plan.
        if (fake->engine() == sql::Engine::Sqlite) {
            EXPECT_THAT(PlanOf(f.cursor), testing::HasSubstr("INDEX stavke_dokumenata_nabava"));
        }
    }
}

// The list and its purchases are one reading: when it fails the user is told as of a failed list
// and no list is printed at prices that only look right.
TEST_P(CardsReportTest, FailingStockReadingTellsTheUserAndPrintsNothing) {
    Line(12, "");
    fake->FailOpen("stanje_trobe_cursor", 10);
    ReportRun run = Run<cards::CRptTradeGoodsStockPlu>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "");
    ASSERT_EQ(host.Texts().size(), 1U);
    EXPECT_EQ(host.Texts()[0].rfind("Error reading stanje_trobe_cursor :", 0), 0U) << host.Texts()[0];

    // A code condition leads to another cursor. Its error text names the cursor in a shortened
    // form, so the expected prefix differs from the name that is made to fail.
    Line(12, "G");
    Line(13, "1");
    fake->FailOpen("stanje_sifra_cursor", 10);
    run = Run<cards::CRptTradeGoodsStock>();
    EXPECT_FALSE(run.prepared);
    ASSERT_EQ(host.Texts().size(), 1U);
    EXPECT_EQ(host.Texts()[0].rfind("Error reading stanje_.._cursor :", 0), 0U) << host.Texts()[0];
}

// ---- 400 ------------------------------------------------------------------------------------

TEST_P(CardsReportTest, ProductCostListsEveryRegistersStoredCost) {
    Line(12, "   ");
    Line(13, "1");
    std::unique_ptr<cards::CRptProductCost> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("NABAVNA CIJENA PROIZVODA ZA DATUM: 14.12.2026"), nullptr);
    EXPECT_TRUE(page.FindTexts("UVIJET ISPISA").empty());
    std::vector<std::string> lines;
    for (auto* r = ListFirstAs<ItemRec>(report->rows[0]); r != nullptr; r = ListNextAs(r)) {
        lines.push_back(std::string(r->sifra_robe) + "/" + r->sifra_blagajne);
    }
    // P1 is listed once for each register, ordered by register; P2 is missing because it has a
    // recipe.
    EXPECT_EQ(lines, (std::vector<std::string>{"P1/01", "P1/02"}));
    // The first of the two Pizza rows, that of register 01: cost 4.00, margin 20.00 and tax 25.00
    // as stored. The package column is 0.00 because AddPrice sets no packages.
    EXPECT_EQ(RowAt(page, "Pizza"), "P1|Pizza|kom|01|ok|4.00|20.00|25.00|0.00|0.00|10.00");

    Line(12, "zzz");
    const ReportRun none = Run<cards::CRptProductCost>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "");
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Ne postojeći podaci ??"});
}

// Runs each test of the fixture once for every engine in the list, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, CardsReportTest, sql::testing::Engines(), sql::testing::EngineName);

// ---- the print condition --------------------------------------------------------------------

TEST(PrintCondition, CutToSixtyEightCharactersAtACharacterAndTrimmed) {
    // With three two-byte letters behind it this makes 69 characters in 72 bytes. Cutting at 68
    // characters keeps two of the letters; cutting at 68 bytes would keep only one.
    const std::string a66(66, 'a');
    struct Case {
        std::string typed;
        bool bothSides;
        std::string expected;
    } cases[] = {
        {a66 + "ŠŠŠ", false, a66 + "ŠŠ"}, {"  Coca \r\n", false, "  Coca"},
        {"  Coca \r\n", true, "Coca"},    {"   ", false, ""},
        {"50%_x", false, "50%_x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        StrCopyBounded(g_reportRequest.param[1], c.typed);
        EXPECT_EQ(cards::PrintCondition(c.bothSides), c.expected);
    }
}

}  // namespace
