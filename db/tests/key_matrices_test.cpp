/*
 * Stores touch-key rows through the QDb functions and checks what reading, updating and deleting
 * them gives, once per database engine. Cases describe a key in a KeySpec, MakeKey turns it into a
 * full row and AddKey saves it. The readers then answer in two places: the fixture's list and the
 * global MatrixLayout. Steps inside a test build on each other, since rows, list and layout carry
 * over from one call to the next, so moving a step changes the expected counts and sizes.
 */
#include "db/key_matrices.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "common/matrix_layout.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/tests/document_fixture.h"

namespace {

// The cases fill this by position, so the order of the members is part of its use: "DA" in sixth
// place is the root mark. It only borrows its strings; Day(3).c_str() passed inside an AddKey call
// lives just until that statement ends.
struct KeySpec {
    const char* matrix;
    int32_t row;
    int32_t column;
    const char* text;
    int32_t kind = 1;
    const char* root = "__";
    const char* child = "";
    const char* from = "";
    const char* to = "";
    const char* reg = "01";
    const char* priceList = "1";
};

MatrixElemRec MakeKey(const KeySpec& s) {
    // Zeroing the row first leaves what a KeySpec cannot set, such as id and ident_sifra, at zero
    // or empty.
    MatrixElemRec k{};
    StrCopyBounded(k.sifra_blagajne, s.reg);
    StrCopyBounded(k.sifra_cjenika, s.priceList);
    StrCopyBounded(k.id_matrice, s.matrix);
    StrCopyBounded(k.opis, s.text);
    StrCopyBounded(k.korjenska_matrica, s.root);
    StrCopyBounded(k.id_matrice_child, s.child);
    StrCopyBounded(k.od_datuma, s.from);
    StrCopyBounded(k.do_datuma, s.to);
    StrCopyBounded(k.font, "Arial");
    k.tip_elementa = s.kind;
    k.redak = s.row;
    k.kolona = s.column;
    // The value 200 and the font "Arial" are checked again after reading, so a change here needs
    // the same change in the first test.
    k.bp_red = 200;
    return k;
}

// Today's date moved by some days, "dd.mm.yyyy".
std::string Day(int offset) {
    // Moves by whole 86400-second steps and then converts to local time. Around a clock change
    // this can be an hour off, which is why the cases stay two or three days away from today.
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset) * 86400;
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%Y", &local);
    return text;
}

class KeyMatricesTest : public dbtest::DocumentTest {
  protected:
    // Both globals are kept before the layout is reset, so a test starts from a blank layout and
    // whatever ran before gets its own values back in TearDown.
    void SetUp() override {
        DocumentTest::SetUp();
        savedLayout = MatrixLayout;
        savedClock = g_serverDateTime;
        MatrixLayout = {};
    }
    void TearDown() override {
        MatrixLayout = savedLayout;
        g_serverDateTime = savedClock;
        DocumentTest::TearDown();
    }

    void AddKey(const KeySpec& s) {
        MatrixElemRec k = MakeKey(s);
        // A failed ASSERT here leaves only this helper; the calling test goes on with the key
        // missing.
        ASSERT_EQ(QDbSaveElemMatrice(&conn, &k, errmsg), 1) << s.text << ": " << errmsg;
        // On success errmsg carries the function's own name, so a filled errmsg alone does not
        // mean failure.
        EXPECT_STREQ(errmsg, "QDbSaveElemMatrice");
    }
    // The texts of the list's keys, in list order.
    std::string Texts() const {
        std::string out;
        for (auto* k = ListFirstAs<MatrixElemRec>(list); k != nullptr; k = ListNextAs(k)) {
            // The separator goes before each text but the first. Texts that contain spaces
            // themselves run together, so whole-string comparisons are used only with one-word
            // texts.
            out += std::string(out.empty() ? "" : " ") + k->opis;
        }
        return out;
    }
    // Leaves exactly one known row in the list, so that a later check can tell whether a reader
    // replaced the old contents or kept them.
    void Seed(const char* text) {
        ListClear(list);
        MatrixElemRec k{};
        StrCopyBounded(k.opis, text);
        ListAppendCopy(list, &k, sizeof k);
    }

    MatrixLayoutRec savedLayout{};
    ServerDateTime savedClock{};
};

TEST_P(KeyMatricesTest, KeysOfAMatrixAreThoseValidOnTodaysServerDate) {
    const std::string past = Day(-3);
    const std::string future = Day(3);
    AddKey({"11", 1, 1, "bez datuma"});
    AddKey({"11", 1, 2, "tekuci", 1, "__", "", past.c_str(), future.c_str()});
    AddKey({"11", 1, 3, "bez zadnjeg", 1, "__", "", past.c_str()});
    // The end date lies long before the start, yet this key is expected in the result: 01.01.1900
    // counts as no end date.
    AddKey({"11", 1, 4, "stari kraj", 1, "__", "", past.c_str(), "01.01.1900"});
    AddKey({"11", 2, 1, "od 2010", 1, "__", "", "01.01.2010"});
    // From here on no key may appear: one starts in the future, one has ended, one is a root key,
    // one belongs to another matrix and one to another register.
    AddKey({"11", 2, 2, "buduci", 1, "__", "", future.c_str()});
    AddKey({"11", 2, 3, "istekao", 1, "__", "", "", Day(-2).c_str()});
    AddKey({"11", 2, 4, "korijen", 1, "DA"});
    AddKey({"12", 3, 1, "druga"});
    AddKey({"11", 3, 1, "druga blagajna", 1, "__", "", "", "", "02"});
    // The date read last is old: the keys valid since then must still be shown.
    StrCopyBounded(g_serverDateTime.dateText, "01.01.2000");

    Seed("staro");
    ASSERT_EQ(QDbGetZukElement(&conn, list, "11", "01", "1", errmsg), 1) << errmsg;
    std::string texts = Texts();
    for (const char* shown : {"bez datuma", "tekuci", "bez zadnjeg", "stari kraj", "od 2010"}) {
        EXPECT_NE(texts.find(shown), std::string::npos) << shown << " in " << texts;
    }
    // Five and not six: the seeded row was replaced, not added to.
    EXPECT_EQ(ListCount(list), 5u) << texts;
    // The size comes from the shown keys alone. They reach row 2 and column 4, while the hidden
    // ones in row 3 would have made it 3.
    EXPECT_EQ(MatrixLayout.rows, 2);
    EXPECT_EQ(MatrixLayout.columns, 4);
    const MatrixElemRec* first = ListFirstAs<MatrixElemRec>(list);
    EXPECT_STREQ(first->font, "Arial");
    EXPECT_EQ(first->bp_red, 200);
    EXPECT_STREQ(first->od_datuma, "");  // never read
    // MakeKey left id at zero, so a positive value must come from the stored row.
    EXPECT_GT(first->id, 0.0);

    // A matrix without a valid key leaves the list and the size as they were.
    EXPECT_EQ(QDbGetZukElement(&conn, list, "99", "01", "1", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - Element data is Empty ");
    EXPECT_EQ(ListCount(list), 5u);
    EXPECT_EQ(MatrixLayout.rows, 2);
    // A cursor that will not open gives the same result and text as a matrix without keys, so a
    // caller cannot tell the two apart.
    fake->FailOpen("zuk_elementi_cursor", 5);
    EXPECT_EQ(QDbGetZukElement(&conn, list, "11", "01", "1", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - Element data is Empty ");
}

TEST_P(KeyMatricesTest, RowAndColumnLimitsAndTheViewValues) {
    AddKey({"11", 11, 10, "r11"});
    AddKey({"11", 12, 1, "r12"});
    AddKey({"11", 13, 2, "r13"});
    AddKey({"11", 14, 1, "r14"});
    AddKey({"11", 1, 11, "k11"});
    AddKey({"12", 1, 1, "m12"});
    ASSERT_EQ(QDbGetZukElement(&conn, list, "11", "01", "1", errmsg), 1) << errmsg;
    EXPECT_EQ(ListCount(list), 3u) << Texts();
    // Rows up to 13 and columns up to 10 are read: r11, r12 and r13 stay, r14 and k11 fall
    // outside, and m12 is of another matrix.
    EXPECT_EQ(MatrixLayout.rows, 13);
    EXPECT_EQ(MatrixLayout.columns, 10);

    // The root bar: rows 1-2, columns 1-10, in row and column order.
    AddKey({"0", 2, 1, "R21", 2, "DA", "12"});
    AddKey({"0", 1, 2, "R12", 2, "DA", "11"});
    // R11 sorts first but names no child matrix, so the current matrix is taken from the next key,
    // R12, which opens "11".
    AddKey({"0", 1, 1, "R11", 1, "DA"});
    AddKey({"0", 3, 1, "R31", 2, "DA", "13"});
    AddKey({"0", 1, 11, "R1k", 2, "DA", "14"});
    Seed("staro");
    ASSERT_EQ(QDbGetZukKorjenske(&conn, list, "01", "1", errmsg), 1) << errmsg;
    EXPECT_EQ(Texts(), "R11 R12 R21");
    EXPECT_EQ(MatrixLayout.rootShown, 1);
    EXPECT_EQ(MatrixLayout.rootRows, 2);
    EXPECT_EQ(MatrixLayout.rootColumns, 2);
    EXPECT_STREQ(MatrixLayout.currentMatrixId, "11");  // the first opening key
    EXPECT_STREQ(MatrixLayout.firstChildId, "11");
    StrCopyBounded(MatrixLayout.currentMatrixId, "12");
    ASSERT_EQ(QDbGetZukKorjenske(&conn, list, "01", "1", errmsg), 1) << errmsg;
    EXPECT_STREQ(MatrixLayout.currentMatrixId, "12") << "a chosen matrix stays";

    // With the root bar shown, row 12 and below are left out.
    ASSERT_EQ(QDbGetZukElement(&conn, list, "11", "01", "1", errmsg), 1) << errmsg;
    // The same call gave three keys and 13 rows before the root keys were read. Now r12 and r13
    // fall away and row 11 is the last, so the order of the two reads matters.
    EXPECT_EQ(Texts(), "r11");
    EXPECT_EQ(MatrixLayout.rows, 11);

    // Another register without root keys: nothing changes, not even the list.
    Seed("staro");
    // Set to a value other than the 2 of the previous read, so that a rewrite would show. Having
    // no root keys still returns 1, unlike QDbGetZukElement, which returns 0 when it finds
    // nothing.
    MatrixLayout.rootRows = 1;
    ASSERT_EQ(QDbGetZukKorjenske(&conn, list, "02", "1", errmsg), 1) << errmsg;
    EXPECT_EQ(Texts(), "staro");
    EXPECT_EQ(MatrixLayout.rootRows, 1);

    // The first matrix that is not the root matrix, by id.
    MatrixLayout.currentMatrixId[0] = '\0';
    ASSERT_EQ(QDbGetZukMatrice(&conn, "01", "1", errmsg), 1) << errmsg;
    // The root keys are stored under matrix "0", which would sort first; it is passed over.
    EXPECT_STREQ(MatrixLayout.currentMatrixId, "11");
    StrCopyBounded(MatrixLayout.currentMatrixId, "keep");
    ASSERT_EQ(QDbGetZukMatrice(&conn, "02", "1", errmsg), 1) << errmsg;
    EXPECT_STREQ(MatrixLayout.currentMatrixId, "keep");

    ListClear(list);
    ASSERT_EQ(QDbGetMatricElem(&conn, list, "01", "1", errmsg), 1) << errmsg;
    // Six keys from the first block and five root keys: this read applies neither the row and
    // column limits nor the root filter.
    EXPECT_EQ(ListCount(list), 11u);
}

TEST_P(KeyMatricesTest, ACellIsTestedFreedAndWritten) {
    AddKey({"11", 1, 1, "a"});
    AddKey({"11", 1, 1, "b"});
    AddKey({"11", 1, 1, "c"});
    AddKey({"11", 2, 2, "d"});
    AddKey({"11", 2, 2, "d2", 1, "__", "", "", "", "02"});
    EXPECT_EQ(QDbWhatMatric(&conn, "11", 3, 3, "01", "1", errmsg), kCellFree);
    // One key means taken. The "d2" key of register 02 sits at the same cell and must not count,
    // or there would be two here.
    EXPECT_EQ(QDbWhatMatric(&conn, "11", 2, 2, "01", "1", errmsg), kCellTaken);
    // Three keys share this cell: the call deletes them all and reports the cell free. It is
    // therefore not a pure query and can change the table.
    EXPECT_EQ(QDbWhatMatric(&conn, "11", 1, 1, "01", "1", errmsg), kCellFree);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem WHERE redak = 1"), 0);

    // A removal that fails leaves the keys: the caller must not update the cell.
    AddKey({"11", 1, 1, "a"});
    // Two keys are needed to reach the removal; a single one is just reported as taken.
    AddKey({"11", 1, 1, "b"});
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM matrice_elem");
    EXPECT_EQ(QDbWhatMatric(&conn, "11", 1, 1, "01", "1", errmsg), kCellError);
    // rfind with position 0 tests for a prefix only, leaving open the database's own words after
    // it, which differ between engines.
    EXPECT_EQ(std::string(errmsg).rfind("Error delete QDbWhatMatric :\n ", 0), 0u) << errmsg;
    fake->Fail(sql::FakeOp::Execute, "COUNT(*) FROM matrice_elem");
    EXPECT_EQ(QDbWhatMatric(&conn, "11", 1, 1, "01", "1", errmsg), kCellError);
    EXPECT_EQ(std::string(errmsg).rfind("Error select QDbWhatMatric :\n ", 0), 0u) << errmsg;

    // The update rewrites the key at its cell.
    MatrixElemRec k = MakeKey({"11", 2, 2, "novo", 2, "NE", "12"});
    ASSERT_EQ(QDbUpdatElMatrice(&conn, &k, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdatElMatrice");
    ListClear(list);
    ASSERT_EQ(QDbGetZukElement(&conn, list, "11", "01", "1", errmsg), 1) << errmsg;
    // The key of row 2 comes before those of row 1. It was stored first and kept its place through
    // the update, so this list does not follow the cells.
    EXPECT_EQ(Texts(), "novo a b");
    // No key stands at row 2, column 9; an update that touches no row counts as a failure.
    k.kolona = 9;
    EXPECT_EQ(QDbUpdatElMatrice(&conn, &k, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL UPDATE QDbUpdatElMatrice \n ", 0), 0u) << errmsg;

    EXPECT_EQ(QDbDelKocFromMatr(&conn, "11", 1, 1, "01", "1", errmsg), 1) << errmsg;
    // The first call removed both "a" and "b", so nothing is left and deleting nothing returns 0.
    EXPECT_EQ(QDbDelKocFromMatr(&conn, "11", 1, 1, "01", "1", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error delete QDbDelKocFromMatr :\n ", 0), 0u) << errmsg;
}

TEST_P(KeyMatricesTest, ArticleLookupsAndTheKeysOfAnArticle) {
    ItemRec a{};
    StrCopyBounded(a.sifra_blagajne, "01");
    StrCopyBounded(a.sifra_cjenika, "1");
    StrCopyBounded(a.sifra_robe, "100");
    StrCopyBounded(a.roba, "Kava");
    const int32_t id = Insert("cjenici", kItemFields, &a);
    ASSERT_GT(id, 0) << errmsg;

    struct Case {
        const char* code;
        const char* reg;
        const char* priceList;
        // The expected return value: 1 when the code is still free, 0 when it exists in that
        // register and price list. The function's name suggests the reverse.
        int free;
    };
    const Case cases[] = {
        {"100", "01", "1", 0}, {"100", "01", "2", 1}, {"100", "02", "1", 1}, {"101", "01", "1", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(QDbSifraExist(&conn, c.code, c.reg, c.priceList, errmsg), c.free)
            << c.code << c.reg << c.priceList;
    }
    // Asked again because the last case of the loop was a free code; errmsg has to come from the
    // call that finds the article.
    EXPECT_STREQ(QDbSifraExist(&conn, "100", "01", "1", errmsg) == 0 ? errmsg : "",
                 "Error šifra robe postoji: 100");

    // The old text shows that a lookup which finds nothing leaves the caller's buffers untouched.
    char name[kArticleNameSize] = "keep";
    char code[kArticleCodeSize] = "keep";
    EXPECT_EQ(QDbGeRobaIzCjenSif(&conn, "999", name, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading roba :\n ", 0), 0u) << errmsg;
    EXPECT_STREQ(name, "keep");
    ASSERT_EQ(QDbGeRobaIzCjenSif(&conn, "100", name, errmsg), 1) << errmsg;
    EXPECT_STREQ(name, "Kava");
    EXPECT_EQ(QDbGeRobaIzCjenId(&conn, id + 1, code, name, errmsg), 0);
    EXPECT_STREQ(code, "keep");
    ASSERT_EQ(QDbGeRobaIzCjenId(&conn, id, code, name, errmsg), 1) << errmsg;
    EXPECT_STREQ(code, "100");

    AddKey({"11", 1, 1, "Kava"});
    MatrixElemRec k = MakeKey({"11", 1, 2, "Kava"});
    // Both keys carry the text "Kava", but only this one has the article code. One key must
    // survive the delete, which shows that the match is by code and not by text.
    StrCopyBounded(k.ident_sifra, "100");
    ASSERT_EQ(QDbSaveElemMatrice(&conn, &k, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbDelSifFromMatr(&conn, "100", "01", "1", errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem"), 1);
    EXPECT_EQ(QDbDelSifFromMatr(&conn, "100", "01", "1", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error delete QDbDelSifFromMatr :\n ", 0), 0u) << errmsg;
}

INSTANTIATE_TEST_SUITE_P(Engines, KeyMatricesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
