/*
 * Checks the document types kept per register and the single default type of each register. A
 * type's row belongs to one register, but its descriptive columns are shared by the rows of the
 * same code, and only the active flag is separate; the tests save in one register and read both
 * back. The writers put their own name into the message on success, so the return value, not an
 * empty message, tells whether a call worked.
 */
#include "db/doc_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "db/tests/document_fixture.h"

namespace {

// Builds a record without an id, as for a type not stored yet. Edits start from a record read
// back, which carries its id.
DocTypeRec Type(const char* reg, const char* code, const char* opis, int32_t active = 1) {
    DocTypeRec t{};
    StrCopyBounded(t.sifra_blagajne, reg);
    StrCopyBounded(t.sifra, code);
    StrCopyBounded(t.opis, opis);
    StrCopyBounded(t.text_za_ispis, "POS");
    StrCopyBounded(t.obvezan_partner, "NE");
    t.broj_kopija = 1;
    t.aktivan = active;
    return t;
}

class DocTypesTest : public dbtest::DocumentTest {
  protected:
    // Returns copies, because the next call clears the list. With 1 as its third argument QDbGetVd
    // still lists inactive types, and the tests rely on that.
    std::vector<DocTypeRec> Types(const char* reg) {
        ListClear(list);
        EXPECT_EQ(QDbGetVd(&conn, list, 1, reg, errmsg), 1) << errmsg;
        std::vector<DocTypeRec> out;
        for (auto* t = ListFirstAs<DocTypeRec>(list); t != nullptr; t = ListNextAs(t)) {
            out.push_back(*t);
        }
        return out;
    }
};

TEST_P(DocTypesTest, SaveOfAnExistingCodeWritesTheSharedColumnsOfEveryRegister) {
    DocTypeRec r1 = Type("01", "R1", "Račun R1");
    ASSERT_EQ(QDbSaveVrsteDok(&conn, &r1, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveVrsteDok");
    // Inserted directly, so that code R1 exists in two registers with different descriptions
    // before the shared save.
    DocTypeRec other = Type("02", "R1", "Stari opis");
    ASSERT_EQ(QDbInsVrsteDok(&conn, &other, errmsg), 1) << errmsg;
    DocTypeRec alpha = Type("01", "AA", "Avans");
    ASSERT_EQ(QDbSaveVrsteDok(&conn, &alpha, errmsg), 1) << errmsg;
    // A second row of one register and code is refused.
    EXPECT_EQ(QDbInsVrsteDok(&conn, &alpha, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL INSERT vrste_dokumenta \n ", 0), 0u) << errmsg;

    std::vector<DocTypeRec> types = Types("01");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_STREQ(types[0].sifra, "AA");  // by description
    // Copied with its id, by which the changed flag finds its row later on.
    DocTypeRec edit = types[1];

    // Same active flag: the descriptive columns go to every register's row of the code.
    StrCopyBounded(edit.opis, "Račun");
    StrCopyBounded(edit.text_za_ispis, "R-1");
    StrCopyBounded(edit.datum_aktiviranja, "02.01.2025");
    edit.broj_kopija = 3;
    ASSERT_EQ(QDbSaveVrsteDok(&conn, &edit, errmsg), 1) << errmsg;
    for (const char* reg : {"01", "02"}) {
        const std::vector<DocTypeRec> rows = Types(reg);
        // The last row is R1 in both registers: in 01 it sorts after "Avans", in 02 it is the only
        // one. The new descriptions must keep that order for this to hold.
        const DocTypeRec& t = rows.back();
        EXPECT_STREQ(t.opis, "Račun") << reg;
        EXPECT_STREQ(t.text_za_ispis, "R-1") << reg;
        EXPECT_STREQ(t.datum_aktiviranja, "02.01.2025") << reg;
        EXPECT_EQ(t.broj_kopija, 3) << reg;
        EXPECT_EQ(t.aktivan, 1) << reg;
    }

    // A changed active flag and a new description: both are stored, the flag in the own row only.
    edit.aktivan = 0;
    StrCopyBounded(edit.opis, "Račun (staro)");
    ASSERT_EQ(QDbSaveVrsteDok(&conn, &edit, errmsg), 1) << errmsg;
    EXPECT_EQ(Types("01").back().aktivan, 0);
    EXPECT_STREQ(Types("01").back().opis, "Račun (staro)");
    EXPECT_EQ(Types("02").back().aktivan, 1);
    EXPECT_STREQ(Types("02").back().opis, "Račun (staro)");

    // A changed flag with an id that has no row writes nothing.
    edit.aktivan = 1;
    // The flag differs from the stored 0, but no row has this id. The save must fail before the
    // shared columns are written, which the unchanged text in register 02 proves.
    edit.id += 1000;
    StrCopyBounded(edit.opis, "Nikad");
    EXPECT_EQ(QDbSaveVrsteDok(&conn, &edit, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL SAVE vrste_dokumenta \n ", 0), 0u) << errmsg;
    EXPECT_STREQ(Types("02").back().opis, "Račun (staro)");
}

TEST_P(DocTypesTest, ReadsOfOneTypeAndDeletes) {
    DocTypeRec r1 = Type("01", "R1", "Račun R1", 0);
    DocTypeRec r2 = Type("01", "R2", "Račun R2");
    ASSERT_EQ(QDbInsVrsteDok(&conn, &r1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbInsVrsteDok(&conn, &r2, errmsg), 1) << errmsg;

    char description[kVdDescriptionSize] = "x";
    ASSERT_EQ(QDbGetVdDesc(&conn, "R2", "01", description, errmsg), 1) << errmsg;
    EXPECT_STREQ(description, "Račun R2");
    // A missing type overwrites the caller's description with the same text as the message,
    // whereas QDbGetVdOne below leaves the caller's record as it was.
    EXPECT_EQ(QDbGetVdDesc(&conn, "R2", "02", description, errmsg), 0);
    EXPECT_STREQ(description, "  Not found");
    EXPECT_STREQ(errmsg, "  Not found");

    DocTypeRec one = Type("", "", "keep");
    // Here 1 restricts the search to active types, and 0 finds the inactive one too.
    EXPECT_EQ(QDbGetVdOne(&conn, &one, 1, "01", "R1", errmsg), 0);  // inactive
    EXPECT_STREQ(errmsg, "Error - The request not found !!");
    EXPECT_STREQ(one.opis, "keep");
    ASSERT_EQ(QDbGetVdOne(&conn, &one, 0, "01", "R1", errmsg), 1) << errmsg;
    EXPECT_STREQ(one.opis, "Račun R1");

    const std::vector<DocTypeRec> types = Types("01");
    ASSERT_EQ(types.size(), 2u);
    // types[0] is the inactive R1 and types[1] the active R2. A delete needs an inactive row and
    // the matching register, so only the third call removes anything.
    EXPECT_EQ(QDbDeleteVd(&conn, "01", types[1].id, errmsg), 0);  // active
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL DELETE vrste_dokumenta :\n ", 0), 0u) << errmsg;
    EXPECT_EQ(QDbDeleteVd(&conn, "02", types[0].id, errmsg), 0);  // another register
    ASSERT_EQ(QDbDeleteVd(&conn, "01", types[0].id, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbDeleteVd");
    EXPECT_EQ(Types("01").size(), 1u);

    // Five failed opens in a row are needed before the reader gives up and reports the cursor.
    fake->FailOpen("vd_cursor", 5);
    EXPECT_EQ(QDbGetVd(&conn, list, 1, "01", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading vd_cursor :\n ", 0), 0u) << errmsg;
}

TEST_P(DocTypesTest, OneDefaultTypePerRegister) {
    // The starting text shows that a register without a default leaves the caller's code
    // untouched.
    char code[kDflVdCodeSize] = "keep";
    EXPECT_EQ(QDbGetDflVd(&conn, "01", code, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - Dflt VD ??");
    EXPECT_STREQ(code, "keep");

    DefaultDocTypeRec d{};
    StrCopyBounded(d.sifra, "R1");
    StrCopyBounded(d.sifra_blagajne, "01");
    StrCopyBounded(d.opis, "Račun");
    StrCopyBounded(d.datum_aktiviranja, "01.01.2025");
    d.aktivan = 1;
    ASSERT_EQ(QDbSaveDflVd(&conn, &d, errmsg), 1) << errmsg;  // inserts the whole record
    StrCopyBounded(d.sifra, "R2");
    // Changed only to prove that the second save ignores it: the list below must still show the
    // first description next to the new code.
    StrCopyBounded(d.opis, "Drugo");
    ASSERT_EQ(QDbSaveDflVd(&conn, &d, errmsg), 1) << errmsg;  // changes only the code
    EXPECT_STREQ(errmsg, "QDbSaveDflVd");
    ASSERT_EQ(QDbGetDflVd(&conn, "01", code, errmsg), 1) << errmsg;
    EXPECT_STREQ(code, "R2");
    ASSERT_EQ(QDbGetDfltVd(&conn, list, "01", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 1u);
    EXPECT_STREQ(ListFirstAs<DefaultDocTypeRec>(list)->opis, "Račun");
    EXPECT_STREQ(ListFirstAs<DefaultDocTypeRec>(list)->datum_aktiviranja, "01.01.2025");
    // The table holds one row per register.
    EXPECT_LT(Insert("dflt_vd", kDefaultDocTypeFields, &d), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocTypesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
