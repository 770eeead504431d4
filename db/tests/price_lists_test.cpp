/*
 * Checks reading, searching, barcode lookup and saving of price-list articles, on each engine the
 * suites are instantiated with. Articles are inserted straight into cjenici, so the functions
 * under test meet rows they did not write; Stored() then reads single rows back. An article code
 * can stand in several registers and price lists, and much of the writing tests is about which of
 * those rows a save may touch. The default price list comes from a global setting, which the
 * fixture saves and restores around each test.
 */
#include "db/price_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/registry_settings.h"
#include "common/text.h"
#include "db/key_matrices.h"
#include "db/tests/document_fixture.h"

namespace {

// Tests fill this by position, so the order of the fields is part of its use: moving one would
// silently shift values between the text fields. Fields left out at the end take the defaults
// given here.
struct ArticleSpec {
    const char* reg;
    const char* priceList;
    const char* code;
    const char* name;
    const char* plu = "";
    double price = 1;
    const char* barcode = "";
    int32_t active = 1;
};

ItemRec Article(const ArticleSpec& s) {
    ItemRec r{};
    StrCopyBounded(r.sifra_blagajne, s.reg);
    StrCopyBounded(r.sifra_cjenika, s.priceList);
    StrCopyBounded(r.sifra_robe, s.code);
    StrCopyBounded(r.roba, s.name);
    StrCopyBounded(r.plu, s.plu);
    StrCopyBounded(r.ean_upc, s.barcode);
    // The same group for each article, so the write test can tell that its "TB2" reached the other
    // rows.
    StrCopyBounded(r.sif_gr, "TB1");
    r.prodajna = s.price;
    r.aktivna = s.active;
    return r;
}

class PriceListsTest : public dbtest::DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Tests overwrite the global settings. Without the copy, a default price list set in one
        // test would steer the barcode lookups of the next.
        saved = g_registrySettings;
    }
    void TearDown() override {
        g_registrySettings = saved;
        DocumentTest::TearDown();
    }

    // Returns the new row's id, which the delete test needs.
    int32_t Add(const ArticleSpec& s) {
        const ItemRec r = Article(s);
        const int32_t id = Insert("cjenici", kItemFields, &r);
        EXPECT_GT(id, 0) << s.code << ": " << errmsg;
        return id;
    }
    // Reads the shared list without clearing it, so a test has to clear it before the next query
    // where it expects only new rows.
    std::vector<ItemRec> Rows() const {
        std::vector<ItemRec> rows;
        for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        return rows;
    }
    // The codes of the list, or its PLU numbers.
    std::string Codes(bool plu = false) const {
        std::string out;
        for (const ItemRec& r : Rows()) {
            out += std::string(out.empty() ? "" : " ") + (plu ? r.plu : r.sifra_robe);
        }
        return out;
    }
    // Asks for all rows, so the limit of 51 cannot hide the article. It clears the shared list,
    // losing what a test had in it, and on a miss records a failure but returns an empty record,
    // so the test runs on.
    ItemRec Stored(const char* reg, const char* priceList, const char* code) {
        ListClear(list);
        EXPECT_EQ(QDbGetZukCjenik(&conn, list, 1, 1, reg, priceList, errmsg), 1) << errmsg;
        for (const ItemRec& r : Rows()) {
            if (std::string(r.sifra_robe) == code) {
                return r;
            }
        }
        ADD_FAILURE() << reg << "/" << priceList << "/" << code << " not found";
        return ItemRec{};
    }

    RegistrySettings saved{};
};

TEST_P(PriceListsTest, ListsStopAfterFiftyOneRowsWithAMarker) {
    const struct {
        const char* priceList;
        int rows;
    } lists[] = {{"A", 50}, {"B", 51}, {"C", 300}};
    // The sizes sit around the limit: 50 is just below it, 51 reaches it and 300 goes far beyond.
    char text[kErrMsgSize] = "";
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    // All 401 inserts run in one transaction; the flag marks it as the test's own and is cleared
    // before the commit.
    conn.callerOwnsTransaction = 1;
    for (const auto& l : lists) {
        for (int i = 0; i < l.rows; ++i) {
            char code[17];
            std::snprintf(code, sizeof code, "%04d", i);
            // Odd numbers are active and even ones inactive, so list A has 25 of each. Code and
            // PLU are the same text.
            Add({"01", l.priceList, code, "Artikl", code, 1, "", i % 2});
        }
    }
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlCommit(&conn, text), 1);
    struct Case {
        const char* priceList;
        int allRows;
        size_t nodes;
        bool marker;
    };
    // The marker appears as soon as a 51st row exists, even if it is the last one: B has exactly
    // 51 rows and gives 52 nodes, just as C does with 300. Asking for all rows drops both limit
    // and marker.
    const Case cases[] = {{"A", 0, 50, false}, {"B", 0, 52, true}, {"C", 0, 52, true}, {"C", 1, 300, false}};
    for (const Case& c : cases) {
        // Round 0 is the plain listing and round 1 a PLU search with empty text, which matches
        // each article. Both must cut the list in the same way.
        for (int search = 0; search < 2; ++search) {
            ListClear(list);
            const int ok = search == 0
                               ? QDbGetZukCjenik(&conn, list, 1, c.allRows, "01", c.priceList, errmsg)
                               : QDbGetTraCjenik(&conn, list, 0, "01", c.priceList, "", 1, c.allRows, errmsg);
            ASSERT_EQ(ok, 1) << errmsg;
            const std::vector<ItemRec> rows = Rows();
            // This has to be an ASSERT: the lines below use back() and index 50, which need the
            // rows to be there.
            ASSERT_EQ(rows.size(), c.nodes) << c.priceList << " search " << search;
            const ItemRec& last = rows.back();
            EXPECT_EQ(std::string(last.plu) == "<break>", c.marker) << c.priceList << " search " << search;
            if (c.marker) {
                ItemRec marker{};
                StrCopyBounded(marker.plu, "<break>");
                // Compares whole records byte by byte, so leftovers of the previous row, even
                // behind a text's terminator, would show.
                EXPECT_EQ(std::memcmp(&last, &marker, sizeof marker), 0) << "every other field cleared";
                // Index 50 is the 51st row: the marker is added after it and does not replace it.
                EXPECT_STREQ(rows[50].plu, "0050");
            }
        }
    }
    // The name search reads only the given active value; the PLU search both.
    ListClear(list);
    ASSERT_EQ(QDbGetTraCjenik(&conn, list, 1, "01", "A", "", 0, 1, errmsg), 1) << errmsg;
    // List A has 50 articles, half of them active.
    EXPECT_EQ(ListCount(list), 25u);

    EXPECT_EQ(QDbCountCjenik(&conn, "01", "C", errmsg), 300);
    // No rows gives 0 with an empty text, while a failed count below is negative. A caller testing
    // only for "not positive" would take an error for an empty list.
    EXPECT_EQ(QDbCountCjenik(&conn, "02", "C", errmsg), 0);
    EXPECT_STREQ(errmsg, "");
    // A failed count is no empty price list.
    fake->Fail(sql::FakeOp::Execute, "COUNT(*) FROM cjenici");
    EXPECT_LT(QDbCountCjenik(&conn, "01", "C", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error select QDbCountCjenik :\n ", 0), 0u) << errmsg;

    fake->FailOpen("zuk_scjenik_cursor", 5);
    EXPECT_EQ(QDbGetTraCjenik(&conn, list, 0, "01", "A", "", 1, 1, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading zuk_cjenik_cursor :\n ", 0), 0u) << errmsg;
}

TEST_P(PriceListsTest, SearchesMatchTheBeginning) {
    // Articles 105 and 106 match several searches but lie in another price list and another
    // register, so they must not turn up in a result.
    Add({"01", "1", "100", "Kava", "12"});
    Add({"01", "1", "101", "Kakao", "120"});
    Add({"01", "1", "102", "Čaj", "12A"});
    Add({"01", "1", "103", "Sok", "012"});
    Add({"01", "1", "104", "Kapučino", "1X2"});
    Add({"01", "2", "105", "Kava", "12"});
    Add({"02", "1", "106", "Kava", "12"});
    struct Case {
        const char* text;
        int byPlu;
        const char* found;
    };
    // The text is a prefix in which _ and % work as SQL wildcards. "1_2" needs exactly one
    // character between the digits and finds only 1X2; "1%2" allows none or more and also finds
    // 12, 120 and 12A. PLU numbers sort as text, so 012 comes first; name searches sort by name,
    // Kakao, Kapučino, Kava.
    const Case cases[] = {
        {"12", 1, "12 120 12A"},
        {"1_2", 1, "1X2"},
        {"1%2", 1, "12 120 12A 1X2"},
        {"", 1, "012 12 120 12A 1X2"},
        {"ka", 0, "101 104 100"},
        {"ča", 0, "102"},
        {"K_v", 0, "100"},
        {"ava", 0, ""},
    };
    for (const Case& c : cases) {
        ListClear(list);
        ASSERT_EQ(QDbGetTraCjenik(&conn, list, 1, "01", "1", c.text, c.byPlu, 0, errmsg), 1) << errmsg;
        EXPECT_EQ(Codes(c.byPlu != 0), c.found) << c.text;
    }
}

TEST_P(PriceListsTest, LookupsByCodeAndBarcode) {
    // Four articles of register 01 share one barcode. They differ in price, active flag and price
    // list, the three things the lookup chooses by.
    Add({"01", "", "100", "Kava mala", "1", 10.0, "3850001"});
    Add({"01", "", "101", "Kava velika", "2", 12.5, "3850001"});
    Add({"01", "", "102", "Stara kava", "3", 20.0, "3850001", 0});
    Add({"01", "5", "103", "Kava", "1", 30.0, "3850001"});
    Add({"02", "", "104", "Kava", "1", 40.0, "3850002"});
    g_registrySettings.DefCjenik[0] = '\0';

    // The dearest active article of the default price list (here the one without a code).
    ASSERT_EQ(QDbGetBarkod(&conn, list, 1, "01", "3850001  ", errmsg), 1) << errmsg;
    // 101 at 12.5 beats 100 at 10. 102 costs 20 but is inactive, and 103 costs 30 but is in
    // another list. The blanks after the barcode do not matter.
    EXPECT_EQ(Codes(), "101");
    ListClear(list);
    // The barcode exists, but only in register 02.
    EXPECT_EQ(QDbGetBarkod(&conn, list, 1, "01", "3850002", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error barcode 3850002 nije nađen");
    StrCopyBounded(g_registrySettings.DefCjenik, "5");
    ASSERT_EQ(QDbGetBarkod(&conn, list, 1, "01", "3850001", errmsg), 1) << errmsg;
    EXPECT_EQ(Codes(), "103");

    struct Case {
        const char* defaultList;
        const char* code;
        const char* reg;
        const char* barcode;
        int free;
    };
    // 1 means the barcode is free. Only the default price list of the given register is searched,
    // and the article's own code does not count against it: with list 5, 103 may keep 3850001
    // while 999 may not take it.
    const Case cases[] = {
        {"5", "103", "01", "3850001", 1},  // its own barcode
        {"", "103", "01", "3850001", 0},   // inactive and active articles of the other list count
        {"5", "999", "01", "3850001", 0}, {"5", "999", "02", "3850002", 1},  // another price list
        {"", "999", "02", "3850002", 0},
    };
    for (const Case& c : cases) {
        StrCopyBounded(g_registrySettings.DefCjenik, c.defaultList);
        EXPECT_EQ(QDbBarkodExist(&conn, c.code, c.reg, c.barcode, errmsg), c.free)
            << c.defaultList << "/" << c.code << "/" << c.reg;
        if (c.free == 0) {
            EXPECT_EQ(std::string(errmsg).rfind("Roba sa takvim barkodom postoji: ", 0), 0u) << errmsg;
        }
    }

    ItemRec rec{};
    // Shows that a failed lookup leaves the caller's record alone.
    StrCopyBounded(rec.roba, "keep");
    EXPECT_EQ(QDbSifraOtherExist(&conn, "102", &rec, errmsg), 0);  // inactive only
    EXPECT_EQ(std::string(errmsg).rfind("Error :\n ", 0), 0u) << errmsg;
    EXPECT_STREQ(rec.roba, "keep");
    // This lookup takes the code from any register, while QDbGetCjenikSif below stays in the one
    // it is given.
    ASSERT_EQ(QDbSifraOtherExist(&conn, "104", &rec, errmsg), 1) << errmsg;
    EXPECT_STREQ(rec.sifra_blagajne, "02");
    EXPECT_EQ(QDbGetCjenikSif(&conn, &rec, "01", "104", errmsg), 0);
    ASSERT_EQ(QDbGetCjenikSif(&conn, &rec, "01", "100", errmsg), 1) << errmsg;
    EXPECT_STREQ(rec.roba, "Kava mala");
    EXPECT_EQ(rec.prodajna, 10.0);

    // The list code gets leading blanks in the table; the reader is expected to hand it out as
    // "7".
    Exec("UPDATE cjenici SET sifra_cjenika = '  7' WHERE sifra_robe = '104'");
    ListClear(list);
    ASSERT_EQ(QDbGetPriceList(&conn, list, 1, "02", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 1u);
    EXPECT_STREQ(ListFirstAs<ItemRec>(list)->sifra_cjenika, "7");
}

// Gives the writing tests a suite of their own with the same fixture; it needs its own
// instantiation at the end.
class PriceListWritesTest : public PriceListsTest {};

TEST_P(PriceListWritesTest, ASaveWritesTheOwnRowAndTheSharedColumnsOfTheCode) {
    // Code 100 stands in two lists of register 01 and in one of register 02, with a different PLU
    // and price in each. Article 200 is there to show that other codes are left alone.
    Add({"01", "1", "100", "Kava", "5", 10.0, "385"});
    Add({"01", "2", "100", "Kava", "6", 11.0, "385"});
    Add({"02", "1", "100", "Kava", "7", 12.0, "385"});
    Add({"01", "1", "200", "Čaj", "8", 3.0});

    // Starting from the stored row keeps its register, list and code, by which the save finds the
    // row to write.
    ItemRec edit = Stored("01", "1", "100");
    StrCopyBounded(edit.roba, "Espresso");
    StrCopyBounded(edit.ean_upc, "386");
    StrCopyBounded(edit.plu, "55");
    StrCopyBounded(edit.sif_gr, "TB2");
    edit.posto_poreza = 13;
    edit.prodajna = 15;
    // The 0 asks for an update of an existing row; 1, used further down, inserts a new one.
    ASSERT_EQ(QDbSaveZukCjenik(&conn, &edit, 0, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveZukCjenik");

    const ItemRec own = Stored("01", "1", "100");
    EXPECT_EQ(own.prodajna, 15);
    EXPECT_STREQ(own.plu, "55");
    // Name, barcode, group and tax follow the edit in each row of the code; price and PLU belong
    // to the single row and keep 11.0 with "6" and 12.0 with "7".
    for (const auto& [reg, priceList, price, plu] :
         {std::tuple{"01", "2", 11.0, "6"}, std::tuple{"02", "1", 12.0, "7"}}) {
        const ItemRec other = Stored(reg, priceList, "100");
        EXPECT_STREQ(other.roba, "Espresso") << reg << "/" << priceList;
        EXPECT_STREQ(other.ean_upc, "386") << reg << "/" << priceList;
        EXPECT_STREQ(other.sif_gr, "TB2") << reg << "/" << priceList;
        EXPECT_EQ(other.posto_poreza, 13) << reg << "/" << priceList;
        EXPECT_EQ(other.prodajna, price) << reg << "/" << priceList;
        EXPECT_STREQ(other.plu, plu) << reg << "/" << priceList;
    }
    EXPECT_STREQ(Stored("01", "1", "200").roba, "Čaj");

    // An article without its own row: nothing changes anywhere.
    ItemRec missing = edit;
    // No row in list 9 matches. The shared columns must then stay untouched too, or "Nikad" would
    // reach the other rows of code 100.
    StrCopyBounded(missing.sifra_cjenika, "9");
    StrCopyBounded(missing.roba, "Nikad");
    EXPECT_EQ(QDbSaveZukCjenik(&conn, &missing, 0, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE QDbSaveZukCjenik :\n ", 0), 0u) << errmsg;
    EXPECT_STREQ(Stored("02", "1", "100").roba, "Espresso");

    // A new article is inserted as it is.
    ItemRec fresh = Article({"01", "1", "300", "Sok", "9", 4.0});
    ASSERT_EQ(QDbSaveZukCjenik(&conn, &fresh, 1, errmsg), 1) << errmsg;
    EXPECT_EQ(Stored("01", "1", "300").prodajna, 4.0);

    // A calculation writes the own row only.
    ItemRec calc = Stored("01", "2", "100");
    calc.prodajna = 99;
    // The name changes as well, to show that this save does not spread it as QDbSaveZukCjenik
    // does.
    StrCopyBounded(calc.roba, "Kalkulacija");
    ASSERT_EQ(QDbSaveZukProdajna(&conn, &calc, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveZukProdajna");
    EXPECT_EQ(Stored("01", "2", "100").prodajna, 99);
    EXPECT_STREQ(Stored("01", "1", "100").roba, "Espresso");
    StrCopyBounded(calc.sifra_robe, "999");
    EXPECT_EQ(QDbSaveZukProdajna(&conn, &calc, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE QDbSaveZukProdajna :\n ", 0), 0u) << errmsg;
}

TEST_P(PriceListWritesTest, ALongPriceListCodeIsNeverCut) {
    Add({"01", "ABCDEF", "100", "Kava", "1", 10.0});
    ItemRec rec = Article({"01", "ABCDEFGH", "100", "Kava", "1", 20.0});
    // The eight-character list has no row of the article: the six-character one must not answer.
    EXPECT_EQ(QDbSaveZukCjenik(&conn, &rec, 0, errmsg), 0);
    EXPECT_EQ(QDbSaveZukProdajna(&conn, &rec, errmsg), 0);
    EXPECT_EQ(Stored("01", "ABCDEF", "100").prodajna, 10.0);

    ASSERT_EQ(QDbSaveZukCjenik(&conn, &rec, 1, errmsg), 1) << errmsg;
    rec.prodajna = 25;
    ASSERT_EQ(QDbSaveZukCjenik(&conn, &rec, 0, errmsg), 1) << errmsg;
    EXPECT_EQ(Stored("01", "ABCDEFGH", "100").prodajna, 25.0);
    EXPECT_EQ(Stored("01", "ABCDEF", "100").prodajna, 10.0);
    // One row: the second save updated the inserted article and did not add another.
    EXPECT_EQ(QDbCountCjenik(&conn, "01", "ABCDEFGH", errmsg), 1);
}

TEST_P(PriceListWritesTest, NamesReachOtherRegistersAndKeyTextsAndAnArticleIsDeleted) {
    const int32_t id = Add({"01", "1", "100", "Kava", "1", 10.0});
    Add({"01", "2", "100", "Kava", "1", 10.0});
    Add({"02", "3", "100", "Kava", "1", 10.0});
    // Register 03 has a key but no article with this code, so its text can change only if the
    // update goes by article code and not by register.
    for (const char* reg : {"01", "03"}) {
        MatrixElemRec key{};
        StrCopyBounded(key.sifra_blagajne, reg);
        StrCopyBounded(key.id_matrice, "11");
        StrCopyBounded(key.ident_sifra, "100");
        StrCopyBounded(key.opis, "Kava");
        key.tip_elementa = 1;
        key.redak = key.kolona = 1;
        ASSERT_EQ(QDbSaveElemMatrice(&conn, &key, errmsg), 1) << errmsg;
    }
    ItemRec rec = Stored("01", "1", "100");
    StrCopyBounded(rec.roba, "Espresso");
    StrCopyBounded(rec.roba_duzi_naziv, "Espresso dugi");
    ASSERT_EQ(QDbSaveAllCjeMatr(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveAllCjeMatr");
    EXPECT_STREQ(Stored("02", "3", "100").roba_duzi_naziv, "Espresso dugi");
    // This function passes the name on to other registers; rows of the article's own register,
    // even in another price list, are left to the article save.
    EXPECT_STREQ(Stored("01", "2", "100").roba, "Kava");  // its own register stays
    EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem WHERE opis = 'Espresso'"), 2);
    StrCopyBounded(rec.sifra_robe, "999");
    EXPECT_EQ(QDbSaveAllCjeMatr(&conn, &rec, errmsg), 1) << "nothing to change is no failure";

    ASSERT_EQ(QDbDelStaCjenik(&conn, id, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbDelStaCjenik");
    // The id is gone after the first delete, and a delete that finds no row is reported as an
    // error.
    EXPECT_EQ(QDbDelStaCjenik(&conn, id, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL DELETE :\n ", 0), 0u) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem"), 2) << "the keys stay";
}

TEST_P(PriceListWritesTest, TheArticleEditSavesBothStepsInTheCallersTransaction) {
    Add({"01", "1", "100", "Kava", "1", 10.0});
    Add({"02", "1", "100", "Kava", "1", 10.0});
    ItemRec rec = Stored("01", "1", "100");
    StrCopyBounded(rec.roba, "Espresso");
    rec.prodajna = 12;
    char text[kErrMsgSize] = "";
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    conn.callerOwnsTransaction = 1;
    // The count of begun transactions is taken after the test's own begin. It must not grow, since
    // a save that began another one could not be undone together with its partner.
    const int begins = fake->Count(sql::FakeOp::Begin);
    EXPECT_EQ(QDbSaveZukCjenik(&conn, &rec, 0, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbSaveAllCjeMatr(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins);
    // The flag is cleared before the rollback, so later calls manage their own transactions again.
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlRollback(&conn, text), 1);
    // The rollback takes back both steps: name and price in register 01, and the name that the
    // second step carried to register 02.
    EXPECT_STREQ(Stored("01", "1", "100").roba, "Kava");
    EXPECT_EQ(Stored("01", "1", "100").prodajna, 10.0);
    EXPECT_STREQ(Stored("02", "1", "100").roba, "Kava");
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceListsTest, sql::testing::Engines(), sql::testing::EngineName);
// Tests of a derived fixture are not covered by the base suite's instantiation, so this one is
// needed for them to run.
INSTANTIATE_TEST_SUITE_P(Engines, PriceListWritesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
