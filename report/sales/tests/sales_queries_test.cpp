/*
 * Runs the readers of archived sales against sample lines on each database engine the suite is
 * instantiated for, and compares what they return with rows worked out by hand. A test stores
 * lines, and closing headers where a day is read, then calls a reader that fills the fixture's
 * list and error text and returns 1, or 0 on failure. The helpers turn the list into short texts,
 * in order where a reader sorts and as a multiset where it does not. Further checks cover the
 * query plan, the planner's row estimate and failures injected into a named cursor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/text_row.h"
#include "report/queries/closing_queries.h"
#include "report/sales/archive_queries.h"
#include "report/sales/article_sales_queries.h"
#include "report/sales/production_queries.h"
#include "report/sales/settlement_queries.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Line;
using salestest::Num;
using ::testing::StartsWith;

// The bounds are compared as text. The digits after the prefix have a fixed width and leading
// zeros, so text order is number order, and ZAK230000001 falls below the range.
constexpr char kFirst[] = "ZAK240000001";
constexpr char kLast[] = "ZAK240000003";

// Register 01's sales lines in closings 1 and 2 of 2024 and lines that the range or the register
// leaves out.
// clang-format off
const Line kLines[] = {
    {"A1", "Kava", 2, 10},
    {"A1", "Kava", 1, 13, 99},
    {"A1", "Kava", 1, 10, 0, "NE", "TB", "P2"},                     // a second subgroup
    {"A2", "Pivo", 4, 5, 100},
    {"A3", "Sok", 1, 3, 101},
    {"A4", "Pizza", 2, 8, 150, "DA", "1_K", "K1"},
    {"A6", "Tost", 1, 4, 0, "DA", "1_K", "K1"},
    {"A5", "Burek", 3, 4, -1, "NE", "1_K", "K1"},
    {"S1", "Dostava", 1, 20, 0, "NE", "TU", "U1"},
    {"P1", "Palačinke", 2, 6, 0, "NE", "2_J", "J1", "C1"},
    {"P1", "Palačinke", 1, 6, 0, "NE", "2_J", "J1", "C1", "ZAK240000001", "01", "OP1", "00000013", "", 13.0},
    {"P2", "Kolač", 1, 7, 101, "NE", "2_J", "J1"},
    {"Z1", "Sladoled", 2, 5, 0, "NE", "2_J", "J1"},
    {"Z1", "Sladoled", -2, 6, 0, "NE", "2_J", "J1"},                // quantities summing to 0
    {"", "Bez šifre", 1, 1},
    {"  L1", "Limunada", 1, 2},                                     // leading blanks
    {"N1", "Narudžba", 1, 1, 0, "NE", "TB", "P1", "", "ZAK240000001", "01", "OP1", "00000012", "NAR"},
    {"A7", "Vino", 1, 30, 0, "NE", "TB", "P1", "", "ZAK240000001", "01", "OP2"},
    {"A1", "Kava", 1, 10, 0, "NE", "TB", "P1", "", "ZAK240000002"},
    {"A1", "Kava", 100, 10, 0, "NE", "TB", "P1", "", "ZAK240000001", "02"},
    {"A1", "Kava", 50, 10, 0, "NE", "TB", "P1", "", "ZAK230000001"},
};
// clang-format on

std::string CodeQtyPrice(const ReportItemRec& r) {
    // The second number is quantity and the third the unit price, which for a merged row is the
    // summed value divided by the summed quantity.
    return std::string(r.sifra_robe) + " " + Num(r.kolicina) + "@" + Num(r.prodajna);
}

// Adds only the shared sample to the base fixture. Loading it is a call and not part of the
// set-up, because the tests on estimates, days and rounding count on a table that holds just their
// own lines.
class SalesQueriesTest : public salestest::SalesTest {
  protected:
    void AddLines() {
        for (const Line& l : kLines) {
            AddLine(l);
        }
    }
};

// Puts the readers behind one signature, so that each case differs only in its filter arguments
// and expected rows. The expected text also fixes the order of the rows. A new line in kLines can
// change several cases here and the sums in the activity test below.
TEST_P(SalesQueriesTest, TheFourteenMembersAsOneTable) {
    AddLines();
    using Read = std::function<int(ListAnchor*, const char*, const char*, char*)>;
    // A local pointer lets the lambdas capture the connection by value instead of reaching the
    // member through this.
    DbConnection* c = &conn;
    struct Case {
        const char* member;
        Read read;
        const char* rows;
    };
    // A1 in TB/P1 merges three lines over two closings: 2 x 10 + 1 x 13 + 1 x 10 = 43, and 43 / 4
    // = 10.75. Its P2 line stays a row of its own. Z1 has quantity 2 - 2 = 0, so there is nothing
    // to divide by and the bare value 2 x 5 - 2 x 6 = -2 is returned. L1 comes first because its
    // stored code begins with blanks, which are gone from the returned code.
    const char* sold = "L1 1@2, A1 4@10.75, A1 1@10, A7 1@30, N1 1@1, P1 3@6, S1 1@20, Z1 0@-2";
    const Case cases[] = {
        {"1: recipe lines, any aktivna from 0",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // A4 stays although its aktivna is 150, so there is no upper bound here; A5 at -1
             // drops out.
             return mirvex::QDbGetArhMStav1(c, l, f, t, "01", e);
         },
         "A4 2@8, A6 1@4"},
        {"2: aktivna above 99 without a recipe",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // The lower bound lies between A1's line at 99, which is left out, and A2 at 100,
             // which is returned. A4 at 150 is left out for its recipe.
             return mirvex::QDbGetArhMStav2(c, l, f, t, "01", e);
         },
         "A2 4@5, A3 1@3, P2 1@7"},
        {"3: one article",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav3(c, l, f, t, "01", "A1", e);
         },
         "A1 4@10.75, A1 1@10"},
        {"3: an article code one character too long",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // A code that does not fit is no error: the call still returns 1 and leaves the list
             // empty, rather than matching a shortened code.
             return mirvex::QDbGetArhMStav3(c, l, f, t, "01", "A1XXXXXXXXXXXXXXX", e);
         },
         ""},
        {"4: group, subgroup and price list",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // J1 also holds Z1 and P2; the price list C1 narrows the result to the two P1 lines,
             // (2 + 1) pieces at 6.
             return mirvex::QDbGetArhMStav4(c, l, f, t, "01", "2_J", "J1", "C1", e);
         },
         "P1 3@6"},
        {"5: group and subgroup",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav5(c, l, f, t, "01", "TB", "P2", e);
         },
         "A1 1@10"},
        {"6: group and price list",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav6(c, l, f, t, "01", "2_J", "C1", e);
         },
         "P1 3@6"},
        {"7: subgroup and price list",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav7(c, l, f, t, "01", "J1", "", e);
         },
         "Z1 0@-2"},
        {"8: group",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav8(c, l, f, t, "01", "TU", e);
         },
         "S1 1@20"},
        {"9: subgroup",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav9(c, l, f, t, "01", "P2", e);
         },
         "A1 1@10"},
        {"10: price list",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav10(c, l, f, t, "01", "C1", e);
         },
         "P1 3@6"},
        {"11: every sold line",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhMStav11(c, l, f, t, "01", e);
         },
         sold},
        {"11: the other register",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // The quantity of 100 exists only in register 02, so a reader that ignored the
             // register would show it at once in the other cases.
             return mirvex::QDbGetArhMStav11(c, l, f, t, "02", e);
         },
         "A1 100@10"},
        {"trade goods but services",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             // This is the list in sold without group 2_J (P1, Z1) and without group TU (S1).
             return mirvex::QDbGetArhTrgMStav(c, l, f, t, "01", e);
         },
         "L1 1@2, A1 4@10.75, A1 1@10, A7 1@30, N1 1@1"},
        {"services",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhUslMStav(c, l, f, t, "01", e);
         },
         "S1 1@20"},
        {"one operator",
         [=](ListAnchor* l, const char* f, const char* t, char* e) {
             return mirvex::QDbGetArhOperMStav(c, l, f, t, "01", "OP2", e);
         },
         "A7 1@30"},
    };
    for (const Case& k : cases) {
        ListClear(list);
        // Old text is planted so that the next checks prove a successful read empties the error
        // buffer.
        std::strcpy(errmsg, "stale");
        // Stops the test at the first failed read, since the row comparison would mean nothing
        // after it; a mere mismatch of rows lets the remaining cases run.
        ASSERT_EQ(k.read(list, kFirst, kLast, errmsg), 1) << k.member << ": " << errmsg;
        EXPECT_STREQ(errmsg, "") << k.member;
        EXPECT_EQ(Rows<ReportItemRec>(CodeQtyPrice), k.rows) << k.member;
        // Emptied so that the count below speaks for the reversed range alone. That range is a
        // successful read of no rows, not a failure.
        ListClear(list);
        EXPECT_EQ(k.read(list, kLast, kFirst, errmsg), 1)
            << k.member << ": a range whose first sorts after its last";
        EXPECT_EQ(ListCount(list), 0u) << k.member;
    }

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetArhMStav3(&conn, list, kFirst, kLast, "01", "A1", errmsg), 1);
    auto* row = ListFirstAs<ReportItemRec>(list);
    EXPECT_STREQ(row->roba, "Kava");
    EXPECT_STREQ(row->sif_gr, "") << "group and subgroup are grouped by, not returned";
    EXPECT_STREQ(row->broj_ulaza, "");

    // The register's closings are walked in the index that holds every column the sums read, its
    // keys compared byte for byte as the statement compares them.
    EXPECT_THAT(PlanOf("arh3_mstav_cursor"), ::testing::HasSubstr(fake->engine() == sql::Engine::Sqlite
                                                                      ? "COVERING INDEX stavke_dokumenata_prodaja"
                                                                      : "Index Only Scan using stavke_dokumenata_prodaja"));

    ListClear(list);
    // Three rows are fetched but two are kept: the row without a code is read from the cursor and
    // then skipped by the reader, so it counts for the injected failure and not for the list.
    fake->FailFetchAfter("arh11_mstav_cursor", 3);  // the line without a code, L1, A1
    EXPECT_EQ(mirvex::QDbGetArhMStav11(&conn, list, kFirst, kLast, "01", errmsg), 0);
    EXPECT_EQ(std::string(errmsg),
              "Error reading arh11_mstav_cursor :\n SQL Server Message 90001: 'Injected failure of "
              "arh11_mstav_cursor'");
    EXPECT_EQ(ListCount(list), 2u) << "the rows read stay";
}

// An article's code, group, subgroup and name go together: the server expects as many sums of the
// sales by article as there are articles, not one every few lines, so that it sums a register's
// year among other registers' lines as it sums it alone, in place of sorting it on disk.
TEST_P(SalesQueriesTest, TheSalesByArticleAreEstimatedAsTheArticles) {
    if (fake->engine() != sql::Engine::Postgres) {
        GTEST_SKIP() << "joint statistics are PostgreSQL's";
    }
    // Must match the modulus 50 in the INSERT below. Group, subgroup and name are all computed
    // from the same g % 50, so they add no further combinations to the 50 codes.
    constexpr int kArticles = 50;
    // Five registers' receipts side by side, each article in its group and subgroup under its name.
    Exec(
        "INSERT INTO stavke_dokumenata (sifra_blagajne, sifra_mjesta_troska, broj_ulaza, sifra_robe, "
        "roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, prodajna) SELECT '0' || CAST(1 + g % 5 "
        "AS TEXT), 'MT' || CAST(1 + g % 5 AS TEXT), 'ZAK24' || lpad(CAST(1 + g / 40 AS TEXT), 7, '0'), "
        "'A' || CAST(g % 50 AS TEXT), 'Artikl ' || CAST(g % 50 AS TEXT), 'G' || CAST(g % 50 % 3 AS TEXT), "
        "'P' || CAST(g % 50 % 7 AS TEXT), 'NE', 0, 1, 2 FROM generate_series(0, 3999) AS g");
    // The estimate rests on gathered statistics, so they have to be refreshed after the insert and
    // before the plan is asked for.
    Exec("ANALYZE stavke_dokumenata");
    ASSERT_EQ(mirvex::QDbGetArhMStav11(&conn, list, "ZAK240000001", "ZAK240000100", "01", errmsg), 1)
        << errmsg;
    // Register 01 gets the rows where g % 5 is 0, so g % 50 takes the values 0, 5, up to 45: ten
    // articles. The 4000 rows at 40 a closing fill closings 1 to 100, all inside the range.
    EXPECT_EQ(ListCount(list), 10u) << "register 01 sells every fifth article";
    const int groups = EstimatedRows("arh11_mstav_cursor",
                                     {sql::In("01"), sql::In("ZAK240000001"), sql::In("ZAK240000100")});
    EXPECT_GT(groups, 0);
    // A planner that took code, name, group and subgroup as independent would multiply their
    // distinct counts and expect far more groups than 50.
    EXPECT_LE(groups, kArticles);
}

// Shows cost centre, code, name, quantity, price, tax rate and unit; the partner is added only
// when the row has one, so sales rows and component rows share the helper.
std::string PerArticle(const ReportItemRec& r) {
    return std::string(r.sifra_mjesta_troska) + " " + r.sifra_robe + " " + r.roba + " " + Num(r.kolicina) +
           "@" + Num(r.prodajna) + " " + Num(r.posto_poreza) + "% " + r.jedinica_mjere +
           (r.sifra_partnera[0] != '\0' ? std::string(" ") + r.sifra_partnera : "");
}

// Group, unit price, tax rate and quantity, in that order: "TB 10/25 4" is four pieces at 10 with
// 25 % tax.
std::string RateRow(const ReportItemRec& r) {
    return std::string(r.sif_gr) + " " + Num(r.prodajna) + "/" + Num(r.posto_poreza) + " " + Num(r.kolicina);
}

// The rows of a reader without ORDER BY, as a set.
std::multiset<std::string> RateSet(const ListAnchor* list) {
    // A multiset and not a set, so that a row returned twice is not hidden.
    std::multiset<std::string> out;
    for (auto* r = ListFirstAs<ReportItemRec>(list); r != nullptr; r = ListNextAs(r)) {
        out.insert(RateRow(*r));
    }
    return out;
}

TEST_P(SalesQueriesTest, ActivityBoundsOfEachStatementSideBySide) {
    AddLines();
    // Component lines count whatever their activity; the partner is a row of its own.
    AddLine({"K1", "Brašno", 2, 1, -1, "NE", "", "", "", kFirst, "01", "OP1", "", "", 25.0, "MT1", "D1"},
            "komponente_stavke");
    // Activity 150 joins the line at -1: 2 + 1 = 3 pieces at 1 for partner D1.
    AddLine({"K1", "Brašno", 1, 1, 150, "NE", "", "", "", kFirst, "01", "OP1", "", "", 25.0, "MT1", "D1"},
            "komponente_stavke");
    AddLine({"K1", "Brašno", 1, 1, 0, "NE", "", "", "", kFirst, "01", "OP1", "", "", 25.0, "MT1", "D2"},
            "komponente_stavke");

    // P1 is split here by its rates 25 and 13, while the article readers above merge it into 3@6.
    // P2 at 101 is present as well.
    ASSERT_EQ(mirvex::QDbGetStProiNalog(&conn, list, kFirst, kLast, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReportItemRec>(PerArticle),
              "MT1 P1 Palačinke 1@6 13% kom, MT1 P1 Palačinke 2@6 25% kom, MT1 P2 Kolač 1@7 25% kom, "
              "MT1 Z1 Sladoled 0@-2 25% kom")
        << "no upper bound on aktivna, no trade goods, no recipes; one row per rate";

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetKompUporaba(&conn, list, kFirst, kLast, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReportItemRec>(PerArticle), "MT1 K1 Brašno 3@1 25% kom D1, MT1 K1 Brašno 1@1 25% kom D2");

    // Up to 100, without recipes, summed whatever the article.
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetArhPorStav(&conn, list, kFirst, kLast, "01", errmsg), 1) << errmsg;
    // Lines merge by group, price and rate. "TB 10/25 4" is A1 from both subgroups and both
    // closings, 2 + 1 + 1; "TB 1/25 2" joins the line without a code and N1. "2_J 6/25 0" is P1's
    // 2 less Z1's 2, and a quantity of zero still gives a row. A2 at 100 counts, A3 and P2 at 101
    // do not.
    EXPECT_EQ(RateSet(list), (std::multiset<std::string>{
                                 "TB 10/25 4", "TB 13/25 1", "TB 5/25 4", "TU 20/25 1", "2_J 6/25 0",
                                 "2_J 5/25 2", "TB 1/25 2", "TB 2/25 1", "TB 30/25 1", "2_J 6/13 1"}));
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetSkupniPorStav(&conn, list, "01", "ZAK240000002", errmsg), 1) << errmsg;
    EXPECT_EQ(RateSet(list), (std::multiset<std::string>{"TB 10/25 1"}));
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetSkupniPorStav(&conn, list, "01", "ZAK240000009", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);
    // Cut to twelve characters this would be ZAK240000002, which has a row, so an empty list shows
    // that the number is not shortened.
    ASSERT_EQ(mirvex::QDbGetSkupniPorStav(&conn, list, "01", "ZAK2400000021", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u) << "a closing number one character too long";

    // Sales by group: up to 100, without recipes.
    ListClear(list);
    // Here prodajna is the value of the whole group, not a unit price. TB/P1 is 43 for A1, 20 for
    // A2, 30 for A7, 2 for L1 and 1 each for N1 and the line without a code: 97.
    ASSERT_EQ(mirvex::QDbGetArhKnUpTav(&conn, list, kFirst, kLast, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReportItemRec>([](const ReportItemRec& r) {
                  return std::string(r.sif_gr) + "/" + r.sif_pod + " " + Num(r.prodajna);
              }),
              "2_J/J1 16, TB/P1 97, TB/P2 10, TU/U1 20");
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetKonKnUpTav(&conn, list, kFirst, kLast, "01", "OP2", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReportItemRec>([](const ReportItemRec& r) {
                  return std::string(r.sif_gr) + "/" + r.sif_pod + " " + Num(r.prodajna);
              }),
              "TB/P1 30");

    fake->FailOpen("arh_porstav_cursor", 5);
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetArhPorStav(&conn, list, kFirst, kLast, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading arh_porstav_cursor :\n "));
}

// Holds the single read of a day to the same result as listing its closings and reading them one
// by one. The sample mixes in what could break that: another register, the next day, a number that
// is no closing, a duplicate header and a closing without lines.
TEST_P(SalesQueriesTest, RateSumsOfEveryClosingOfADayAtOnceAsClosingByClosing) {
    // clang-format off
    const Line lines[] = {
        {"A1", "Kava", 2, 10}, {"A1", "Kava", 1, 10}, {"B1", "Sok", 1, 4, 0, "NE", "2_J"},
        {"C1", "Vino", 1, 30, 0, "NE", "TB", "P1", "", kFirst, "01", "OP1", "00000012", "", 13.0},
        {"A4", "Pizza", 2, 8, 0, "DA"}, {"A3", "Sok", 1, 3, 101},
        {"A1", "Kava", 5, 10, 0, "NE", "TB", "P1", "", "ZAK240000002"},
        {"A1", "Kava", 7, 10, 0, "NE", "TB", "P1", "", kFirst, "02"},
        {"A1", "Kava", 50, 10, 0, "NE", "TB", "P1", "", kLast},            // a closing of the next day
        {"A1", "Kava", 60, 10, 0, "NE", "TB", "P1", "", "DRP240000001"},   // not a closing
    };
    // clang-format on
    for (const Line& l : lines) {
        AddLine(l);
    }
    // Stored out of order, one closing twice, one without lines.
    for (const dbtest::HeaderSpec& h :
         {dbtest::HeaderSpec{"ZAK240000002", "05.03.2024", ""},
          dbtest::HeaderSpec{kFirst, "05.03.2024", "", "", "02"},
          dbtest::HeaderSpec{kFirst, "05.03.2024", ""}, dbtest::HeaderSpec{"ZAK240000009", "05.03.2024", ""},
          dbtest::HeaderSpec{kFirst, "05.03.2024", ""}, dbtest::HeaderSpec{kLast, "06.03.2024", ""},
          dbtest::HeaderSpec{"DRP240000001", "05.03.2024", ""}}) {
        ASSERT_GT(AddHeader("glava_dokumenta", h), 0) << errmsg;
    }
    // Closing by closing; within a closing the rows come in no set order.
    std::vector<std::multiset<std::string>> closingByClosing;
    OwnedList closings;
    OwnedList one;
    ASSERT_EQ(mirvex::QDbGetLstZakDan(&conn, closings.get(), "05.03.2024", errmsg), 1) << errmsg;
    for (const auto* c = ListFirstAs<TextRowRec>(closings.get()); c != nullptr; c = ListNextAs(c)) {
        ListClear(one.get());
        ASSERT_EQ(mirvex::QDbGetSkupniPorStav(&conn, one.get(), c->code, c->number, errmsg), 1) << errmsg;
        closingByClosing.push_back(RateSet(one.get()));
    }
    // Closing 1 of register 01 twice, closings 2 and 9, and closing 1 of register 02. The
    // duplicate counts twice, and closing 9 adds an empty set.
    ASSERT_EQ(closingByClosing.size(), 5u);

    ASSERT_EQ(mirvex::QDbGetDaySkupniPorStav(&conn, list, "05.03.2024", errmsg), 1) << errmsg;
    // The order is register, then closing number: the three rows of closing 1 appear twice, then
    // quantity 5 from closing 2 and 7 from register 02. Quantity 3 is 2 + 1 of A1.
    EXPECT_EQ(
        Rows<ReportItemRec>(RateRow),
        "2_J 4/25 1, TB 10/25 3, TB 30/13 1, 2_J 4/25 1, TB 10/25 3, TB 30/13 1, TB 10/25 5, TB 10/25 7");
    std::vector<std::multiset<std::string>> atOnce;
    const auto* r = ListFirstAs<ReportItemRec>(list);
    for (const std::multiset<std::string>& closing : closingByClosing) {
        atOnce.emplace_back();
        // The flat list does not mark where a closing ends, so it is cut by the size of each
        // closing's own result; an empty closing takes no rows. The null test makes a list that is
        // too short fail the comparison instead of being read past its end.
        for (size_t i = 0; i < closing.size() && r != nullptr; ++i, r = ListNextAs(r)) {
            atOnce.back().insert(RateRow(*r));
        }
    }
    EXPECT_EQ(atOnce, closingByClosing);
    EXPECT_EQ(r, nullptr) << "no rows beyond the closings'";

    ListClear(list);
    fake->FailOpen("skupni_porstav_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetDaySkupniPorStav(&conn, list, "05.03.2024", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading skupni_porstav_cursor :\n "));
    EXPECT_EQ(ListCount(list), 0u);
}

// Each line is 1 x 0.125, rounded to 0.13, so two give 0.26; rounding only the sum would give
// 0.25.
TEST_P(SalesQueriesTest, EachLineValueIsRoundedToCentsBeforeItIsSummed) {
    const char closing[] = "ZAK240000005";
    for (int i = 0; i < 2; ++i) {
        AddLine({"R1", "Bombon", 1, 0.125, 0, "NE", "TC", "P1", "", closing});
    }
    ASSERT_EQ(mirvex::QDbGetArhKnUpTav(&conn, list, closing, closing, "01", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 1u);
    EXPECT_DOUBLE_EQ(ListFirstAs<ReportItemRec>(list)->prodajna, 0.26);
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesQueriesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
