/*
 * Checks the stock sums of merchandise and recipe components, the readers of the newest receipt
 * line, the product cost lists and the component ledger. Helpers insert lines, recipes and prices,
 * the functions under test fill a single record or the fixture's shared list, and Take copies that
 * list out and empties it. The stock list functions work on what an earlier call put in the list,
 * so the call that lists the articles or components must come first. Faults armed on the fake
 * session drive the error paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/register_comm.h"
#include "db/component_ledger.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/recipe_lines.h"
#include "db/stock_states.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::HasSubstr;

constexpr char kCentre[] = "4001";
// The year goes with the two digits after the letters of a document number, as in DRP24. The days
// are written yyyymmdd and both ends of the range count: the fixture has counted lines on kFirst
// and on kLast.
constexpr int32_t kYear = 2024;
constexpr int32_t kFirst = 20240101;
constexpr int32_t kLast = 20240630;
// Stored as arhivski_broj of the recipe lines and passed to the readers that select by recipe
// version.
constexpr int32_t kVersion = 5;

// Describes a line for any of the tables used here. The defaults make an active line without
// recipe in group TB at kCentre, so a test spells out only what differs. It is filled by position,
// so changing the order of the fields silently changes the meaning of the calls.
struct LineSpec {
    const char* table;
    const char* code;
    const char* number;  // broj_ulaza
    int32_t day;         // dnevnik_knjizenja
    double quantity;
    const char* group = "TB";
    int32_t active = 0;
    const char* recipe = "NE";
    int32_t offer = 0;  // grupa_ponude
    const char* date = "15.03.2024";
    const char* centre = kCentre;
    const char* daily = "";
    double price = 0.0;
    const char* reg = "01";
};

// The table name is not part of the record; Add uses it to choose where to insert. The code also
// serves as the name, and the date fills both datum_promjene and za_datum.
ItemRec MakeLine(const LineSpec& s) {
    // Value initialisation leaves the fields not set below at zero or empty, among them
    // ulazna_kolicina, which a later test relies on.
    ItemRec r{};
    dbaccess::CopyKey(r.sifra_robe, s.code);
    dbaccess::CopyKey(r.roba, s.code);
    dbaccess::CopyKey(r.broj_ulaza, s.number);
    dbaccess::CopyKey(r.datum_promjene, s.date);
    dbaccess::CopyKey(r.za_datum, s.date);
    dbaccess::CopyKey(r.sifra_mjesta_troska, s.centre);
    dbaccess::CopyKey(r.sif_gr, s.group);
    dbaccess::CopyKey(r.ima_normativ, s.recipe);
    dbaccess::CopyKey(r.dnevni, s.daily);
    dbaccess::CopyKey(r.sifra_blagajne, s.reg);
    dbaccess::CopyKey(r.jedinica_mjere, "kom");
    r.dnevnik_knjizenja = s.day;
    r.kolicina = s.quantity;
    r.aktivna = s.active;
    r.grupa_ponude = s.offer;
    r.cijena_dva = s.price;
    return r;
}

class StockStatesTest : public dbtest::DocumentTest {
protected:
    void Add(const LineSpec& s) {
        // Insert gives 0 on failure. The assertion leaves only Add, so a test goes on without the
        // line but is marked as failed.
        const ItemRec r = MakeLine(s);
        ASSERT_NE(Insert(s.table, kItemFields, &r), 0) << errmsg;
    }
    // Share is the amount of the component in one article and loss is a percentage on top: share
    // 0.5 with loss 50 uses 0.5 x 1.5 = 0.75 per article sold.
    void AddRecipe(const char* article, const char* component, double share, double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = kVersion;
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, component);
        dbaccess::CopyKey(r.jedinica_mjere_komponente, "kg");
        dbaccess::CopyKey(r.datum_aktiviranja, "01.01.2024");
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_NE(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }
    // Calling this twice for one article gives it two price rows, which the lists join and
    // average. A different name keeps such rows apart, which is what the last parameter is for.
    void AddPrice(const char* code, const char* group, double price, const char* reg = "01",
                  const char* name = nullptr) {
        ItemRec r = MakeLine({"cjenici", code, "", 0, 0.0, group, 0, "NE", 0, "01.01.2024", kCentre, "", 0.0, reg});
        if (name != nullptr) {
            dbaccess::CopyKey(r.roba, name);
        }
        r.prodajna = price;
        ASSERT_NE(Insert("cjenici", kItemFields, &r), 0) << errmsg;
    }
    // Rec must be the type the list really holds, since the elements are only cast to it.
    template <class Rec>
    std::vector<Rec> Take() {
        std::vector<Rec> rows;
        for (auto* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
            // The records are copied by value, so they stay valid after the list is cleared.
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }

    // Merchandise M1 (state 93) with one excluded line per filter; component K1 (state 46.5) used
    // by P1 (sold 10, share 0.5, loss 50 %) and P2 (sold 3, share 2); P3 has share 0.
    void Fixture() {
        const char* S = "stavke_dokumenata";
        const char* D = "dnevni_racuni";
        const char* K = "komponente_stavke";
        // M1 receipts: counted whatever aktivna.
        Add({S, "M1", "DRP240000001", kFirst, 100});
        // Inactive, yet counted: aktivna matters for the issues and not for the receipts.
        Add({S, "M1", "DRI240000001", 20240301, 10, "TB", -1});
        Add({S, "M1", "DRP230000009", 20240301, 1000});                      // year prefix
        Add({S, "M1", "DRP240000002", 20231231, 1000});                      // before the range
        Add({S, "M1", "DRP240000003", 20240701, 1000});                      // after the range
        Add({S, "M1", "DRP240000004", 20240301, 1000, "TU"});                // a service line
        Add({S, "M1", "DRP240000005", 20240301, 1000, "TB", 0, "NE", 0, "15.03.2024", "4002"});  // cost centre
        // M1 issues.
        Add({S, "M1", "ZAK240000001", 20240301, 5});
        Add({S, "M1", "IRP240000001", 20240301, 3});
        Add({S, "M1", "IRI240000001", kLast, 2});
        Add({S, "M1", "ZAK240000002", 20240301, 1000, "TB", -1});            // inactive
        Add({S, "M1", "ZAK240000003", 20240301, 1000, "TB", 100});           // aktivna 100
        Add({S, "M1", "ZAK240000004", 20240301, 1000, "TB", 0, "DA"});       // with recipe
        Add({S, "M1", "GPI240000001", 20240301, 1000});                      // manual order
        // M1 daily lines.
        Add({D, "M1", "", 0, 7, "TB", 0, "NE", 0, "30.06.2024"});
        // Same article and a date within the range, but marked NAR in dnevni, which keeps it out
        // of the sum.
        Add({D, "M1", "", 0, 1000, "TB", 0, "NE", 0, "15.03.2024", kCentre, "NAR"});
        Add({D, "M1", "", 0, 1000, "TB", 0, "NE", 0, "01.07.2024"});
        Add({D, "M1", "", 0, 1000, "TB", 0, "NE", 0, "31.12.2023"});
        Add({D, "M1", "", 0, 1000, "TB", -1});
        // K1 component lines.
        Add({K, "K1", "DKP240000001", kFirst, 50});
        // K1 receives 50 + 20 = 70 and has direct uses of 3 + 2 + 1 + 4 = 10, so its own lines
        // leave 60.
        Add({K, "K1", "DKI240000001", kLast, 20});
        Add({K, "K1", "DKP230000001", 20240301, 1000});
        Add({K, "K1", "DKP240000002", 20240701, 1000});
        Add({K, "K1", "ZAK240000001", 20240301, 3});
        Add({K, "K1", "IRP240000001", 20240301, 2});
        Add({K, "K1", "IRI240000001", 20240301, 1});
        // A GPI document counts as a use of a component, although the same kind is left out of the
        // issues of M1.
        Add({K, "K1", "GPI240000001", 20240301, 4});
        // P1 and P2 sold.
        Add({S, "P1", "ZAK240000001", 20240301, 4, "2_"});
        // P1 sells 4 + 2 on documents and 4 on daily lines, 10 in all. The GPI line belongs to
        // that figure.
        Add({S, "P1", "GPI240000001", 20240301, 2, "2_"});
        // From here each line of 1000 differs from a counted one in one respect: inactive, group
        // T2, recipe mark DA, offer group 7, a receipt number, or the prefix of another year.
        Add({S, "P1", "ZAK240000005", 20240301, 1000, "2_", -1});
        Add({S, "P1", "ZAK240000006", 20240301, 1000, "T2"});
        Add({S, "P1", "ZAK240000007", 20240301, 1000, "2_", 0, "DA"});
        Add({S, "P1", "ZAK240000008", 20240301, 1000, "2_", 0, "NE", 7});
        Add({S, "P1", "DRP240000009", 20240301, 1000, "2_"});
        Add({S, "P1", "ZAK230000001", 20240301, 1000, "2_"});
        Add({D, "P1", "", 0, 4, "2_"});
        Add({D, "P1", "", 0, 1000, "2_", 0, "NE", 0, "15.03.2024", kCentre, "NAR"});
        // P2 is sold through daily lines only, 3 pieces.
        Add({D, "P2", "", 0, 3, "2_"});
        AddRecipe("P1", "K1", 0.5, 50);
        // The sold articles use 10 x 0.5 x 1.5 = 7.5 and 3 x 2 = 6 of K1, which brings its 60 down
        // to 46.5.
        AddRecipe("P2", "K1", 2, 0);
        AddRecipe("P3", "K1", 0, 0);
        // K2 has no lines of its own, so its state comes from sales alone and goes negative.
        AddRecipe("P1", "K2", 1, 0);
    }
};

TEST_P(StockStatesTest, MerchandiseStatePerArticleAndListAgree) {
    Fixture();
    // Two prices for one article: the list must return M1 once, with the mean of 10 and 20.
    AddPrice("M1", "TB", 10);
    AddPrice("M1", "TB", 20);
    AddPrice("M2", "TB", 5);
    AddPrice("S1", "TU", 5);

    ItemRec one{};
    one.ulazna_kolicina = 1.0;  // the caller's base
    // The function adds to what the field already holds, so the base of 1 gives 1 + 93 = 94.
    // Callers who want the bare state must pass in 0.
    ASSERT_EQ(QDbGetRobaPromet(&conn, &one, kYear, kCentre, "M1", kFirst, kLast, errmsg), 1) << errmsg;
    EXPECT_DOUBLE_EQ(one.ulazna_kolicina, 94.0);

    // Puts the articles in the list; the next call only fills in their states, so the two cannot
    // change places.
    ASSERT_EQ(QDbGetTrgRobaMt(&conn, list, kCentre, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetRobaPrometList(&conn, list, kYear, kCentre, kFirst, kLast, errmsg), 1) << errmsg;
    const auto rows = Take<ItemRec>();
    ASSERT_EQ(rows.size(), 2u);  // M1 once (mean price 15), M2; the service is no merchandise
    EXPECT_STREQ(rows[0].sifra_robe, "M1");
    EXPECT_DOUBLE_EQ(rows[0].prodajna, 15.0);
    EXPECT_DOUBLE_EQ(rows[0].ulazna_kolicina, 93.0);
    EXPECT_STREQ(rows[0].sifra_mjesta_troska, kCentre);
    EXPECT_EQ(rows[0].aktivna, 1);
    // M2 has a price but no movements, and stays listed with a state of 0.
    EXPECT_DOUBLE_EQ(rows[1].ulazna_kolicina, 0.0);

    // Stored and listed again; a differing state splits the article into two rows.
    ItemRec state = rows[0];
    dbaccess::CopyKey(state.opis_sif_nom, "30.06.2024");
    ASSERT_EQ(QDbSaveStanjeRobe(&conn, &state, kCentre, errmsg), 1) << errmsg;
    // The save is by article and cost centre, so both price rows of M1 receive the state.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'M1' AND ulazna_kolicina = 93"), 2);
    // The new row comes with ulazna_kolicina 0 while the older two hold 93, which is the
    // difference that splits M1.
    AddPrice("M1", "TB", 30);
    // The lower-case "m" finds the upper-case codes, so the search ignores case. S1 does not
    // match.
    ASSERT_EQ(QDbGetTrgTraRobe(&conn, list, "m", 1, kCentre, 1, errmsg), 1) << errmsg;
    EXPECT_EQ(dbtest::Codes(Take<ItemRec>()), "M1 M1 M2");
    ItemRec missing{};
    dbaccess::CopyKey(missing.sifra_robe, "NONE");
    // Saving the state of an article without a price row changes nothing and still counts as
    // success.
    EXPECT_EQ(QDbSaveStanjeRobe(&conn, &missing, kCentre, errmsg), 1) << errmsg;

    ASSERT_EQ(QDbGetTrgRobaGr(&conn, list, kCentre, 1, "TU", errmsg), 1) << errmsg;
    EXPECT_EQ(dbtest::Codes(Take<ItemRec>()), "S1");
}

TEST_P(StockStatesTest, ComponentStatePerComponentAndListAgree) {
    Fixture();
    // The dialog's way: receipts and uses, then every article of the component.
    RecipeLineRec k1{};
    // Gives 70 received less 10 used directly. What the sold articles consumed is not in it and is
    // subtracted in the loop below.
    ASSERT_EQ(QDbGetKompPromet(&conn, &k1, kYear, kCentre, "K1", kFirst, kLast, errmsg), 1) << errmsg;
    EXPECT_DOUBLE_EQ(k1.number_1, 60.0);
    ASSERT_EQ(QDbGetNormArtikli(&conn, list, "K1", kVersion, kCentre, errmsg), 1) << errmsg;
    auto articles = Take<RecipeLineRec>();
    ASSERT_EQ(articles.size(), 2u);  // share 0 left out
    // Matched by position, so this relies on the articles arriving as P1, then P2.
    const double expectedSold[] = {10.0, 3.0};
    for (size_t i = 0; i < articles.size(); ++i) {
        RecipeLineRec& a = articles[i];
        ASSERT_EQ(QDbGetArtProdano(&conn, &a, kYear, kCentre, a.sifra_artikla, kFirst, kLast, errmsg), 1) << errmsg;
        EXPECT_DOUBLE_EQ(a.number_1, expectedSold[i]) << a.sifra_artikla;
        // The steps are 60 - 10 x 0.5 x 1.5 = 52.5, then 52.5 - 3 x 2 x 1 = 46.5. The list
        // function further down must reach the same figure by itself.
        k1.number_1 -= a.number_1 * a.udio_komponente * (1 + a.kalo / 100);
    }
    EXPECT_DOUBLE_EQ(k1.number_1, 46.5);

    // As with merchandise, this call lists the components and the next one fills in their states.
    ASSERT_EQ(QDbGetNormKomp(&conn, list, kVersion, kCentre, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetKompStanjeList(&conn, list, kVersion, kYear, kCentre, kFirst, kLast, errmsg), 1) << errmsg;
    auto comps = Take<RecipeLineRec>();
    // K1 appears in three recipes but is listed once; K2 is the other component.
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_STREQ(comps[0].sifra_komponente, "K1");
    EXPECT_DOUBLE_EQ(comps[0].number_1, 46.5);
    EXPECT_DOUBLE_EQ(comps[1].number_1, -10.0);  // K2: P1 sold 10 x 1
    EXPECT_EQ(comps[0].aktivan, 1);

    dbaccess::CopyKey(comps[0].text_1, "30.06.2024");
    ASSERT_EQ(QDbSaveNormArtikli(&conn, &comps[0], kVersion, kCentre, errmsg), 1) << errmsg;
    // All three recipe lines of K1 are updated, including that of P3, whose share of 0 kept it out
    // of the article list.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE sifra_komponente = 'K1' AND number_1 = 46.5"), 3);
    ASSERT_EQ(QDbGetNormTraKomp(&conn, list, 1, "k1", 1, kVersion, kCentre, 0, errmsg), 1) << errmsg;
    // The three recipe lines of K1 come back as a single component, and the lower-case search text
    // matches.
    EXPECT_EQ(Take<RecipeLineRec>().size(), 1u);
}

// Goods received as 2 x 1.500 kg and sold as 30 x 0.100 kg (20 closing lines, 10 daily lines), and a
// component received as 0.3 kg and used by 3 articles of 0.1 kg each: a sum of doubles leaves
// -1.78e-15 or so, stored and printed as -0.000. Each stock is 0, the same on both engines.
TEST_P(StockStatesTest, StocksOfLinesThatCancelAreZero) {
    const char* S = "stavke_dokumenata";
    Add({S, "W1", "DRP240000001", kFirst, 1.5});
    Add({S, "W1", "DRP240000002", kFirst, 1.5});
    const ItemRec sold = MakeLine({S, "W1", "ZAK240000001", 20240301, 0.1});
    // One line inserted here plus 19 repeats makes the 20 closing lines; the daily lines below are
    // 1 + 9 = 10. Together that is 30 x 0.1 = 3, equal to the two receipts of 1.5.
    Repeat(S, kItemFields, Insert(S, kItemFields, &sold), 19);
    const ItemRec daily = MakeLine({"dnevni_racuni", "W1", "", 0, 0.1});
    Repeat("dnevni_racuni", kItemFields, Insert("dnevni_racuni", kItemFields, &daily), 9);
    AddPrice("W1", "TB", 18.90);
    Add({"komponente_stavke", "C1", "DKP240000001", kFirst, 0.3});
    // Three P5 at 0.1 each use up the 0.3 of C1.
    Add({S, "P5", "ZAK240000099", 20240301, 3, "2_"});
    AddRecipe("P5", "C1", 0.1, 0);

    ItemRec one{};
    ASSERT_EQ(QDbGetRobaPromet(&conn, &one, kYear, kCentre, "W1", kFirst, kLast, errmsg), 1) << errmsg;
    EXPECT_EQ(one.ulazna_kolicina, 0.0);
    // Negative zero compares equal to 0.0, so the check above cannot see it; only the sign bit
    // tells, and a set one would print as -0.000.
    EXPECT_FALSE(std::signbit(one.ulazna_kolicina));
    ASSERT_EQ(QDbGetTrgRobaMt(&conn, list, kCentre, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetRobaPrometList(&conn, list, kYear, kCentre, kFirst, kLast, errmsg), 1) << errmsg;
    // Looks at the record inside the list instead of using Take, because the save below still
    // needs the list filled.
    const ItemRec* listed = ListFirstAs<ItemRec>(list);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ulazna_kolicina, 0.0);
    EXPECT_FALSE(std::signbit(listed->ulazna_kolicina));
    ASSERT_EQ(QDbSaveStanjeRobeList(&conn, list, kCentre, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'W1' AND ulazna_kolicina = 0"), 1);
    ListClear(list);

    ASSERT_EQ(QDbGetNormKomp(&conn, list, kVersion, kCentre, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetKompStanjeList(&conn, list, kVersion, kYear, kCentre, kFirst, kLast, errmsg), 1) << errmsg;
    const auto comps = Take<RecipeLineRec>();
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(comps[0].number_1, 0.0);
    EXPECT_FALSE(std::signbit(comps[0].number_1));
}

TEST_P(StockStatesTest, SumFailuresMarkTheRecord) {
    Fixture();
    // A last day that is no date fails the daily sum.
    RecipeLineRec a{};
    // A starting value of 5 makes it visible that a failed sum resets the quantity to 0 and does
    // not leave an old figure standing.
    a.number_1 = 5;
    EXPECT_EQ(QDbGetArtProdano(&conn, &a, kYear, kCentre, "P1", kFirst, 123, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error reading dnevne količine"));
    EXPECT_STREQ(a.text_1, "Error reading ne zaključno stanje !!");
    EXPECT_EQ(a.number_1, 0.0);

    // The fault is chosen by a fragment of the SQL text, so rewording the statement under test can
    // stop it from matching.
    fake->Fail(sql::FakeOp::Execute, "komponente_stavke");
    RecipeLineRec k{};
    EXPECT_EQ(QDbGetKompPromet(&conn, &k, kYear, kCentre, "K1", kFirst, kLast, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error reading zaduženje komponenti"));
    EXPECT_STREQ(k.text_1, "Error reading zaključno stanje !!");

    // This fragment picks the statement for the issues, as the message below confirms; receipts
    // are summed whatever aktivna holds.
    fake->Fail(sql::FakeOp::Execute, "aktivna < 100");
    ItemRec m{};
    EXPECT_EQ(QDbGetRobaPromet(&conn, &m, kYear, kCentre, "M1", kFirst, kLast, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error reading razduženje trgovačke robe"));
    // The failure is written into the record as well as into errmsg, so a record shown later does
    // not pass for one with a true state.
    EXPECT_STREQ(m.opis_sif_nom, "Error reading stanje trgovačke robe !!");

    // A code longer than its column is bound whole and finds nothing.
    ItemRec longCode{};
    ASSERT_EQ(QDbGetRobaPromet(&conn, &longCode, kYear, kCentre, "M1XXXXXXXXXXXXXX", kFirst, kLast, errmsg), 1);
    EXPECT_EQ(longCode.ulazna_kolicina, 0.0);
}

TEST_P(StockStatesTest, RowLimitAndCarryOverChecks) {
    // One count at the row limit and one just above it.
    for (const int n : {50, 51}) {
        if (n == 51) {
            // The rows of the first round have to go, or the second would have 50 more than
            // intended in each group.
            Exec("DELETE FROM cjenici");
        }
        // The recursive query numbers the rows 1 to n and alternates the groups. The second insert
        // copies them under a B code with the groups swapped, so each group ends up with exactly n
        // rows: for 51 that is 25 + 26.
        Exec("INSERT INTO cjenici (sifra_mjesta_troska, sifra_robe, roba, sif_gr, ima_normativ, prodajna, "
             "ulazna_kolicina, opis_sif_nom, jedinica_mjere, sifra_blagajne, knjizio_arhiva, opis_popusta, "
             "posto_poreza, posto_potrosnje, nak_jedinicna_cijena, nak_broj_komada, marza, tecaj_valute_dva) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + NumberText(n) +
             ") SELECT '4001', 'A' || CAST(100 + i AS TEXT), 'x', CASE WHEN i % 2 = 0 THEN 'TB' ELSE '2_' END, "
             "'NE', 1, 0, '', 'kom', '01', '', '', 0, 0, 0, 0, 0, 0 FROM n");
        // Half of the rows are merchandise, half products: list both sets with 2n rows in all.
        Exec("INSERT INTO cjenici (sifra_mjesta_troska, sifra_robe, roba, sif_gr, ima_normativ, prodajna, "
             "ulazna_kolicina, opis_sif_nom, jedinica_mjere, sifra_blagajne, knjizio_arhiva, opis_popusta, "
             "posto_poreza, posto_potrosnje, nak_jedinicna_cijena, nak_broj_komada, marza, tecaj_valute_dva) "
             "SELECT sifra_mjesta_troska, 'B' || sifra_robe, roba, CASE WHEN sif_gr = 'TB' THEN '2_' ELSE 'TB' END, "
             "ima_normativ, prodajna, ulazna_kolicina, opis_sif_nom, jedinica_mjere, sifra_blagajne, knjizio_arhiva, "
             "opis_popusta, posto_poreza, posto_potrosnje, nak_jedinicna_cijena, nak_broj_komada, marza, "
             "tecaj_valute_dva FROM cjenici");
        for (const int all : {0, 1}) {
            SCOPED_TRACE(NumberText(n) + " rows, all " + NumberText(all));
            // With 50 rows, or with all set to 1, the list is complete. With 51 rows and all set
            // to 0 it has 52 records, the last being a marker and not an article.
            const size_t expected = all == 0 && n > 50 ? 52u : static_cast<size_t>(n);
            ASSERT_EQ(QDbGetTrgRobaMt(&conn, list, kCentre, all, errmsg), 1) << errmsg;
            auto goods = Take<ItemRec>();
            ASSERT_EQ(goods.size(), expected);
            // The marker is recognised by "<break>" in the cost centre field; a complete list ends
            // with an ordinary row.
            EXPECT_STREQ(goods.back().sifra_mjesta_troska, expected == 52u ? "<break>" : kCentre);
            ASSERT_EQ(QDbGetProizvodMt(&conn, list, kCentre, all, errmsg), 1) << errmsg;
            auto products = Take<ItemRec>();
            ASSERT_EQ(products.size(), expected);
            EXPECT_STREQ(products.back().sifra_mjesta_troska, expected == 52u ? "<break>" : kCentre);
        }
    }

    DocHeaderRec h = dbtest::MakeHeader({"DKI250000001", "01.01.2025", "", "", "01", kCentre});
    ASSERT_NE(Insert("komponente_glava", kDocHeaderFields, &h), 0);
    h = dbtest::MakeHeader({"DRI250000001", "01.01.2025", "", "", "01", kCentre});
    ASSERT_NE(Insert("glava_dokumenta", kDocHeaderFields, &h), 0);
    // The result has three values: 1 when the document exists at the cost centre, 2 when it does
    // not, and 0 when the query fails.
    EXPECT_EQ(QDbCheckFirstInv(&conn, "DKI250000001", kCentre, errmsg), 1);
    EXPECT_EQ(QDbCheckFirstInv(&conn, "DKI250000001", "4002", errmsg), 2);
    EXPECT_EQ(QDbCheckTrgFirstInv(&conn, "DRI250000001", kCentre, errmsg), 1);
    EXPECT_EQ(QDbCheckTrgFirstInv(&conn, "DRI250000002", kCentre, errmsg), 2);
    fake->Fail(sql::FakeOp::Execute, "COUNT(*) FROM glava_dokumenta");
    // The document exists, so the 0 can only come from the failed query.
    EXPECT_EQ(QDbCheckTrgFirstInv(&conn, "DRI250000001", kCentre, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error  QDbCheckTrgFirstInv"));
}

TEST_P(StockStatesTest, RegisterCostCentreOfMerchandiseLines) {
    AddPrice("M1", "TB", 10, "01");
    AddPrice("S1", "TU", 10, "01");
    AddPrice("R1", "TB", 10, "01");
    // AddPrice writes NE as the recipe mark, so R1 is switched to DA afterwards.
    Exec("UPDATE cjenici SET ima_normativ = 'DA' WHERE sifra_robe = 'R1'");
    AddPrice("M2", "TB", 10, "02");
    for (const char* code : {"M1", "S1", "R1", "M2"}) {
        // This record goes straight into the list and not into a table, hence the empty table
        // name.
        ItemRec r = MakeLine({"", code, "", 0, 1});
        // The list takes a copy, so the local record may end with the loop pass.
        ListAppendCopy(list, &r, sizeof r);
    }
    ASSERT_EQ(QDbGetRobaMt(&conn, list, "01", errmsg), 1) << errmsg;
    const auto rows = Take<ItemRec>();
    // M1 is merchandise without recipe, priced at register 01, and is the one article to receive
    // the cost centre.
    EXPECT_STREQ(rows[0].sifra_objekta, kCentre);
    EXPECT_STREQ(rows[0].tarifa, "");
    // The others fail one condition each: S1 is a service, R1 has a recipe, and M2 is priced at
    // register 02. They keep an empty cost centre and get the mark S.
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_STREQ(rows[i].sifra_objekta, "") << rows[i].sifra_robe;
        EXPECT_STREQ(rows[i].tarifa, "S") << rows[i].sifra_robe;
    }
}

// ---- newest lines ----------------------------------------------------------------------------

TEST_P(StockStatesTest, NewestLineReaders) {
    const char* S = "stavke_dokumenata";
    const char* K = "komponente_stavke";
    // The quantities 1 to 5 differ so that the quantity in a result tells which line was found.
    Add({S, "A1", "DRP240000001", 20240203, 1, "TB", 0, "NE", 0, "03.02.2024"});
    Add({S, "A1", "DRI240000002", 20240515, 2, "TB", 0, "NE", 0, "15.05.2024"});
    Add({S, "A1", "DRP240000003", 20240515, 3, "TB", 0, "NE", 0, "15.05.2024"});  // same date, higher id
    Add({S, "A1", "DRP230000001", 20240601, 4, "TB", 0, "NE", 0, "01.06.2024"});  // prefix of 2023
    Add({S, "A1", "ZAK240000001", 20240701, 5, "TB", 0, "NE", 0, "01.07.2024"});  // another kind
    Add({K, "C1", "DKP240000001", 20240203, 1, "", 0, "NE", 0, "03.02.2024"});
    Add({K, "C1", "DKI230000001", 20240301, 2, "", 0, "NE", 0, "01.03.2024"});

    // The call is kept in a std::function so that the table can list readers with different
    // parameters and the loop can run each on a fresh record.
    struct Case {
        const char* what;
        std::function<int(ItemRec*)> call;
        int result;
        double quantity;  // of the line found; 0 none
    };
    // For the year 2024 two lines share the date 15.05.2024 and the higher id wins, giving 3. Year
    // 2023 goes by the number prefix, not the posting day, and gives 4. Without a year the latest
    // date wins, again 4, since the later ZAK line is no receipt. The upper limits are inclusive:
    // 15.05. finds 3, one day less falls back to 1.
    const Case cases[] = {
        {"year 2024", [&](ItemRec* r) { return QDbGetLastRobaUlaz(&conn, r, kCentre, "A1", 2024, errmsg); }, 1, 3},
        {"year 2023", [&](ItemRec* r) { return QDbGetLastRobaUlaz(&conn, r, kCentre, "A1", 2023, errmsg); }, 1, 4},
        {"year 2022", [&](ItemRec* r) { return QDbGetLastRobaUlaz(&conn, r, kCentre, "A1", 2022, errmsg); }, 1, 0},
        {"any year", [&](ItemRec* r) { return QDbGetLstRobaStav(&conn, r, kCentre, "A1", errmsg); }, 1, 4},
        {"to 15.05.", [&](ItemRec* r) { return QDbGetLastZadCijena(&conn, r, kCentre, "A1", "15.05.2024", errmsg); },
         1, 3},
        {"to 02.02.", [&](ItemRec* r) { return QDbGetLastZadCijena(&conn, r, kCentre, "A1", "02.02.2024", errmsg); },
         1, 0},
        {"days to 20240515", [&](ItemRec* r) { return QDbGetGodNabRobe(&conn, r, kCentre, "A1", kFirst, 20240515, errmsg); },
         1, 3},
        {"days to 20240514", [&](ItemRec* r) { return QDbGetGodNabRobe(&conn, r, kCentre, "A1", kFirst, 20240514, errmsg); },
         1, 1},
        {"sold only", [&](ItemRec* r) { return QDbGetGodNabRobe(&conn, r, kCentre, "ZZ", kFirst, kLast, errmsg); }, 0, 0},
        {"long code", [&](ItemRec* r) { return QDbGetLstRobaStav(&conn, r, kCentre, "A1XXXXXXXXXXXXXX", errmsg); }, 1, 0},
        {"component any year",
         [&](ItemRec* r) { return QDbGetLstKompUlaz(&conn, r, kCentre, "C1", kFirst, kLast, errmsg); }, 1, 2},
        {"component 2024",
         [&](ItemRec* r) { return QDbGetLastKompUlaz(&conn, r, kCentre, "C1", 2024, kFirst, kLast, errmsg); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRec r{};
        // The stored lines have an empty opis, so "kept" survives only if the reader found nothing
        // and left the record alone.
        dbaccess::CopyKey(r.opis, "kept");
        // Finding no line is a success for most of these readers, but QDbGetGodNabRobe answers 0
        // for it.
        EXPECT_EQ(c.call(&r), c.result) << errmsg;
        EXPECT_EQ(r.kolicina, c.quantity);
        EXPECT_STREQ(r.opis, c.quantity == 0 ? "kept" : "");
    }
    // The cost centre stored with trailing blanks matches.
    Exec("UPDATE stavke_dokumenata SET sifra_mjesta_troska = '4001  '");
    ItemRec r{};
    EXPECT_EQ(QDbGetGodNabRobe(&conn, &r, kCentre, "A1", kFirst, kLast, errmsg), 1);
    // Over the whole range the newest receipt was posted on 20240601; the 2023 prefix of its
    // number does not matter to this reader.
    EXPECT_STREQ(r.broj_ulaza, "DRP230000001");

    // A failing FETCH is a failure, never "no receipt".
    fake->FailFetchAfter("lst_komp_cursor", 0);
    ItemRec none{};
    EXPECT_EQ(QDbGetLstKompUlaz(&conn, &none, kCentre, "C1", kFirst, kLast, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error FETCH lst_komp_cursor"));
    fake->FailOpen("god_zadcjenaroba_cursor", 5);
    EXPECT_EQ(QDbGetGodNabRobe(&conn, &none, kCentre, "A1", kFirst, kLast, errmsg), 0);
    // This reader returns 0 for "nothing found" too, so the message is what proves the failure was
    // noticed.
    EXPECT_THAT(errmsg, HasSubstr("Error reading god_zadcjenaroba_cursor"));
}

// ---- product cost --------------------------------------------------------------------------

TEST_P(StockStatesTest, ProductCostListsAndSave) {
    // The two rows of P1 share a name and become one product at the mean price (10 + 12) / 2 = 11.
    AddPrice("P1", "2_", 10, "01");
    AddPrice("P1", "2_", 12, "01");
    AddPrice("P2", "2_", 10, "01", "Abc");
    AddPrice("P2", "2_", 10, "01", "Abd");  // another name: two rows
    AddPrice("M1", "TB", 10, "01");
    ASSERT_EQ(QDbGetProizvodMt(&conn, list, kCentre, 1, errmsg), 1) << errmsg;
    auto rows = Take<ItemRec>();
    EXPECT_EQ(dbtest::Codes(rows), "P1 P2 P2");
    EXPECT_DOUBLE_EQ(rows[0].prodajna, 11.0);
    // Here the text is matched against the name: "ab" finds Abc and Abd in spite of the capital
    // letter.
    ASSERT_EQ(QDbGetProizvodTra(&conn, list, "ab", 0, kCentre, 1, errmsg), 1) << errmsg;
    EXPECT_EQ(dbtest::Codes(Take<ItemRec>()), "P2 P2");

    ItemRec p = rows[0];
    p.tecaj_valute_dva = 4.5;
    p.marza = 120;
    dbaccess::CopyKey(p.opis_popusta, "ok");
    dbaccess::CopyKey(p.knjizio_arhiva, "30.06.2024");
    // The save must also work while the caller holds the transaction. The flag is set back to 0
    // for the calls that follow.
    conn.callerOwnsTransaction = 1;
    ASSERT_EQ(QDbSaveNormNabavna(&conn, &p, kCentre, errmsg), 1) << errmsg;
    conn.callerOwnsTransaction = 0;
    // Both price rows of P1 receive the cost, although they were listed as one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'P1' AND tecaj_valute_dva = 4.5 AND "
                    "opis_popusta = 'ok'"), 2);
    dbaccess::CopyKey(p.sifra_robe, "GONE");
    // As with the stock state, a product without a price row is no error.
    EXPECT_EQ(QDbSaveNormNabavna(&conn, &p, kCentre, errmsg), 1) << errmsg;

    AddRecipe("P1", "K2", 1, 0);
    AddRecipe("P1", "K1", 0.5, 10);
    // A share of 0 keeps K3 out, so two of the three components are returned.
    AddRecipe("P1", "K3", 0, 0);
    ASSERT_EQ(QDbGetNormKompArt(&conn, list, "P1", kVersion, kCentre, errmsg), 1) << errmsg;
    const auto comps = Take<RecipeLineRec>();
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_STREQ(comps[0].sifra_artikla, "P1");
    // The stored lines have version 5 and an id of their own; the reader leaves both fields at 0,
    // so these records cannot be traced back to a row by id.
    EXPECT_EQ(comps[0].arhivski_broj, 0);
    EXPECT_EQ(comps[0].id, 0);
}

// ---- component ledger ----------------------------------------------------------------------

TEST_P(StockStatesTest, ComponentLedger) {
    const char* K = "komponente_stavke";
    // Lines of one document and register are joined: quantity 2 + 2 = 4, price weighted by
    // quantity (2 x 10 + 2 x 20) / 4 = 15.
    Add({K, "C1", "ZAK240000001", 20240301, 2, "", 0, "NE", 0, "01.03.2024", kCentre, "", 10, "02"});
    Add({K, "C1", "ZAK240000001", 20240301, 2, "", 0, "NE", 0, "01.03.2024", kCentre, "", 20, "02"});
    Add({K, "C1", "ZAK240000001", 20240301, 1, "", 0, "NE", 0, "01.03.2024", kCentre, "", 5, "07"});
    // The quantities 3 and -3 sum to 0, which leaves nothing to divide by when the mean price is
    // worked out.
    Add({K, "C1", "DKP240000001", 20240302, 3, "", 0, "NE", 0, "02.03.2024", kCentre, "", 4, ""});
    Add({K, "C1", "DKP240000001", 20240302, -3, "", 0, "NE", 0, "02.03.2024", kCentre, "", 6, ""});
    Add({K, "C1", "ZAK240000009", 20240303, 9, "", -1, "NE", 0, "03.03.2024", kCentre, "", 1, "08"});
    ASSERT_EQ(QDbGetKrmKomp(&conn, list, kCentre, "C1", kFirst, kLast, errmsg), 1) << errmsg;
    auto moves = Take<ItemRec>();
    ASSERT_EQ(moves.size(), 3u);  // two registers of one document; the zero sum; the inactive line left out
    EXPECT_STREQ(moves[0].sifra_blagajne, "02");
    EXPECT_DOUBLE_EQ(moves[0].kolicina, 4.0);
    EXPECT_DOUBLE_EQ(moves[0].cijena_dva, 15.0);
    EXPECT_DOUBLE_EQ(moves[2].kolicina, 0.0);
    EXPECT_DOUBLE_EQ(moves[2].cijena_dva, 12.0 - 18.0);  // the plain sum when the quantities sum to 0

    // Register 07 is left out on purpose, so that a register with postings but no description can
    // be tested. P1 has an entry here but is neither asked for nor posted, and must not appear.
    for (const std::string reg : {"01", "02", "P1"}) {
        Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne) VALUES ('" + reg + "', 'Blagajna " + reg + "')");
    }
    // Unbooked documents: 02 on 10.02., 01 on 10.02. (equal date, 01 first in the list), booked 01
    // earlier, and one in the next year by date though posted in this one.
    AddHeader("glava_dokumenta", {"ZAK240000005", "10.02.2024", "", "", "02"});
    AddHeader("glava_dokumenta", {"ZAK240000006", "10.02.2024", "", "", "01"});
    // The X lands in text_dva and marks the document as booked. Its date is the earliest of all,
    // so it would be reported if that mark were ignored.
    AddHeader("glava_dokumenta", {"ZAK240000001", "05.01.2024", "", "X", "01"});
    const int32_t late = AddHeader("glava_dokumenta", {"ZAK240000099", "02.01.2025", "", "", "07"});
    // The late document gets a posting day in 2024 although its date is in 2025, so the posting
    // day alone would let it through.
    Exec("UPDATE glava_dokumenta SET dnevnik = CASE WHEN id = " + NumberText(late) +
         " THEN 20241231 ELSE 20240301 END");

    char date[16];
    char reg[11];
    char doc[24];
    // The blanks around and between the codes only separate them. The result joins the registers
    // asked for with those that posted C1, sorted by code, so 07 comes last.
    ASSERT_EQ(QDbGetBlagKrm(&conn, list, kCentre, "C1", " 02 01 ", 2024, date, reg, doc, errmsg), 1) << errmsg;
    auto regs = Take<RegisterCommRec>();
    ASSERT_EQ(regs.size(), 3u);
    EXPECT_STREQ(regs[0].sifra_blagajne, "01");
    EXPECT_STREQ(regs[0].opis_blagajne, "Blagajna 01");
    EXPECT_STREQ(regs[1].sifra_blagajne, "02");
    EXPECT_STREQ(regs[2].sifra_blagajne, "07");
    EXPECT_STREQ(regs[2].opis_blagajne, "");
    EXPECT_STREQ(date, "10.02.2024");
    EXPECT_STREQ(reg, "01");
    // Registers 01 and 02 tie on 10.02.2024; the document of 01 is reported although it was
    // inserted second.
    EXPECT_STREQ(doc, "ZAK240000006");

    // No list: only the registers with postings, without descriptions.
    ASSERT_EQ(QDbGetBlagKrm(&conn, list, kCentre, "C1", "  ", 2024, date, reg, doc, errmsg), 1) << errmsg;
    // The C1 lines with an empty register and the inactive line of register 08 add no entry.
    EXPECT_EQ(Take<RegisterCommRec>().size(), 2u);  // 02 and 07
    // A listed register missing from komunikacije is not listed, though it posted.
    ASSERT_EQ(QDbGetBlagKrm(&conn, list, kCentre, "C1", "07", 2024, date, reg, doc, errmsg), 1) << errmsg;
    const auto only = Take<RegisterCommRec>();
    ASSERT_EQ(only.size(), 1u);
    EXPECT_STREQ(only[0].sifra_blagajne, "02");
    // Only 07's document of 02.01.2025 is left unbooked: it is never reported.
    Exec("UPDATE glava_dokumenta SET text_dva = 'X' WHERE sifra_blagajne <> '07'");
    ASSERT_EQ(QDbGetBlagKrm(&conn, list, kCentre, "C1", "", 2024, date, reg, doc, errmsg), 1) << errmsg;
    ListClear(list);
    // With nothing to report, the date is the first day after the year asked for and the document
    // number is empty.
    EXPECT_STREQ(date, "01.01.2025");
    EXPECT_STREQ(reg, "02");
    EXPECT_STREQ(doc, "");

    fake->FailFetchAfter("doc_krm_cursor", 0);
    EXPECT_EQ(QDbGetBlagKrm(&conn, list, kCentre, "C1", "02", 2024, date, reg, doc, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("doc_krm_cursor"));
    // The failure may come after registers were already listed, so the list is emptied before its
    // next use.
    ListClear(list);

    // Restricted to one document and one register: the two lines of 02 are joined to 4, and the
    // line of 07 in the same document stays out.
    ASSERT_EQ(QDbGetKompNalog(&conn, list, "ZAK240000001", "02", errmsg), 1) << errmsg;
    auto booked = Take<ItemRec>();
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_DOUBLE_EQ(booked[0].kolicina, 4.0);
    EXPECT_STREQ(booked[0].broj_ulaza, "ZAK240000001");
    EXPECT_STREQ(booked[0].sifra_blagajne, "02");
}

INSTANTIATE_TEST_SUITE_P(Engines, StockStatesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
