/*
 * Checks how recipe versions and their lines are numbered, activated, searched, renamed and
 * deleted, running each test once per configured database engine. Small builders make unsaved
 * records, the fixture saves them through the functions under test, and results come back as
 * vectors copied out of one shared list. The list and errmsg are shared by all steps of a test, so
 * a message or row set has to be examined before the next call replaces it. Where a test holds its
 * own transaction, it sets conn.callerOwnsTransaction after the begin and clears it before the
 * commit or rollback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/operators.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The record starts zeroed, so id and the unset fields are 0 until a save fills them in. Cost
// centre and status together decide which other version an active one displaces.
RecipeVersionRec Version(const char* costCentre, const char* status, int32_t active) {
    RecipeVersionRec r{};
    dbaccess::CopyKey(r.mjesto_troska, costCentre);
    dbaccess::CopyKey(r.opis, "Verzija");
    dbaccess::CopyKey(r.status, status);
    dbaccess::CopyKey(r.datum_vrijeme, "05.03.2024");
    r.arhivski_broj = 77;  // replaced by the numbering
    r.aktivan = active;
    return r;
}

// The cost centre is fixed at 4001, so lines built here differ by version, article and component
// alone.
RecipeLineRec Line(int32_t version, const char* article, const char* articleName, const char* component,
                   const char* componentName) {
    RecipeLineRec r{};
    r.arhivski_broj = version;
    dbaccess::CopyKey(r.sifra_mjesta_troska, "4001");
    dbaccess::CopyKey(r.sifra_artikla, article);
    dbaccess::CopyKey(r.naziv_artikla, articleName);
    dbaccess::CopyKey(r.sifra_komponente, component);
    dbaccess::CopyKey(r.naziv_komponente, componentName);
    dbaccess::CopyKey(r.jedinica_mjere_komponente, "kg");
    // Deliberately old: a later test expects the insert to replace it with the server's date.
    dbaccess::CopyKey(r.datum_aktiviranja, "01.01.2000");
    r.udio_komponente = 0.25;
    r.aktivan = 1;
    return r;
}

class RecipesTest : public dbtest::DocumentTest {
protected:
    // The operator is set after the base setup; the automatically created version is expected to
    // carry this name in operater_ime.
    void SetUp() override {
        DocumentTest::SetUp();
        dbaccess::CopyKey(g_currentOperator.id_radnika, "0000047");
        dbaccess::CopyKey(g_currentOperator.ime, "Ana Anić");
    }
    void TearDown() override {
        // The operator is a global, so it is emptied here or the next test in the process would
        // inherit it.
        g_currentOperator = {};
        DocumentTest::TearDown();
    }

    // Reads the versions of one cost centre, highest number first, which is why at(0) is the
    // latest one in the tests. A cost centre without versions still has to return 1 and gives an
    // empty vector. Rows are copied before the list is cleared, so the result outlives it.
    std::vector<RecipeVersionRec> Versions(const char* costCentre) {
        ListClear(list);
        EXPECT_EQ(QDbGetNormId(&conn, list, costCentre, errmsg), 1) << errmsg;
        std::vector<RecipeVersionRec> rows;
        for (auto* r = ListFirstAs<RecipeVersionRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }
    // Runs no query: it takes the rows the preceding call left in the list and empties it. A
    // second call without a new read in between returns nothing.
    std::vector<RecipeLineRec> Lines() {
        std::vector<RecipeLineRec> rows;
        for (auto* r = ListFirstAs<RecipeLineRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }
    // Works on its own copy, into which the save writes the new number and id, so the caller must
    // use the returned record. The flag 1 asks for an insert; the tests pass 0 to update an
    // existing version.
    RecipeVersionRec Save(RecipeVersionRec r) {
        EXPECT_EQ(QDbSaveNormtId(&conn, &r, 1, errmsg), 1) << errmsg;
        return r;
    }
    // Writes the item row directly, with the recipe version it used in aktivna. A failed ASSERT
    // leaves just this helper, so the calling test carries on.
    void AddItem(const char* document, int32_t version, const char* reg = "01") {
        ItemRec item{};
        dbaccess::CopyKey(item.broj_ulaza, document);
        dbaccess::CopyKey(item.sifra_mjesta_troska, "4001");
        dbaccess::CopyKey(item.sifra_blagajne, reg);
        item.aktivna = version;
        ASSERT_GT(Insert("komponente_stavke", kItemFields, &item), 0) << errmsg;
    }
    // The save takes a writable pointer, so it gets a copy and the caller's line stays as it was
    // built.
    void AddLine(const RecipeLineRec& r) {
        RecipeLineRec copy = r;
        ASSERT_EQ(QDbSaveNormativi(&conn, &copy, 1, errmsg), 1) << errmsg;
    }
    // Joins number and status of the active versions in list order, each followed by a blank:
    // version 3 with status K and version 2 without a status give "3K 2 ".
    std::string ActiveOf(const char* costCentre) {
        std::string out;
        for (const RecipeVersionRec& v : Versions(costCentre)) {
            if (v.aktivan != 0) {
                out += NumberText(v.arhivski_broj) + v.status + " ";
            }
        }
        return out;
    }
};

TEST_P(RecipesTest, VersionsAreNumberedPerCostCentreWithOneActivePerStatus) {
    EXPECT_TRUE(Versions("4001").empty());
    ASSERT_EQ(QDbInsertFirst(&conn, list, "4001", errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "");
    ASSERT_EQ(ListCount(list), 1u);
    const RecipeVersionRec first = *ListFirstAs<RecipeVersionRec>(list);
    ListClear(list);
    ServerDateTime now{};
    ASSERT_EQ(SqlGetDateTime(&conn, &now), 1);
    // The record handed back in the list must carry the id the database assigned, not a zero.
    EXPECT_EQ(first.id, Versions("4001").at(0).id);
    EXPECT_EQ(first.arhivski_broj, 1);
    EXPECT_STREQ(first.opis, "Automatski kreiran");
    EXPECT_STREQ(first.datum_vrijeme, now.dateText);
    EXPECT_STREQ(first.operater_ime, "Ana Anić");
    EXPECT_EQ(first.aktivan, 1);
    EXPECT_EQ(first.promjenjiv, 1);
    // Version 1 already exists, so the second call must fail, and it must leave no half-made
    // record in the list.
    EXPECT_EQ(QDbInsertFirst(&conn, list, "4001", errmsg), 0) << "version 1 once per cost centre";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL SAVE QDbInsertFirst \n "));
    EXPECT_EQ(ListCount(list), 0u);

    // The 77 set by the builder gives way to the next number, 2, and version 1 loses its active
    // flag because it shares the status.
    EXPECT_EQ(Save(Version("4001", "", 1)).arhivski_broj, 2);
    EXPECT_EQ(ActiveOf("4001"), "2 ");
    // Status K shares the number sequence, hence 3, but has an active version of its own, so
    // version 2 stays active beside it.
    const RecipeVersionRec keub = Save(Version("4001", "K", 1));
    EXPECT_EQ(keub.arhivski_broj, 3);
    EXPECT_EQ(keub.id, Versions("4001").at(0).id) << "its own id";
    RecipeVersionRec fourth = Save(Version("4001", "", 0));
    EXPECT_EQ(fourth.arhivski_broj, 4) << "3 -> 4";
    EXPECT_EQ(ActiveOf("4001"), "3K 2 ") << "an inactive save activates nothing and deactivates nothing";
    EXPECT_EQ(Save(Version("2001", "", 1)).arhivski_broj, 1) << "numbered per cost centre";

    AddLine(Line(4, "A1", "Pizza", "K1", "Brašno"));
    AddLine(Line(4, "A1", "Pizza", "K2", "Sir"));
    // Activating by update: version 4 displaces version 2, which has the same status, and leaves
    // 3K alone. The two lines just added show up in number_1 although the record in hand never
    // counted them.
    fourth.aktivan = 1;
    ASSERT_EQ(QDbSaveNormtId(&conn, &fourth, 0, errmsg), 1) << errmsg;
    EXPECT_EQ(fourth.number_1, 2) << "the lines recounted";
    EXPECT_EQ(ActiveOf("4001"), "4 3K ");
    int32_t number = 0;
    ASSERT_EQ(QDbGetIfMtActiv(&conn, "4001", "", &number, errmsg), 1) << errmsg;
    EXPECT_EQ(number, 4);
    ASSERT_EQ(QDbGetIfMtActiv(&conn, "4001", "K", &number, errmsg), 1);
    EXPECT_EQ(number, 3);
    // With no active version the call fails and sets the number to -1, so the 3 from the previous
    // call cannot be mistaken for a result.
    EXPECT_EQ(QDbGetIfMtActiv(&conn, "9999", "", &number, errmsg), 0);
    EXPECT_EQ(number, -1);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  QDbGetIfMtActiv (QDbNormId ?), MT=9999  \n "));

    // The id is that of version 4 but no version has number 40, so the update must fail. Version 4
    // still being active shows that no flag change of the failed save survived.
    RecipeVersionRec gone = fourth;
    gone.arhivski_broj = 40;
    EXPECT_EQ(QDbSaveNormtId(&conn, &gone, 0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE QDbSaveNormtId \n "));
    EXPECT_EQ(ActiveOf("4001"), "4 3K ") << "rolled back";
}

TEST_P(RecipesTest, VersionsUsedByIssuesAreKeptAndDeletesTakeTheirLines) {
    const RecipeVersionRec used = Save(Version("4001", "", 1));
    // A DKP document does not count as use, while the ZAK document added next does. The check
    // returns 1 when the version is free and 0 when it is in use.
    AddItem("DKP0000001", used.arhivski_broj);
    EXPECT_EQ(QDbCheckNormUporaba(&conn, used.arhivski_broj, "4001", errmsg), 1) << "receipts do not count";
    AddItem("ZAK0000001", used.arhivski_broj);
    EXPECT_EQ(QDbCheckNormUporaba(&conn, used.arhivski_broj, "4001", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - postoji uporaba od stavki=1 za normativ ID=1, MT=4001");
    // Use is counted per cost centre: the same version number under 2001 is free.
    EXPECT_EQ(QDbCheckNormUporaba(&conn, used.arhivski_broj, "2001", errmsg), 1);

    const RecipeVersionRec empty = Save(Version("4001", "", 0));
    // With flag 0 the version row itself stays, so two versions remain; flag 1 further down
    // removes the version together with its lines.
    ASSERT_EQ(QDbDeleteNorm(&conn, empty.arhivski_broj, "4001", 0, errmsg), 1) << "no lines is no failure";
    EXPECT_STREQ(errmsg, "QDbDeleteNorm");
    EXPECT_EQ(Versions("4001").size(), 2u);

    // A line may exist without its version. Deleting version 9 fails for want of a version row,
    // and the line must then survive as well.
    AddLine(Line(9, "A1", "Pizza", "K1", "Brašno"));
    EXPECT_EQ(QDbDeleteNorm(&conn, 9, "4001", 1, errmsg), 0) << "no version 9";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  DELETE normativi_arhivski_broj QDbDeleteNorm \n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi"), 1) << "its lines stay";

    AddLine(Line(empty.arhivski_broj, "A1", "Pizza", "K1", "Brašno"));
    ASSERT_EQ(QDbDeleteNorm(&conn, empty.arhivski_broj, "4001", 1, errmsg), 1) << errmsg;
    EXPECT_EQ(Versions("4001").size(), 1u);
    // The remaining line is the one of version 9; the line of the deleted version went with it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi"), 1);
}

TEST_P(RecipesTest, RebookingInsideTheCallersTransactionLosesNothingOnFailure) {
    // The number of begins is noted first, to prove that a document without old items opens no
    // transaction.
    const int begins = fake->Count(sql::FakeOp::Begin);
    EXPECT_EQ(QDbIfNalHaveBef(&conn, "IRP0000001", "01", errmsg), 1) << "nothing booked yet";
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins) << "and no transaction";
    // Two old items for the document to be rebooked, and one of another document that must survive
    // both passes.
    AddItem("IRP0000001", 1);
    AddItem("IRP0000001", 1);
    AddItem("IRP0000002", 1);

    // The booking of a later issue: old items out, new ones in, the third fails.
    for (bool fails : {true, false}) {
        // The failing pass comes first: its rollback restores the two old items, so the successful
        // pass starts from the same state.
        ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
        conn.callerOwnsTransaction = 1;
        ASSERT_EQ(QDbIfNalHaveBef(&conn, "IRP0000001", "01", errmsg), 1) << errmsg;
        AddItem("IRP0000001", 2);
        AddItem("IRP0000001", 2);
        if (fails) {
            // Armed after two good inserts, so the failure strikes the third item when the old
            // ones are already deleted.
            fake->Fail(sql::FakeOp::Execute, "INSERT INTO komponente_stavke");
        }
        ItemRec third{};
        dbaccess::CopyKey(third.broj_ulaza, "IRP0000001");
        dbaccess::CopyKey(third.sifra_blagajne, "01");
        third.aktivna = 2;
        const bool booked = Insert("komponente_stavke", kItemFields, &third) > 0;
        // The flag is cleared before the transaction ends, so later calls do not take it for still
        // open.
        conn.callerOwnsTransaction = 0;
        if (booked) {
            ASSERT_EQ(SqlCommit(&conn, errmsg), 1);
        } else {
            ASSERT_EQ(SqlRollback(&conn, errmsg), 1);
        }
        EXPECT_EQ(booked, !fails);
        // After the failure the 2 old items are back and no new one is left; after the success
        // there are 0 old and 3 new.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'IRP0000001' AND aktivna = 1"),
                  fails ? 2 : 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'IRP0000001' AND aktivna = 2"),
                  fails ? 0 : 3);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'IRP0000002'"), 1);
}

TEST_P(RecipesTest, LongLineListsEndInAMarker) {
    // One transaction spans all 221 inserts, with the flag telling each save that the caller will
    // commit.
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
    conn.callerOwnsTransaction = 1;
    const struct {
        int32_t version;
        int lines;
    } sizes[] = {{1, 50}, {2, 51}, {3, 120}};
    for (const auto& s : sizes) {
        for (int i = 0; i < s.lines; ++i) {
            char code[17];
            // Codes are inserted in descending order, A050 down to A001 for 50 lines, so finding
            // A001 first proves the query sorts.
            std::snprintf(code, sizeof code, "A%03d", s.lines - i);
            AddLine(Line(s.version, code, code, "K1", "Brašno"));
        }
    }
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlCommit(&conn, errmsg), 1);

    const struct {
        int32_t version, all;
        size_t rows;
        bool marker;
    } cases[] = {{1, 0, 50, false}, {2, 0, 52, true}, {3, 0, 52, true}, {3, 1, 120, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(QDbGetNormativi(&conn, list, c.version, "4001", c.all, errmsg), 1) << errmsg;
        const std::vector<RecipeLineRec> rows = Lines();
        ASSERT_EQ(rows.size(), c.rows) << c.version << "/" << c.all;
        EXPECT_STREQ(rows[0].sifra_artikla, "A001") << "by article code";
        EXPECT_EQ(std::string(rows.back().sifra_artikla) == "<break>", c.marker) << c.version << "/" << c.all;
    }
    // The search call obeys the same limit when its last argument is 0: 120 lines give 52 rows.
    ASSERT_EQ(QDbGetTraNorm(&conn, list, 3, "4001", "", 1, 0, errmsg), 1);
    EXPECT_EQ(Lines().size(), 52u);
}

TEST_P(RecipesTest, LinesSearchedSavedAndTheirNamesCarriedWithinTheVersion) {
    // Three lines in version 1, and one in version 2 that repeats an article and component, to
    // reveal any search or rename that crosses versions.
    for (const RecipeLineRec& r :
         {Line(1, "A1", "O'Neil sok", "K1", "Naranča"), Line(1, "A2", "Sok 100% voće", "K1", "Naranča"),
          Line(1, "A3", "sok 10 voće", "K2", "Voda"), Line(2, "A1", "O'Neil sok", "K1", "Naranča")}) {
        AddLine(r);
    }
    struct Case {
        const char* text;
        int32_t byCode;
        const char* expected;
    };
    // Names match from their start and without regard to case: SOK finds A3 and A2 but not "O'Neil
    // sok". A percent sign in the text is a wildcard, so "sok 1%0" matches both "sok 10" and "Sok
    // 100%". Quotes are plain characters, so the last text matches no name. Results are ordered by
    // name, or by code when searching by code.
    const Case cases[] = {
        {"O'", 0, "A1"},
        {"SOK", 0, "A3 A2"},
        {"sok 1%0", 0, "A3 A2"},
        {"Sok 100%", 0, "A2"},
        {"a", 1, "A1 A2 A3"},
        {"x' OR '1'='1", 0, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QDbGetTraNorm(&conn, list, 1, "4001", c.text, c.byCode, 1, errmsg), 1) << c.text << errmsg;
        std::string found;
        for (const RecipeLineRec& r : Lines()) {
            found += std::string(found.empty() ? "" : " ") + r.sifra_artikla;
        }
        EXPECT_EQ(found, c.expected) << c.text;
    }

    ASSERT_EQ(QDbGetKompNorm(&conn, list, 1, "4001", "K1", errmsg), 1);
    std::vector<RecipeLineRec> rows = Lines();
    ASSERT_EQ(rows.size(), 2u);
    ServerDateTime now{};
    ASSERT_EQ(SqlGetDateTime(&conn, &now), 1);
    EXPECT_STREQ(rows[0].datum_aktiviranja, now.dateText) << "a new line takes today's server date";

    // A changed component and article name follow in the lines of version 1 only.
    RecipeLineRec changed = rows[0];
    dbaccess::CopyKey(changed.naziv_komponente, "Naranča svježa");
    dbaccess::CopyKey(changed.naziv_artikla, "O'Neil sok 0,2");
    changed.udio_komponente = 0.3;
    ASSERT_EQ(QDbSaveNormativi(&conn, &changed, 0, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveNormativi");
    // Both lines of version 1 that use K1 get the new name, though only one was saved.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE naziv_komponente = 'Naranča svježa' AND arhivski_broj = 1"),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE naziv_komponente = 'Naranča' AND arhivski_broj = 2"), 1);
    ASSERT_EQ(QDbGetOneNorm(&conn, list, 2, "4001", "A1", errmsg), 1);
    EXPECT_STREQ(Lines().at(0).naziv_artikla, "O'Neil sok");

    RecipeLineRec gone = changed;
    // No line has this id, but others still use component K1, so a name carried over despite the
    // failed update would show in the count.
    gone.id = 9999;
    dbaccess::CopyKey(gone.naziv_komponente, "Nitko");
    EXPECT_EQ(QDbSaveNormativi(&conn, &gone, 0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE QDbSaveNormativi :\n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE naziv_komponente = 'Nitko'"), 0) << "nothing carried";

    ASSERT_EQ(QDbDelStaNormat(&conn, changed.id, errmsg), 1) << errmsg;
    // The row is gone after the first delete, so repeating it is reported as a failure.
    EXPECT_EQ(QDbDelStaNormat(&conn, changed.id, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL DELETE QDbDelStaNormat:\n "));
}

// Value-parameterised tests run only once instantiated; each engine gets a named copy of the whole
// set.
INSTANTIATE_TEST_SUITE_P(Engines, RecipesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
