/*
 * Runs the database functions for components (komponente) and price list rows (cjenici) against
 * the engines that Engines() supplies, with results read back through the same API or by direct
 * SQL. The fixture's conn, list, errmsg and fake are shared by the steps of a test: a query fills
 * list, Rows() copies and empties it, and errmsg is checked for the function's name or its error
 * text. Failures are planned on fake just before the call meant to hit them, so the order of the
 * statements matters. Saves inside a caller's transaction need SqlBeginTransaction first, then
 * callerOwnsTransaction set to 1, and the flag back at 0 before SqlCommit.
 */
#include "common/number.h"
#include "db/components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_row.h"
#include "db/register_price_lists.h"
#include "db/single_rows.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// Builds on a zeroed record, so fields not set here are empty or 0. The tab and blank after opis
// are deliberate input: the list test expects them to be gone when the row is read back.
ItemRec Component(const std::string& code, const char* name, double rate = 25) {
    ItemRec r{};
    dbaccess::CopyKey(r.sifra_robe, code.c_str());
    dbaccess::CopyKey(r.roba, name);
    dbaccess::CopyKey(r.datum_promjene, "01.02.2024");
    dbaccess::CopyKey(r.opis, "opis\t ");
    r.posto_poreza = rate;
    return r;
}

class ComponentsTest : public dbtest::DocumentTest {
protected:
    // Copies the records before ListClear, so the vector stays usable once the list is empty.
    // Without the clearing, rows of one query could be counted with those of the next.
    std::vector<ItemRec> Rows() {
        std::vector<ItemRec> rows;
        for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }

    // Stores the half-open range from..to-1, so calls with (0, 50) and (50, 51) add K000 to K049
    // and then K050 without overlap. The three padded digits make text order equal number order.
    // It has to return void, because ASSERT_EQ leaves the function without a value.
    void AddComponents(int from, int to) {
        ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
        // With the flag at 0 a save begins a transaction of its own. It is 1 just for the loop,
        // where the transaction begun above covers all the rows.
        conn.callerOwnsTransaction = 1;
        for (int i = from; i < to; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "K%03d", i);
            const ItemRec c = Component(code, "Komponenta");
            ASSERT_EQ(QDbSaveKomponen(&conn, &c, 1, errmsg), 1) << errmsg;
        }
        conn.callerOwnsTransaction = 0;
        ASSERT_EQ(SqlCommit(&conn, errmsg), 1);
    }
};

TEST_P(ComponentsTest, ListsStopAfter51RowsUnlessAllAreAsked) {
    struct Case {
        // A running total, not the number to add: the loop passes the previous total and this one
        // to AddComponents. The totals must therefore not fall from one case to the next.
        int stored;      // components in the table
        int32_t allRows;
        size_t rows;     // rows returned, the break row included
        bool breakRow;
    };
    // The limit is reached at the 51st row, even if no further row exists: 50 stored give 50 rows,
    // while 51 stored give 51 rows plus the break row, 52 in all. 200 stored also stop at 52,
    // unless allRows is 1, which returns all 200 and no break row.
    const Case cases[] = {{50, 0, 50, false}, {51, 0, 52, true}, {200, 0, 52, true}, {200, 1, 200, false}};
    int stored = 0;
    for (const Case& c : cases) {
        AddComponents(stored, c.stored);
        stored = c.stored;
        // Both ways of listing must obey the same limit. The search looks for codes beginning with
        // "k", which matches all the stored K codes regardless of case, so the expected numbers
        // hold for both.
        for (bool search : {false, true}) {
            const int ok = search ? QDbGetTraKompon(&conn, list, 1, "k", 1, c.allRows, errmsg)
                                  : QDbGetKomponente(&conn, list, 1, c.allRows, errmsg);
            ASSERT_EQ(ok, 1) << errmsg;
            const std::vector<ItemRec> rows = Rows();
            ASSERT_EQ(rows.size(), c.rows) << c.stored << " stored, search " << search;
            // The break row is looked for at the end of the list. The size assertion above has to
            // come first, since back() and rows[0] are undefined on an empty vector.
            EXPECT_EQ(std::string(rows.back().sifra_robe) == kBreakRowCode, c.breakRow) << c.stored;
            EXPECT_STREQ(rows[0].sifra_robe, "K000");
            EXPECT_STREQ(rows[0].opis, "opis") << "trailing blanks and tabs trimmed";
            EXPECT_STREQ(rows[0].datum_promjene, "01.02.2024");
        }
    }
}

TEST_P(ComponentsTest, SearchByCodeOrNamePrefix) {
    // Stored out of order, so the sorted results can't come from insertion order. Sorting by code
    // and by name gives the same sequence here: A1 Brašno, B2 Šećer, X1 Ulje brašno.
    const ItemRec components[] = {Component("B2", "Šećer"), Component("A1", "Brašno"), Component("X1", "Ulje brašno")};
    for (const ItemRec& c : components) {
        ASSERT_EQ(QDbSaveKomponen(&conn, &c, 1, errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, "QDbSaveKomponen");
    }
    struct Case {
        const char* text;
        int32_t byCode;
        const char* codes;
    };
    // The text is matched from the start and without regard to case, for š as well: "b" finds B2,
    // but "1" finds nothing, because the codes have their 1 at the end. A leading % still works as
    // a wildcard, so "%brašno" also reaches "Ulje brašno". Empty text matches all rows.
    const Case cases[] = {{"", 1, "A1 B2 X1"}, {"", 0, "A1 B2 X1"}, {"b", 1, "B2"}, {"brašno", 0, "A1"},
                          {"%brašno", 0, "A1 X1"}, {"š", 0, "B2"}, {"1", 1, ""}};
    for (const Case& c : cases) {
        ASSERT_EQ(QDbGetTraKompon(&conn, list, 1, c.text, c.byCode, 1, errmsg), 1) << errmsg;
        EXPECT_EQ(dbtest::Codes(Rows()), c.codes) << c.text << " " << c.byCode;
    }
    fake->FailOpen("zuk_rkomp_cursor", 5);
    EXPECT_EQ(QDbGetTraKompon(&conn, list, 1, "a", 0, 1, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error reading zuk_rskomp_cursor :\n SQL Server Message 90001"));
}

TEST_P(ComponentsTest, SaveRefusesATakenCodeAndUpdatesByCode) {
    ItemRec sugar = Component("B2", "Šećer");
    ASSERT_EQ(QDbSaveKomponen(&conn, &sugar, 1, errmsg), 1) << errmsg;

    // Neither trailing blanks nor lower case make a different code. The message repeats the code
    // as the caller wrote it, so "B2  " keeps its two blanks there.
    for (const char* code : {"B2", "B2  ", "b2"}) {
        ItemRec again = Component(code, "Drugi");
        EXPECT_EQ(QDbSaveKomponen(&conn, &again, 1, errmsg), 0) << code;
        EXPECT_EQ(std::string(errmsg), "Šifra komponente (" + std::string(code) + ")već postoji");
    }

    // A failing count stops the save instead of letting a duplicate through.
    fake->Fail(sql::FakeOp::Execute, "SELECT COUNT(*) FROM komponente");
    ItemRec fresh = Component("C3", "Sol");
    EXPECT_EQ(QDbSaveKomponen(&conn, &fresh, 1, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL SELECT QDbSaveKomponen :\n SQL Server Message 90001"));
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin, ""), 1) << "only the first save began a transaction";

    // Two clients past the count at once: the table keeps one row per code.
    fake->Fail(sql::FakeOp::Execute, "SELECT COUNT(*) FROM komponente", 1, 0);
    // B2 is already stored, yet the save gets as far as the INSERT, as the INSERTA text below
    // shows. The refusal here comes from the table itself and not from the count.
    ItemRec racing = Component("B2", "Utrka");
    EXPECT_EQ(QDbSaveKomponen(&conn, &racing, 1, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL INSERTA QDbSaveKomponen :\n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente"), 1);

    // An existing component is found by its code, whatever id the record carries.
    ItemRec line = Component("B2  ", "Šećer u prahu", 13);
    line.id = 999;
    // The third argument chooses the path: 1 inserts a new component, 0 updates the one with this
    // code. The blanks after B2 don't prevent the match.
    ASSERT_EQ(QDbSaveKomponen(&conn, &line, 0, errmsg), 1) << errmsg;
    ItemRec read{};
    const int32_t id = Count("SELECT id FROM komponente WHERE sifra_robe = 'B2'");
    ASSERT_EQ(QDbGeIzKompId(&conn, &read, id, errmsg), 1) << errmsg;
    EXPECT_STREQ(read.roba, "Šećer u prahu");
    EXPECT_EQ(read.posto_poreza, 13);
    EXPECT_EQ(read.id, id) << "its id stays";
    ItemRec unknown = Component("Z9", "Nema");
    // An update that finds no row is reported as a failure and doesn't turn into an insert.
    EXPECT_EQ(QDbSaveKomponen(&conn, &unknown, 0, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbSaveKomponen :\n "));

    ASSERT_EQ(QDbDelStaKompon(&conn, id, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbDelStaKompon");
    // The row went with the first call, so the same id now deletes nothing, and that counts as an
    // error.
    EXPECT_EQ(QDbDelStaKompon(&conn, id, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL DELETE :\n "));
}

TEST_P(ComponentsTest, RowsByIdAndTheVatRate) {
    ItemRec c = Component("B2", "Šećer  ", 13);
    dbaccess::CopyKey(c.za_datum, "31.12.2024");
    // One record goes into both tables through the same field list, so both readers can be held to
    // the same expectations below. The blanks after the name test the trimming.
    const int32_t componentId = Insert("komponente", kItemFields, &c);
    const int32_t articleId = Insert("cjenici", kItemFields, &c);
    using ByIdFn = int (*)(DbConnection*, ItemRec*, int32_t, char*);
    struct Case {
        ByIdFn read;
        const char* name;
        int32_t id;
    };
    // The name is paired with its function because the "not found" message contains it.
    const Case cases[] = {{QDbGeIzKompId, "QDbGeIzKompId", componentId}, {QDbGeIzCjenId, "QDbGeIzCjenId", articleId}};
    for (const Case& k : cases) {
        ItemRec row{};
        ASSERT_EQ(k.read(&conn, &row, k.id, errmsg), 1) << errmsg;
        EXPECT_STREQ(row.roba, "Šećer");
        EXPECT_STREQ(row.za_datum, "31.12.2024");
        // Each table holds one row, so id + 100 can't exist. 0 is the id of a zeroed record and
        // must also be reported as missing, not read as some row.
        for (int32_t missing : {k.id + 100, 0}) {
            EXPECT_EQ(k.read(&conn, &row, missing, errmsg), 0);
            EXPECT_EQ(std::string(errmsg),
                      "Error SQL SELECT " + std::string(k.name) + "  not found : (id=" + NumberText(missing) + ")");
        }
    }
    // A broken read and a missing row both return 0, and only the message separates them: this one
    // carries the server's text instead of "not found".
    fake->FailFetchAfter("st_kom_cursor", 0);
    ItemRec row{};
    EXPECT_EQ(QDbGeIzKompId(&conn, &row, componentId, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL SELECT QDbGeIzKompId  :\n SQL Server Message 90001"));

    // -1 can't be a stored rate, so it shows whether the function wrote to its output: B2 replaces
    // it with 13, and the unknown Z9 leaves it alone.
    double rate = -1;
    ASSERT_EQ(QDbGetPdvRate(&conn, "B2", &rate, errmsg), 1) << errmsg;
    EXPECT_EQ(rate, 13);
    EXPECT_EQ(QDbGetPdv(&conn, "B2", errmsg), 13);
    rate = -1;
    EXPECT_EQ(QDbGetPdvRate(&conn, "Z9", &rate, errmsg), 0) << "no such component is no rate of 0";
    EXPECT_EQ(rate, -1);
    EXPECT_THAT(errmsg, StartsWith("Error reading st_kom_cursor :\n "));
    // QDbGetPdv has only its return value, so an unknown code gives 0 just like a stored rate of
    // 0. Callers who must tell these apart need QDbGetPdvRate.
    EXPECT_EQ(QDbGetPdv(&conn, "Z9", errmsg), 0.0);
}

TEST_P(ComponentsTest, PriceListRowsOfTheImportAndTheRegistersCodes) {
    // The same article code may occur in several price lists and registers, so a row is told apart
    // by all three values. The prices differ from 1 to 9, which lets the counts below identify a
    // single row by its price.
    auto article = [](const char* code, const char* priceList, const char* reg, double price) {
        ItemRec r = Component(code, "Artikl");
        dbaccess::CopyKey(r.sifra_cjenika, priceList);
        dbaccess::CopyKey(r.sifra_blagajne, reg);
        r.prodajna = price;
        return r;
    };
    // The import: its own transaction, every row inserted.
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
    conn.callerOwnsTransaction = 1;
    for (const ItemRec& r : {article("A1", "5", "01", 1), article("A2", "5", "01", 2), article("A3", "5", "01", 3),
                             article("A1", "3", "01", 4), article("A2", "3", "01", 5), article("A3", "3", "01", 6),
                             article("A4", "3", "01", 7), article("A5", "3", "01", 8), article("A1", "3", "02", 9)}) {
        ASSERT_EQ(QDbSaveCjenik(&conn, &r, 1, "", errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, "QDbSaveCjenik");
    }
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlCommit(&conn, errmsg), 1);

    // The update stays within the record's register.
    const ItemRec changed = article("A1", "3", "01", 40);
    // For an update the fourth argument names the price list to change, and trailing blanks in it
    // are ignored. Price list 7 has no such row, so the same record fails there.
    ASSERT_EQ(QDbSaveCjenik(&conn, &changed, 0, "3  ", errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE prodajna = 40"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = '02' AND prodajna = 9"), 1);
    EXPECT_EQ(QDbSaveCjenik(&conn, &changed, 0, "7", errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbSaveCjenik :\n "));

    // QDbGetBlgCjenici adds to the list, so it must start empty. Rows() doesn't fit here, since
    // the records are TextRowRec and not ItemRec.
    ListClear(list);
    ASSERT_EQ(QDbGetBlgCjenici(&conn, list, "01", errmsg), 1) << errmsg;
    std::string codes;
    for (auto* r = ListFirstAs<TextRowRec>(list); r != nullptr; r = ListNextAs(r)) {
        codes += std::string(r->code) + "/" + r->code2 + "/" + r->number + " ";
        EXPECT_STREQ(r->text, "");
    }
    // Each part reads register/price list/number of rows: register 01 has five rows in list 3 and
    // three in list 5. The single row of register 02 stays out of the count.
    EXPECT_EQ(codes, "01/3/5 01/5/3 ");
    ASSERT_EQ(QDbGetBlgCjenici(&conn, list, "02", errmsg), 1);
    // The two rows for register 01 are still there, and register 02 adds its one price list.
    EXPECT_EQ(ListCount(list), 3u) << "appended";
}

// The TEST_P bodies run only through this instantiation, once for each engine, with EngineName
// supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, ComponentsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
