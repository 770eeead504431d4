/*
 * Checks the reading of the komunikacije table in two ways: as a list of registers joined with
 * their firm, and as a merge of one register's stored dates with the caller's. Tests build records
 * with Register, store them with AddRegister and then compare what QDbGetBlagKomu or QDbGetKomuBlg
 * returns. The tests run on each configured engine, and the fake session supplies the cursor
 * failure.
 */
#include "common/register_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

using ::testing::StartsWith;

class RegisterListTest : public schema::testing::DataAccessTest {
protected:
    void AddRegister(const RegisterCommRec& r) {
        // The column list and the bound values both come from kRegisterCommFields, which keeps
        // them in the same order. The text does not depend on the record, so it is built once.
        static const std::string sql = sql::InsertSql("komunikacije", kRegisterCommFields);
        // An ASSERT in a helper leaves just the helper; the calling test goes on after a failed
        // insert.
        ASSERT_EQ(SqlExec(sql, sql::BindAll(kRegisterCommFields, &r)), 0) << SqlErrorText;
    }
    static RegisterCommRec Register(const char* code, const char* opis, const char* firm) {
        // Zeroing the record leaves the date fields as empty texts, so a test sets just the dates
        // it needs.
        RegisterCommRec r{};
        dbaccess::CopyKey(r.sifra_blagajne, code);
        dbaccess::CopyKey(r.opis_blagajne, opis);
        dbaccess::CopyKey(r.sifra_ps, firm);
        return r;
    }
};

TEST_P(RegisterListTest, ListsRegistersWithTheirFirmTrimmedOnBothSides) {
    // An empty table is a success with an empty list, not an error.
    ASSERT_EQ(QDbGetBlagKomu(&conn, list, 0, errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);

    char code[11] = "7", opis[41] = "  Firma Šime  ", opis2[41] = "Split";
    ASSERT_EQ(SqlExec("INSERT INTO poslovni_sub (sifra_ps, opis_ps, opis_ps2, aktivan, promjenjiv) "
                      "VALUES (@p1, @p2, @p3, 1, 0)",
                      dbaccess::HostList{sql::In(code), sql::In(opis), sql::In(opis2)}),
              0);
    // Register 02 is inserted before 01, yet 01 is expected first, so the order of the list does
    // not follow the order of insertion.
    RegisterCommRec second = Register("02", "  Blagajna dva  ", "7");
    dbaccess::CopyKey(second.partneri, "01.03.2024");
    AddRegister(second);
    // Firm 99 has no row in poslovni_sub. The register must still be listed, with an empty firm
    // name, so an inner join would break this test.
    AddRegister(Register("01", "Šank", "99"));

    ASSERT_EQ(QDbGetBlagKomu(&conn, list, 0, errmsg), 1) << errmsg;
    std::vector<RegisterCommRec> rows;
    for (auto* r = ListFirstAs<RegisterCommRec>(list); r != nullptr; r = ListNextAs(r)) {
        rows.push_back(*r);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].sifra_blagajne, "01");
    EXPECT_STREQ(rows[0].opis_ps, "") << "a firm missing from the join";
    EXPECT_STREQ(rows[1].opis_blagajne, "Blagajna dva");
    EXPECT_STREQ(rows[1].opis_ps, "Firma Šime");
    EXPECT_STREQ(rows[1].opis_ps2, "Split");
    EXPECT_STREQ(rows[1].partneri, "01.03.2024");
}

TEST_P(RegisterListTest, MergesTheDatesAgainstTheStoredOnesAndTheLimit) {
    RegisterCommRec stored = Register("01", "Šank", "");
    dbaccess::CopyKey(stored.partneri, "01.05.2024");
    dbaccess::CopyKey(stored.artikli, "10.05.2024");
    dbaccess::CopyKey(stored.razlozi_storna_gr, "01.01.2024");
    AddRegister(stored);

    struct Case {
        const char* registerCode;
        int32_t force;
        // A pointer to member lets one table of cases address different date fields, all of them
        // 16 bytes long.
        char (RegisterCommRec::*field)[16];
        const char* mine;
        const char* expected;
    };
    // Without force a date survives if it is later than the stored one and not past the limit:
    // 10.05.2024 beats 01.05.2024, but an equal date is emptied. With force an empty or earlier
    // date becomes the limit 31.12.2024, while 02.01.2025 is still emptied. As plain text
    // "02.01.2025" sorts before "31.12.2024", so the comparison has to be by date. Register 09 has
    // no stored row, and its date is kept.
    const Case cases[] = {
        {"01", 0, &RegisterCommRec::partneri, "10.05.2024", "10.05.2024"},
        {"01", 0, &RegisterCommRec::artikli, "10.05.2024", ""},
        {"01", 0, &RegisterCommRec::partneri, "02.01.2025", ""},
        {"01", 0, &RegisterCommRec::razlozi_storna_gr, "02.01.2024", "02.01.2024"},
        {"01", 0, &RegisterCommRec::grupe, "", ""},
        {"01", 1, &RegisterCommRec::grupe, "", "31.12.2024"},
        {"01", 1, &RegisterCommRec::partneri, "10.05.2024", "31.12.2024"},
        {"01", 1, &RegisterCommRec::partneri, "02.01.2025", ""},
        {"09", 0, &RegisterCommRec::artikli, "10.05.2024", "10.05.2024"},
    };
    for (const Case& c : cases) {
        RegisterCommRec mine{};
        // A field that is not a date; its text shows that the merge leaves the rest of the
        // caller's record alone.
        dbaccess::CopyKey(mine.opis_blagajne, "untouched");
        char* field = mine.*(c.field);
        // field is a plain pointer here, so sizeof would give the pointer's size; the array length
        // is written out.
        std::snprintf(field, 16, "%s", c.mine);
        ASSERT_EQ(QDbGetKomuBlg(&conn, &mine, c.registerCode, c.force, "31.12.2024", errmsg), 1) << errmsg;
        EXPECT_STREQ(field, c.expected) << c.registerCode << " force " << c.force << " " << c.mine;
        EXPECT_STREQ(mine.opis_blagajne, "untouched");
    }

    // A row that cannot be read leaves the caller's dates as they were.
    RegisterCommRec mine{};
    dbaccess::CopyKey(mine.artikli, "10.05.2024");
    fake->FailOpen("komuni_blg_cursor", 5);
    // Force is on, so a successful read would have set both artikli and grupe to 31.12.2024. Their
    // old values prove that nothing was merged.
    EXPECT_EQ(QDbGetKomuBlg(&conn, &mine, "01", 1, "31.12.2024", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading komuni_blg_cursor :\n "));
    EXPECT_STREQ(mine.artikli, "10.05.2024");
    EXPECT_STREQ(mine.grupe, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterListTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
