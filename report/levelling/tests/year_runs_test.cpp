/*
 * Runs the year's levelling and stock reports against a database filled by hand, and checks them
 * from the walk through the movements down to the printed page. A test adds movements, starts a
 * run through the base fixture or walks the year through Walked, then compares the stored items,
 * the book rows, the report's totals, the page texts and the monthly log. Runs take the work year
 * and document date from the global report request, which SetUp must fill first. The log goes to a
 * temporary folder of the test's own, so counts of log lines cover that test's runs alone.
 * Expected amounts are sums of quantity times price that can be redone from the rows added.
 */
#include "common/number.h"
#include "report/levelling/year_runs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/settings/testing/settings_home.h"
#include "report/levelling/tests/levelling_fixture.h"

namespace {

using levellingtest::Ln;
using levellingtest::Texts;
using report::testing::ReportRun;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Given to MapPath wherever it is used, so that it lands below the root set in SetUp. The folder
// the log is read from must be this same one.
constexpr char kLogFolder[] = "C:\\1ORBELAN\\DATA_ZUK";

// Adds to the base fixture a private log folder and the two sample years. The tests are
// parameterized by database engine, so an expected text has to hold on all the engines listed at
// the end.
class YearRunTest : public levellingtest::LevellingTest {
  protected:
    void SetUp() override {
        levellingtest::LevellingTest::SetUp();
        StrCopyBounded(g_reportRequest.dateTo, "31.12.2024");
        // The work year: the runs read it from this request line for the query, the stored rows
        // and the title.
        StrCopyBounded(g_reportRequest.param[7], "2024");
        root_ = settings_testing::MakeTempFolder("brovan-year-runs-");
        // The root has to be set before MapPath is called below, otherwise the log folder would be
        // made somewhere else.
        PathsSetRoot(root_);
        // The overload with an error code does not throw; a folder that could not be made shows up
        // later as an empty log.
        std::error_code ignored;
        std::filesystem::create_directories(MapPath(kLogFolder), ignored);
    }
    void TearDown() override {
        // The root is put back before the folder goes, so that no path still maps into a deleted
        // tree.
        PathsSetRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        levellingtest::LevellingTest::TearDown();
    }

    // This month's log.
    static std::string Log() {
        // The file name is built from the current month, for example /202403.log for March 2024. A
        // file that does not exist gives an empty string.
        const LocalTime now = LocalNow();
        char name[32];
        std::snprintf(name, sizeof name, "/%04d%02d.log", now.year, now.month);
        std::ifstream in(MapPath(kLogFolder) + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What follows the marker on its line in the log (empty when it is missing), and how often it occurs.
    static std::string After(const std::string& log, const std::string& marker) {
        // Only the first occurrence counts: after two runs this is the line of the first one.
        const size_t at = log.find(marker);
        if (at == std::string::npos) {
            return "";
        }
        const size_t from = at + marker.size();
        // On a last line without a newline find gives npos; the count is then huge and substr
        // stops at the end of the text.
        return log.substr(from, log.find('\n', from) - from);
    }
    static int Occurrences(const std::string& log, const std::string& text) {
        int n = 0;
        // The search goes on one character after the last hit, so overlapping hits would count
        // too.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    // A1 levels at a closing and at a receipt; B1 never changes its price and keeps an earlier
    // levelling; services, another cost centre, another year and offers stay out of the walk.
    void AddLevellingYear() {
        // A1 in MT1 starts 2024 with 10 at 12, sells 3 at 11 and has 7 left when 5 more arrive at
        // 13. That gives two levellings, of 3 and of 7 pieces. The offer of 5 at 99 would show at
        // once as a wrong price if it entered the walk. B1 stays at 5 throughout.
        const Ln lines[] = {
            {"A1", "DRP230000001", 10, 1, 1, "MT1", 20231210, 0},
            {"A1", "DRP240000001", 10, 12, 8, "MT1", 20240110, 0},
            {"B1", "DRP240000001", 4, 5, 3, "MT1", 20240110, 0},
            {"A1", "ZAK240000002", 3, 11, 0, "MT1", 20240201, 0},
            {"B1", "ZAK240000002", 1, 5, 0, "MT1", 20240201, 0},
            {"A1", "PON240000001", 5, 99, 0, "MT1", 20240215, 0},
            {"A1", "DRP240000003", 5, 13, 9, "MT1", 20240301, 0},
            {"A1", "DRP240000001", 10, 12, 8, "MT2", 20240110, 0},
            {"A1", "DRP240000003", 5, 13, 9, "MT2", 20240301, 0},
            {"S1", "DRP240000001", 2, 10, 1, "MT1", 20240110, 0, 0, "TU"},
            {"S1", "DRP240000003", 2, 20, 1, "MT1", 20240301, 0, 0, "TU"},
        };
        for (const Ln& l : lines) {
            Add(l);
        }
    }

    // A1 levels its stock at a receipt and sells some; N1 sells more than it received; Z1 has no
    // retail price. Consumption tax of A1 reaches the recapitulation.
    void AddStockYear() {
        // Ending stocks: A1 has 10 + 5 - 3 = 12 at 13, N1 has 1 - 3 - 1 = -3 at 5, Z1 has 2 at a
        // price of 0. N1 is already negative on 1 February and sinks further on 1 April, which
        // tests that only the first day is reported.
        const Ln lines[] = {
            {"A1", "DRP240000001", 10, 12, 8, "MT1", 20240110, 0, 3},
            {"N1", "DRP240000001", 1, 5, 2, "MT1", 20240110, 0},
            {"Z1", "DRP240000001", 2, 0, 1, "MT1", 20240110, 0},
            {"N1", "ZAK240000002", 3, 5, 0, "MT1", 20240201, 0},
            {"A1", "DRP240000003", 5, 13, 9, "MT1", 20240301, 0, 3},
            {"A1", "ZAK240000004", 3, 13, 0, "MT1", 20240401, 0, 3},
            {"N1", "ZAK240000004", 1, 5, 0, "MT1", 20240401, 0},
        };
        for (const Ln& l : lines) {
            Add(l);
        }
    }

    // The articles of the walk of MT1's year 2024: each code, its stock and with pairs kept their count.
    std::string Walked(bool keepPairs) {
        std::vector<WalkedArticle> walked;
        char errmsg[kErrMsgSize] = "";
        // The format must take a day, a stock, a code and a name in this order, because WalkYear
        // passes those four for an article whose stock went negative.
        EXPECT_EQ(WalkYear(&conn, "MT1", "2024", keepPairs, "%d %f %s %s", &walked, errmsg), 1) << errmsg;
        std::string text;
        for (const WalkedArticle& w : walked) {
            text += (text.empty() ? "" : "; ") + std::string(w.walk.article.sifra_robe) + " " +
                    salestest::Num(w.walk.article.kolicina) +
                    (keepPairs ? " pairs " + std::to_string(w.pairs.size()) : "");
        }
        return text;
    }

    std::string root_;
};

// Runs the report twice over the same data. The second pass must find its own items and book rows
// and replace them, so both passes expect identical contents.
TEST_P(YearRunTest, LevellingRunStoresTheYearOnceAndPrintsItsItems) {
    AddLevellingYear();
    // An earlier levelling of B1, from 5 to 6. B1 builds no pairs in this year, so it is not among
    // the levelled articles handed to the store and these two items must survive.
    Add({"B1", "DRP240000005N", -1, 5, 0, "MT1", 20240115, 0}, "nivelacije_stavke");
    Add({"B1", "DRP240000005N", 1, 6, 0, "MT1", 20240115, 0}, "nivelacije_stavke");
    // A book row of a levelling that has no items any more; storing the book has to remove it. The
    // row below has a number without the closing N, is no levelling, and has to stay with its 40.
    Exec(
        "INSERT INTO knjiga_popisa_nabave (mjesto_troska, broj_ulaza, zaduzenje) VALUES ('MT1', "
        "'ZAK240000099N', 5)");
    Exec(
        "INSERT INTO knjiga_popisa_nabave (mjesto_troska, broj_ulaza, zaduzenje) VALUES ('MT1', "
        "'DRP240000001', 40)");
    // Each levelling is a pair: the quantity taken out at the old price, then put in at the new
    // one. For A1 that is 3 pieces from 12 to 11 at the closing, then the 7 left from 12 to 13 at
    // the receipt. The purchase price stays 8 in both rows, and only the old row names a source
    // document.
    const std::string items =
        "B1 -1 5 0 DRP240000005N DRP240000005N; B1 1 6 0 DRP240000005N DRP240000005N; "
        "A1 -3 12 8 ZAK240000002 ZAK240000002N; A1 3 11 8  ZAK240000002N; "
        "A1 -7 12 8 DRP240000001 DRP240000003N; A1 7 13 8  DRP240000003N";
    // The amount of a book row is the sum of quantity times retail over its pair: -1 * 5 + 1 * 6 =
    // 1, -3 * 12 + 3 * 11 = -3 and -7 * 12 + 7 * 13 = 7. B1's row is there because the book is
    // built from all items of the year, not just the new ones.
    const std::string book =
        "MT1 40 DRP240000001; MT1 01 1 DRP240000005N; MT1 01 -3 ZAK240000002N; MT1 7 DRP240000003N";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Kept by the test so that the rows and totals can still be read after the run.
        std::unique_ptr<CRptYearLevelling> report;
        const ReportRun run = Run(&report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_EQ(Items(), items);
        EXPECT_EQ(Book(), book);
        // The book amounts 1, -3 and 7 without tax, each divided by 1.25. They add up to the
        // 4.00000 looked for on the page below.
        EXPECT_NEAR(report->marginDiffTotal, 0.8 - 2.4 + 5.6, 1e-9);
        std::string numbers;
        for (const auto* r = ListFirstAs<ReportItemRec>(report->rows[0]); r != nullptr; r = ListNextAs(r)) {
            numbers += NumberText(r->id) + " " + r->broj_ulaza + "; ";
        }
        // The number goes up when the document changes from one item to the next, so both rows of
        // a pair share it.
        EXPECT_EQ(numbers,
                  "1 DRP240000005N; 1 DRP240000005N; 2 ZAK240000002N; 2 ZAK240000002N; 3 DRP240000003N; 3 "
                  "DRP240000003N; ");
        ASSERT_EQ(run.pages.size(), 1U);
        const std::string texts = Texts(run.pages[0]);
        for (const char* expected :
             {"MALOPRODAJA - STAVKE ZAPISNIK O PROMJENI CIJENE ZA GODINU: 2024",
              "Datum dokumenta: 31.12.2024", "Pero", "-7.000", "8.00000", "DRP240000003N",
              "UKUPNA RAZLIKA MARŽE:", "4.00000 [Kn]", "Stranica: 1"}) {
            EXPECT_THAT(texts, HasSubstr(expected));
        }
        EXPECT_THAT(texts, Not(HasSubstr("Naplatni uređaj")));
    }
    const std::string log = Log();
    EXPECT_EQ(Occurrences(log, "OBRADA: Nivelacije početak -> "), 2);
    const std::string started = After(log, "OBRADA: Nivelacije početak -> ");
    EXPECT_THAT(started, ::testing::MatchesRegex("[0-9.]+ - [0-9:]+"));
    // The closing line repeats the time read at the start instead of reading the clock again, so
    // the two texts are equal however long the run takes.
    EXPECT_EQ(After(log, "OBRADA: Nivelacije završetak -> "), started);
}

// The book is the last of three steps in one transaction. When it fails, A1's items from the first
// step have already been written and must be rolled back with it.
TEST_P(YearRunTest, LevellingRunThatFailsStoresNothing) {
    AddLevellingYear();
    Add({"B1", "DRP240000005N", -1, 5, 0, "MT1", 20240115, 0}, "nivelacije_stavke");
    Exec(
        "INSERT INTO knjiga_popisa_nabave (mjesto_troska, broj_ulaza, zaduzenje) VALUES ('MT1', "
        "'ZAK240000099N', 5)");
    // Set up only after the insert above, whose text begins the same way.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO knjiga_popisa_nabave", 0);
    const ReportRun run = Run<CRptYearLevelling>();
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error - QDbSavMtGrNivTgGod INSERT knjiga_popisa_nabave :\n "));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Items(), "B1 -1 5 0 DRP240000005N DRP240000005N");
    // The old levelling row, which a successful run removes, is still there.
    EXPECT_EQ(Book(), "MT1 5 ZAK240000099N");
    EXPECT_THAT(Log(), HasSubstr("Error - QDbSavMtGrNivTgGod INSERT knjiga_popisa_nabave"));
    // The end line is written as the last act of a successful Prepare, so a failed run leaves just
    // its start line.
    EXPECT_THAT(Log(), Not(HasSubstr("OBRADA: Nivelacije završetak")));
}

// A standby refuses every write (SQLSTATE 25006), as a read-only transaction does: the run stores
// nothing and says what it needs in place of the server's words.
TEST_P(YearRunTest, LevellingRunOnAServerThatOnlyReadsSaysWhatItNeeds) {
    if (GetParam() != sql::Engine::Postgres)
        GTEST_SKIP() << "a standby is PostgreSQL's";
    AddLevellingYear();
    // Holds for transactions begun later in the session, so the sample rows have to be in before
    // it.
    Exec("SET default_transaction_read_only = on");
    const ReportRun run = Run<CRptYearLevelling>();
    // Put back before the checks, since the setting belongs to the session and would outlast the
    // run.
    Exec("SET default_transaction_read_only = off");
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Nivelacija se sprema u bazu, a poslužitelj na koji je izvještaj spojen "
                                          "samo čita (pričuvni poslužitelj)."));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Items(), "");
    EXPECT_THAT(Log(), HasSubstr("samo čita"));
}

TEST_P(YearRunTest, LevellingRunRefusals) {
    // No trade goods in the year.
    ReportRun run = Run<CRptYearLevelling>();
    EXPECT_FALSE(run.prepared);
    // An empty walk is refused before anything is stored, and this text goes to the user as well
    // as to the log.
    EXPECT_EQ(run.errorText, "Ne postoje stavke?");

    // Goods, but nothing to level and nothing levelled before: nothing to say, only the log.
    Add({"B1", "DRP240000001", 4, 5, 3, "MT1", 20240110, 0});
    Add({"B1", "ZAK240000002", 1, 5, 0, "MT1", 20240201, 0});
    run = Run<CRptYearLevelling>();
    EXPECT_FALSE(run.prepared);
    // B1 sells at its own price of 5, so there are no pairs and no items to read back. The store
    // then stops without a database error, and Prepare returns false with the text still empty as
    // it was set at the start.
    EXPECT_EQ(run.errorText, "");
    EXPECT_EQ(Book(), "");
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("Ne postoje stavke?"));
    EXPECT_THAT(log, HasSubstr("Ne postoje stavke nivelacije"));
}

TEST_P(YearRunTest, LevellingRunWarnsOnceOfANegativeStock) {
    // N1 sells more than it received at an unchanged price: nothing to level, one line in the log.
    AddLevellingYear();
    Add({"N1", "DRP240000001", 1, 5, 2, "MT1", 20240110, 0});
    Add({"N1", "ZAK240000002", 3, 5, 0, "MT1", 20240201, 0});
    const ReportRun run = Run<CRptYearLevelling>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const std::string log = Log();
    // N1 has 1 - 3 = -2 after its closing. A negative stock is a warning only and does not stop
    // the run; A1 still provides the items it needs to succeed.
    EXPECT_EQ(Occurrences(log, "negativna količina"), 1);
    EXPECT_THAT(
        log,
        HasSubstr("OBRADA: Nivelacija datum (20240201) negativna količina (          -2.000) -> N1-Roba N1"));
}

// Both runs go over the same walk and differ in the purchase price that values the stock: the last
// one paid or the weighted average.
TEST_P(YearRunTest, StockRunsValueTheYearsEndAtTheLastAndTheAveragePrice) {
    AddStockYear();
    std::unique_ptr<CRptRetailStockLastPrice> last;
    const ReportRun lastRun = Run(&last);
    std::unique_ptr<CRptRetailStockAvgPrice> average;
    const ReportRun averageRun = Run(&average);
    ASSERT_TRUE(lastRun.prepared) << lastRun.errorText;
    ASSERT_TRUE(averageRun.prepared) << averageRun.errorText;

    std::string rows;
    for (const auto* r = ListFirstAs<ReportItemRec>(average->rows[0]); r != nullptr; r = ListNextAs(r)) {
        rows += NumberText(r->id) + " " + r->sifra_robe + " " + salestest::Num(r->kolicina) + "@" +
                salestest::Num(r->prodajna) + " last " + salestest::Num(r->cijena_dva) + " avg " +
                salestest::Num(r->cijena_nabave) + " " + r->broj_ulaza + "; ";
    }
    // A1's average is (10 * 8 + 5 * 9) / 15 = 8.33; its later sale changes the stock, not the
    // average. Its receipt levelled the stock, so the walk holds that number with an N at the end,
    // and the run cuts it to 12 characters.
    EXPECT_EQ(rows,
              "1 A1 12@13 last 9 avg 8.33 DRP240000003; 2 N1 -3@5 last 2 avg 2 DRP240000001; "
              "3 Z1 2@0 last 1 avg 1 DRP240000001; ");
    // At last prices 108 - 6 + 2 = 104, at average prices 100 - 6 + 2 = 96. A negative stock
    // lowers the total, and Z1 counts with its purchase value although it has no retail value.
    EXPECT_NEAR(last->purchaseValueTotal, 12 * 9 - 3 * 2 + 2 * 1, 1e-9);
    EXPECT_NEAR(average->purchaseValueTotal, 12 * (80 + 45) / 15.0 - 3 * 2 + 2 * 1, 1e-9);
    EXPECT_NEAR(average->retailValueTotal, 12 * 13 - 3 * 5, 1e-9);
    EXPECT_EQ(last->retailValueTotal, average->retailValueTotal);
    // The margin is reckoned from the last purchase price in both runs, so it does not follow the
    // average.
    EXPECT_EQ(last->marginTotal, average->marginTotal);

    ASSERT_EQ(averageRun.pages.size(), 1U);
    const std::string texts = Texts(averageRun.pages[0]);
    for (const char* expected :
         {"MALOPRODAJA - STANJE PO PROSJEČNOJ NABAVNOJ: 2024 god.", "Datum dokumenta: 31.12.2024", "12.000",
          "9.00000", "DRP240000003", "-3.000", "REKAPITULACIJA POREZA I OSNOVICA SKLADIŠTA MALOPRODAJE",
          "PP 3.00", "Potpis:", "Stranica: 1"}) {
        EXPECT_THAT(texts, HasSubstr(expected));
    }
    EXPECT_THAT(texts, Not(HasSubstr("|Z1|")));  // numbered 3, not printed
    EXPECT_THAT(Texts(lastRun.pages.at(0)), HasSubstr("MALOPRODAJA - STANJE PO ZADNJOJ NABAVNOJ: 2024 god."));

    // Nothing is written; each run warns once of N1's stock.
    EXPECT_EQ(Items(), "");
    EXPECT_EQ(Book(), "");
    const std::string log = Log();
    // One line per run, although N1 is negative after both of its closings; the line carries the
    // first day and the -2 of that day.
    EXPECT_EQ(Occurrences(log, "OBRADA: Stanje datum"), 2);
    EXPECT_THAT(
        log,
        HasSubstr("OBRADA: Stanje datum (20240201) negativna količina (          -2.000) -> N1-Roba N1"));
    EXPECT_EQ(After(log, "OBRADA: Stanje završetak -> "), After(log, "OBRADA: Stanje početak -> "));
}

// The read groups codes case-blind (Croatian letters too): a code entered in two spellings is one
// article with one stock, under the spelling read first.
TEST_P(YearRunTest, WalkKeepsACodeInTwoSpellingsAsOneArticle) {
    const Ln lines[] = {
        {"A1", "DRP240000001", 15, 12, 8, "MT1", 20240110, 0},
        {"a1", "ZAK240000002", 4, 12, 0, "MT1", 20240201, 0},
        {"Č1", "DRP240000001", 2, 5, 3, "MT1", 20240110, 0},
        {"č1", "ZAK240000002", 1, 5, 0, "MT1", 20240201, 0},
        {"A1", "ZAK240000004", 1, 12, 0, "MT1", 20240401, 0},
    };
    for (const Ln& l : lines) {
        Add(l);
    }
    // A1 has 15 - 4 - 1 = 10 over three rows in two spellings, Č1 has 2 - 1 = 1. Were the
    // spellings kept apart, a1 and č1 would show up with negative stocks of their own.
    EXPECT_EQ(Walked(false), "A1 10; Č1 1");
}

// Codes that differ in punctuation alone are walked, logged and printed in the collation's order,
// the same on both engines.
TEST_P(YearRunTest, WalkGivesTheArticlesInTheProgramsOrderOfCodes) {
    for (const char* code : {"A1", "A_1", "A-1", "A 1", "A.1", "B", "a10"}) {
        Add({code, "DRP240000001", 1, 5, 3, "MT1", 20240110, 0});
    }
    // The rows are added in another order than this one, and a10 stands between A1 and B, so
    // neither the order of entry nor a plain byte comparison would give this text.
    EXPECT_EQ(Walked(false), "A 1 1; A_1 1; A-1 1; A.1 1; A1 1; a10 1; B 1");
}

// An article that is no trade goods (a catering product, sold but never received) is left out
// with its levellings; one whose first movement is of another group is trade goods by a later one.
TEST_P(YearRunTest, WalkLeavesOutArticlesThatAreNoTradeGoods) {
    const Ln lines[] = {
        {"A1", "DRP240000001", 10, 12, 8, "MT1", 20240110, 0},
        {"P1", "ZAK240000002", 3, 7, 0, "MT1", 20240201, 0, 0, "PJ"},
        {"A1", "ZAK240000002", 3, 11, 0, "MT1", 20240201, 0},
        {"M1", "DRP240000001", 5, 10, 6, "MT1", 20240110, 0, 0, "PJ"},
        {"M1", "ZAK240000002", 2, 12, 0, "MT1", 20240201, 0},
        {"P1", "ZAK240000004", 1, 8, 0, "MT1", 20240401, 0, 0, "PJ"},
    };
    for (const Ln& l : lines) {
        Add(l);
    }
    // M1 counts from its first movement, 5 - 2 = 3, and levels its 2 sold pieces from 10 to 12;
    // dropping the first row would leave it at -2. P1 changes its price from 7 to 8 and would have
    // pairs if it were walked.
    EXPECT_EQ(Walked(true), "A1 7 pairs 2; M1 3 pairs 2");
}

TEST_P(YearRunTest, StockRunStopsWhenTheMovementsCannotBeRead) {
    AddStockYear();
    // Fails as many opens as the constant for open attempts allows, so that a repeated attempt
    // does not rescue the read.
    fake->FailOpen("mkobr_mt_cursor", dbaccess::kOpenAttempts);
    const ReportRun run = Run<CRptRetailStockAvgPrice>();
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error reading mkobr_mt_cursor :\n "));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_THAT(Log(), HasSubstr("Error reading mkobr_mt_cursor"));
}

// Runs each test above once per engine in the list; a test that fits one engine only has to skip
// itself by GetParam.
INSTANTIATE_TEST_SUITE_P(Engines, YearRunTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
