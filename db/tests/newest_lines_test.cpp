/*
 * Checks how the newest purchase or receipt line of an article is found, for one code or many at
 * once, and how a long list of stock states is saved. Line stores rows with a distinct price each,
 * so an expected price tells which row a reader chose. The set readers fill a NewestLines looked
 * up through CodeKey, and their answers are compared with those of the one-code readers. On SQLite
 * the statement a reader opened is also asked for its plan. The fixture's fake connection makes
 * chosen statements fail, to show what an error leaves behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "db/tests/document_fixture.h"
#include "common/text.h"

namespace {

class NewestLinesTest : public dbtest::DocumentTest {
protected:
    // Rows added later count as entered later, so the order of the calls decides between lines of
    // the same day.
    void Line(const char* table, const char* code, const char* number, const char* date, double price,
              const char* centre = "4001") {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.datum_promjene, date);
        dbaccess::CopyKey(r.sifra_mjesta_troska, centre);
        // Builds the posting day from day and month, with the year fixed at 2024: "10.03.2024"
        // gives 20240310, and so does "10.03.2023". The date must have the form dd.mm.yyyy,
        // because stoi throws on anything that does not start with a number.
        r.dnevnik_knjizenja = 20240000 + 100 * std::stoi(std::string(date).substr(3, 2)) +
                              std::stoi(std::string(date).substr(0, 2));
        r.cijena_dva = price;
        Insert(table, kItemFields, &r);
    }
};

// The set readers give for every code what the reader of one code gives.
TEST_P(NewestLinesTest, EveryCodeAsItsOwnReaderGivesIt) {
    Line("stavke_dokumenata", "A", "DRP240000001", "10.03.2024", 1);
    Line("stavke_dokumenata", "A", "DRI240000002", "10.03.2024", 2);  // same day, entered later
    Line("stavke_dokumenata", "A", "DRP250000001", "10.01.2025", 3);  // after the date
    Line("stavke_dokumenata", "A", "ZAK240000001", "11.03.2024", 4);  // no receipt
    Line("stavke_dokumenata", "B", "DRP230000001", "10.03.2023", 5);  // an earlier year
    Line("stavke_dokumenata", "B", "DRP240000009", "10.03.2024", 6, "4002");
    Line("komponente_stavke", "K", "DKP240000001", "01.02.2024", 7);
    Line("komponente_stavke", "K", "DKI240000001", "01.07.2024", 8);
    db::NewestLines purchases;
    // For A the lines priced 1 and 2 share the latest day within the limit and the later entry
    // wins. For B the line priced 6 is newer but of cost centre 4002, which leaves the one from
    // 2023.
    ASSERT_EQ(db::ReadNewestGoodsPurchases("4001", "31.12.2024", purchases, errmsg), 1) << errmsg;
    db::NewestLines receipts;
    ASSERT_EQ(db::ReadNewestGoodsReceipts("4001", 2024, receipts, errmsg), 1) << errmsg;
    db::NewestLines components;
    // The bounds are posting days, both in the form Line builds: 01.02. becomes 20240201 and is
    // inside, 01.07. becomes 20240701 and is past 20240630.
    ASSERT_EQ(db::ReadNewestComponentReceipts("4001", 20240101, 20240630, components, errmsg), 1) << errmsg;
    EXPECT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[db::CodeKey("A")].cijena_dva, 2);
    EXPECT_EQ(purchases[db::CodeKey("B")].cijena_dva, 5);
    // B is missing although Line gave its 2023 row a posting day in 2024, so the posting day is
    // not what decides the year here.
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[db::CodeKey("A")].cijena_dva, 2);
    EXPECT_EQ(components.size(), 1u);
    EXPECT_EQ(components[db::CodeKey("K")].cijena_dva, 7);
    for (const char* code : {"A", "B"}) {
        ItemRec one{};
        ASSERT_EQ(QDbGetLastZadCijena(&conn, &one, "4001", code, "31.12.2024", errmsg), 1);
        // Comparing document numbers shows that both ways chose the same row.
        EXPECT_STREQ(one.broj_ulaza, purchases[db::CodeKey(code)].broj_ulaza) << code;
    }

    // The form for named codes: the same lines for those codes (in any case), none for a code
    // without purchases, one longer than the column or one of another cost centre only.
    Line("stavke_dokumenata", "C", "drp240000003", "01.02.2024", 9);  // the kind in small letters
    // Entered after the line priced 9 and on the same day, so it would win if the cost centre were
    // ignored.
    Line("stavke_dokumenata", "C", "DRI240000004", "01.02.2024", 10, "4002");
    Line("stavke_dokumenata", "D", "DRP240000005", "01.02.2024", 11, "4002");
    Line("stavke_dokumenata", "čaj", "DRP240000006", "01.02.2024", 12);  // found as "ČAJ" too
    // Four of these are found: "a", "B", "C" and "ČAJ". D has purchases only in cost centre 4002,
    // K only among the component lines, and the long code fits no column value.
    const std::vector<const char*> codes{"a", "B", "C", "D", "K", "AXXXXXXXXXXXXXXXX", "ČAJ"};
    db::NewestLines named;
    ASSERT_EQ(db::ReadNewestGoodsPurchases("4001", "31.12.2024", codes, named, errmsg), 1) << errmsg;
    EXPECT_EQ(named.size(), 4u);
    // The row was stored as "čaj" and is looked up with capitals and a trailing blank, so CodeKey
    // has to fold both, letters outside ASCII included.
    EXPECT_EQ(named[db::CodeKey("ČAJ ")].cijena_dva, 12);
    EXPECT_EQ(named[db::CodeKey("A")].id, purchases[db::CodeKey("A")].id);
    EXPECT_EQ(named[db::CodeKey("B")].id, purchases[db::CodeKey("B")].id);
    EXPECT_EQ(named[db::CodeKey("C")].cijena_dva, 9);
    db::NewestLines early;
    // One day before A's first purchase, so A must be absent altogether, while B still has its
    // line from 2023.
    ASSERT_EQ(db::ReadNewestGoodsPurchases("4001", "09.03.2024", codes, early, errmsg), 1) << errmsg;
    EXPECT_EQ(early.count(db::CodeKey("A")), 0u);
    EXPECT_EQ(early[db::CodeKey("B")].cijena_dva, 5);
}

// More codes than one SQLite statement takes, and a failing statement.
TEST_P(NewestLinesTest, PurchasesOfManyNamedCodes) {
    // Stores R1, R3 and so on up to R1999, each with its number as the price. Raw SQL takes the
    // date as yyyy-mm-dd, whereas Line hands dd.mm.yyyy to Insert.
    Exec("INSERT INTO stavke_dokumenata (sifra_robe, broj_ulaza, datum_promjene, sifra_mjesta_troska, cijena_dva) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) SELECT 'R' || CAST(i AS "
         "TEXT), 'DRP240000001', '2024-03-01', '4001', i FROM n WHERE i % 2 = 1");
    std::vector<std::string> texts;
    for (int i = 1; i <= 2000; ++i) {
        texts.push_back(StrPrintf("R%d", i));
    }
    // The pointers are taken only once texts is complete. Growing the vector moves its strings,
    // and short ones keep their characters inside the object, so pointers taken earlier would
    // dangle.
    std::vector<const char*> codes;
    for (const std::string& t : texts) {
        codes.push_back(t.c_str());
    }
    db::NewestLines out;
    ASSERT_EQ(db::ReadNewestGoodsPurchases("4001", "31.12.2024", codes, out, errmsg), 1) << errmsg;
    // All 2000 codes are asked for, but only the odd half has a row; codes without a purchase get
    // no entry.
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_EQ(out[db::CodeKey("R1999")].cijena_dva, 1999);

    // Every opening attempt has to fail; with fewer failures a repeated attempt could still
    // succeed.
    fake->FailOpen("last_zadcjenaroba_cursor", dbaccess::kOpenAttempts);
    EXPECT_EQ(db::ReadNewestGoodsPurchases("4001", "31.12.2024", codes, out, errmsg), 0);
    EXPECT_THAT(errmsg, testing::HasSubstr("last_zadcjenaroba_cursor"));
}

// Every reader of the newest purchase finds it through the index over the purchase lines, not by
// walking the cost centre's sales: a statement that binds its kinds cannot use that partial index.
TEST_P(NewestLinesTest, PurchaseReadersGoThroughThePurchaseIndex) {
    // A register's sales of two articles around their few purchases.
    Exec("INSERT INTO stavke_dokumenata (sifra_robe, broj_ulaza, datum_promjene, dnevnik_knjizenja, "
         "sifra_mjesta_troska, cijena_dva) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
         "4000) SELECT CASE WHEN i % 2 = 0 THEN 'A' ELSE 'B' END, 'ZAK24' || CAST(100000 + i / 100 AS TEXT), "
         "'2024-05-01', 20240501, '4001', 0 FROM n");
    // The sales above are dated 01.05.2024, later than the purchases of A, and have price 0. A
    // reader that let sales through would give 0 instead of a purchase price.
    Line("stavke_dokumenata", "A", "DRP240000001", "10.03.2024", 1);
    // Wins over the line priced 1 as the later entry of that day, and shows that a kind in small
    // letters is found through the index too.
    Line("stavke_dokumenata", "A", "dri240000002", "10.03.2024", 2);  // same day, entered later
    Line("stavke_dokumenata", "A", "DRP240000003", "10.03.2024", 3, "4002");
    Line("stavke_dokumenata", "B", "DRI230000001", "01.02.2023", 4);
    // Separates the expected pairs: readers limited to 31.05.2024 give 4 for B, those reaching
    // past 01.06.2024 give 5.
    Line("stavke_dokumenata", "B", "DRP240000004", "01.06.2024", 5);  // after the day asked for
    // Gathers the statistics the planner chooses by, so it has to follow the inserts and come
    // before the reads.
    Exec("ANALYZE");

    const std::vector<const char*> codes{"A", "B"};
    // Each reader gives the prices it finds for A and B (0 where none).
    using Prices = std::pair<double, double>;
    // Tests with count before calling at, which throws for a missing key; a code that was not
    // found becomes price 0.
    auto ofSet = [](const db::NewestLines& out) {
        const auto price = [&](const char* code) {
            return out.count(db::CodeKey(code)) != 0 ? out.at(db::CodeKey(code)).cijena_dva : 0;
        };
        return Prices{price("A"), price("B")};
    };
    // Both rows start zeroed and a return of 1 is demanded even when nothing is found. The 2023
    // case relies on this: A has no purchase in that year and has to stay at 0.
    auto ofOne = [&](const std::function<int(const char*, ItemRec*)>& read) {
        ItemRec a{};
        ItemRec b{};
        EXPECT_EQ(read("A", &a), 1) << errmsg;
        EXPECT_EQ(read("B", &b), 1) << errmsg;
        return Prices{a.cijena_dva, b.cijena_dva};
    };
    // The readers are held as functions and run only in the loop below, one at a time, so that
    // each can be followed by a look at its own statement.
    struct Case {
        const char* what;
        const char* cursor;
        std::function<Prices()> read;
        Prices expected;
    };
    const Case cases[] = {
        {"to a day, every code", "last_zadcjenaroba_cursor",
         [&] {
             db::NewestLines out;
             EXPECT_EQ(db::ReadNewestGoodsPurchases("4001", "31.05.2024", out, errmsg), 1) << errmsg;
             return ofSet(out);
         },
         {2, 4}},
        {"to a day, named codes", "last_zadcjenaroba_cursor",
         [&] {
             db::NewestLines out;
             EXPECT_EQ(db::ReadNewestGoodsPurchases("4001", "31.05.2024", codes, out, errmsg), 1) << errmsg;
             return ofSet(out);
         },
         {2, 4}},
        {"posted within days, named codes", "god_zadcjenaroba_cursor",
         [&] {
             db::NewestLines out;
             // Line posted B's 2023 purchase as 20240201, so both lines of B are within the bounds
             // and the one posted 20240601 wins.
             EXPECT_EQ(db::ReadNewestGoodsPurchasesWithin("4001", 20240101, 20241231, codes, out, errmsg), 1)
                 << errmsg;
             return ofSet(out);
         },
         {2, 5}},
        {"of the year, every code", "last_roba_cursor",
         [&] {
             db::NewestLines out;
             EXPECT_EQ(db::ReadNewestGoodsReceipts("4001", 2024, out, errmsg), 1) << errmsg;
             return ofSet(out);
         },
         {2, 5}},
        {"of the year, one code", "last_roba_cursor",
         [&] {
             return ofOne([&](const char* code, ItemRec* r) {
                 // Asks for 2023, unlike the case before it, so that the earlier line of B is the
                 // right answer.
                 return QDbGetLastRobaUlaz(&conn, r, "4001", code, 2023, errmsg);
             });
         },
         {0, 4}},
        {"any year, one code", "roba_lst_cursor",
         [&] {
             return ofOne(
                 [&](const char* code, ItemRec* r) { return QDbGetLstRobaStav(&conn, r, "4001", code, errmsg); });
         },
         {2, 5}},
        {"to a day, one code", "last_zadcjenaroba_cursor",
         [&] {
             return ofOne([&](const char* code, ItemRec* r) {
                 return QDbGetLastZadCijena(&conn, r, "4001", code, "31.05.2024", errmsg);
             });
         },
         {2, 4}},
        {"posted within days, one code", "god_zadcjenaroba_cursor",
         [&] {
             ItemRec a{};
             EXPECT_EQ(QDbGetGodNabRobe(&conn, &a, "4001", "A", 20240101, 20241231, errmsg), 1) << errmsg;
             // Only A is read here; the 0 stands in for B to fit the common pair.
             return Prices{a.cijena_dva, 0};
         },
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(), c.expected);
        if (fake->engine() != sql::Engine::Sqlite) {
            continue;  // the plan is asked of SQLite; PostgreSQL's depends on its statistics
        }
        // Several readers open a cursor of the same name, so the plan is asked for right after the
        // read, before the next case opens that name again.
        const std::string plan = PlanOf(c.cursor);
        ASSERT_FALSE(plan.empty());
        EXPECT_THAT(plan, testing::HasSubstr("INDEX stavke_dokumenata_nabava")) << fake->OpenedText(c.cursor);
    }
}

// More rows than one SQLite statement takes: every one is stored, nothing of another cost centre.
TEST_P(NewestLinesTest, StatesOfALongListAreStoredWhole) {
    // Creates articles 1 to 10001 in cost centre 4001 with quantity 0 and no date text, and a
    // second article 7 in 4002 that the save must not touch.
    Exec("INSERT INTO cjenici (sifra_robe, sifra_mjesta_troska, ulazna_kolicina, opis_sif_nom) WITH RECURSIVE "
         "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10001) SELECT CAST(i AS TEXT), '4001', 0, '' "
         "FROM n UNION ALL SELECT '7', '4002', 0, ''");
    OwnedList list;
    for (int i = 1; i <= 10001; ++i) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, NumberText(i).c_str());
        dbaccess::CopyKey(r.sifra_mjesta_troska, "4001");
        dbaccess::CopyKey(r.opis_sif_nom, "30.06.2024");
        // The quantity equals the article code, so a value stored on the wrong row can be
        // recognised.
        r.ulazna_kolicina = i;
        ListAppendCopy(list.get(), &r, sizeof r);
    }
    // A row without an article code, marked "<break>" in the cost centre. The save has to succeed
    // with it in the list and still store all 10001 real rows.
    ItemRec marker{};
    dbaccess::CopyKey(marker.sifra_mjesta_troska, "<break>");
    ListAppendCopy(list.get(), &marker, sizeof marker);
    ASSERT_EQ(QDbSaveStanjeRobeList(&conn, list.get(), "4001", errmsg), 1) << errmsg;
    // Counts only rows whose quantity matches their own code: article 37 must hold 37. Rows
    // shifted against each other between two statements would lower the count.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE opis_sif_nom = '30.06.2024' AND ulazna_kolicina = "
                    "CAST(sifra_robe AS INTEGER)"),
              10001);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_mjesta_troska = '4002' AND opis_sif_nom = ''"), 1);

    // A failing statement stores none of them (on SQLite the second of them).
    Exec("UPDATE cjenici SET opis_sif_nom = ''");
    fake->FailAfter(sql::FakeOp::Execute, "UPDATE cjenici", fake->engine() == sql::Engine::Postgres ? 0 : 1);
    EXPECT_EQ(QDbSaveStanjeRobeList(&conn, list.get(), "4001", errmsg), 0);
    // On SQLite one UPDATE has already gone through when the next one fails, so a count of 0 shows
    // that its rows were rolled back as well.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE opis_sif_nom <> ''"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, NewestLinesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
