/*
 * Runs the operator data functions against a test database, once per engine. A test builds records
 * with Operator, stores them with Add, calls the function in question and then looks at the result
 * through ListOf or Row. Row uses its own SELECT, so a stored row is checked without relying on
 * the listing functions. Database errors are provoked through the fake session, which fails
 * statements picked by their text or cursor name, and the resulting messages are read from errmsg.
 */
#include "common/operators.h"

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

class OperatorsTest : public schema::testing::DataAccessTest {
protected:
    static OperatorRec Operator(const char* id, const char* reg, const char* code, const char* name,
                                const char* oib, int32_t active = 1) {
        // The record starts zeroed, so fields not set below stay empty, and snprintf cuts a text
        // that is too long and still terminates it.
        OperatorRec r{};
        std::snprintf(r.id_radnika, sizeof r.id_radnika, "%s", id);
        std::snprintf(r.sifra_blagajne, sizeof r.sifra_blagajne, "%s", reg);
        std::snprintf(r.sifra, sizeof r.sifra, "%s", code);
        std::snprintf(r.ime, sizeof r.ime, "%s", name);
        std::snprintf(r.mat_broj, sizeof r.mat_broj, "%s", oib);
        std::snprintf(r.tip, sizeof r.tip, "M");
        std::snprintf(r.key_operatera, sizeof r.key_operatera, "VMO");
        // The fixed arrival date serves as a marker: the copy test checks that an update leaves it
        // alone.
        std::snprintf(r.datum_dolaska, sizeof r.datum_dolaska, "05.03.2024");
        r.aktivan = active;
        return r;
    }

    // The flag 1 inserts a new row, while the save tests pass 0 to change an existing one. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void Add(const OperatorRec& r) { ASSERT_EQ(QDbSaveOperater(&conn, &r, 1, errmsg), 1) << errmsg; }

    std::vector<OperatorRec> ListOf(const char* reg) {
        // The list is shared by the whole fixture, so rows of an earlier call are dropped first.
        ListClear(list);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_EQ(QDbGetOperateri(&conn, list, reg, errmsg), 1) << errmsg;
        std::vector<OperatorRec> rows;
        // The records are copied out, so the returned rows stay valid when the list is cleared
        // again.
        for (auto* r = ListFirstAs<OperatorRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        return rows;
    }

    OperatorRec Row(const char* id, const char* reg) {
        OperatorRec r{};
        // The output variables point into r, so the query fills the record directly and r has to
        // exist before the binding.
        std::vector<sql::HostVar> out = sql::BindAll(kOperatorFields, &r);
        // The key buffers have room for ten characters and a terminator, and they have to live
        // until the statement has run.
        char key[11], regKey[11];
        dbaccess::CopyKey(key, id);
        dbaccess::CopyKey(regKey, reg);
        EXPECT_EQ(SqlExec(sql::SelectSql("operateri", kOperatorFields,
                                         "WHERE id_radnika = @p1 AND sifra_blagajne = @p2"),
                          dbaccess::HostList{sql::In(key), sql::In(regKey)}, out),
                  0)
            << id << "/" << reg;
        return r;
    }
};

TEST_P(OperatorsTest, ListsTheRegistersOperatorsByNameTrimmedAndWithoutBlankCodes) {
    Add(Operator("0000002", "01", "  22 ", "Šime Šarić", " 111"));
    Add(Operator("0000001", "01", "11", "Ante Anić", "222"));
    Add(Operator("0000003", "01", "", "Bez Šifre", "333"));
    Add(Operator("0000004", "02", "44", "Ana Druga", "444"));

    // The register is passed with a trailing blank and still has to match. Of the four rows, one
    // has no code and one belongs to another register, so two remain, ordered by name and with
    // codes trimmed from "  22 " to "22".
    std::vector<OperatorRec> rows = ListOf("01 ");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].ime, "Ante Anić");
    EXPECT_STREQ(rows[1].ime, "Šime Šarić");
    EXPECT_STREQ(rows[1].sifra, "22");
    EXPECT_STREQ(rows[1].datum_dolaska, "05.03.2024");
    EXPECT_STREQ(rows[1].mat_broj, "111");

    // Clearing first keeps the two rows listed above out of the count.
    ListClear(list);
    ASSERT_EQ(QDbGetZukOper(&conn, list, "02", errmsg), 1);
    EXPECT_EQ(ListCount(list), 1u);

    // The failure is tied to the cursor name, so renaming the cursor in the tested function would
    // leave this check without an error to see.
    fake->FailOpen("operater_cursor", 5);
    EXPECT_EQ(QDbGetOperateri(&conn, list, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading :\n SQL Server Message"));
}

TEST_P(OperatorsTest, NextOperatorIdIgnoresForeignIds) {
    char id[16];
    ASSERT_EQ(QDbGetTemOper(&conn, id, errmsg), 1) << errmsg;
    EXPECT_STREQ(id, "0000001") << "no 7-character id at all";

    // Only 0000012 counts: OP00099 has seven characters but is not a number, and 99999 is a number
    // but has five. The next id is therefore 13, padded to seven digits.
    Add(Operator("0000012", "01", "1", "A", "1"));
    Add(Operator("OP00099", "01", "2", "B", "2"));
    Add(Operator("99999", "02", "3", "C", "3"));
    ASSERT_EQ(QDbGetTemOper(&conn, id, errmsg), 1) << errmsg;
    EXPECT_STREQ(id, "0000013");

    fake->Fail(sql::FakeOp::Execute, "MAX(id_radnika)");
    EXPECT_EQ(QDbGetTemOper(&conn, id, errmsg), 0);
    EXPECT_STREQ(id, "");
    EXPECT_THAT(std::string(errmsg), StartsWith("Error :\n SQL Server Message"));
}

TEST_P(OperatorsTest, DuplicateChecksTellFreeUsedAndError) {
    Add(Operator("0000001", "01", "777", "Ivo Ivić", "12345678901"));
    Add(Operator("0000002", "02", "888", "Eva Ević", "98765432109"));

    struct Case {
        const char* what;
        bool loginCode;  // else the personal number
        const char* value;
        const char* ownId;
        const char* reg;
        int expected;
        const char* name;
    };
    // A code is taken only if an operator with another id holds it on the same register. So 777 is
    // free for its holder 0000001 and used for 0000005, while 888 from register 02 is free on
    // register 01. Personal numbers follow the same rule.
    const Case cases[] = {
        {"own code", true, "777", "0000001", "01", kCodeFree, ""},
        {"code of another operator", true, "777", "0000005", "01", kCodeUsed, "Ivo Ivić"},
        {"code with trailing blanks", true, "777  ", "0000005", "01 ", kCodeUsed, "Ivo Ivić"},
        {"code used on another register", true, "888", "0000005", "01", kCodeFree, ""},
        {"own personal number", false, "12345678901", "0000001", "01", kCodeFree, ""},
        {"personal number of another", false, "12345678901", "0000009", "01", kCodeUsed, "Ivo Ivić"},
        {"personal number on another register", false, "98765432109", "0000009", "01", kCodeFree, ""},
    };
    for (const Case& c : cases) {
        // The buffers start with a text that no case expects, so a name the call never wrote is
        // noticed.
        char reg[11] = "x", name[81] = "x";
        int result = c.loginCode ? QDbBlgLogInCode(&conn, c.value, c.ownId, c.reg, reg, name, errmsg)
                                 : QDbDblLogInCode(&conn, c.value, c.ownId, c.reg, reg, name, errmsg);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_STREQ(name, c.name) << c.what;
        if (c.expected == kCodeUsed) {
            EXPECT_STREQ(reg, "01") << c.what;
            EXPECT_THAT(std::string(errmsg), StartsWith("Error exist :\n "));
        }
    }

    char reg[11], name[81];
    // This variant takes no register, so it finds the 888 on register 02 that the table above
    // reports as free for register 01.
    EXPECT_EQ(QDbDblLogInCode2(&conn, "888", "0000001", reg, name, errmsg), kCodeUsed);
    EXPECT_STREQ(reg, "02");

    // A failing check is an error, never "free".
    fake->Fail(sql::FakeOp::Execute, "WHERE sifra = @p1");
    // Nobody holds 999, so a swallowed database error would come out here as a free code.
    EXPECT_EQ(QDbBlgLogInCode(&conn, "999", "0000005", "01", reg, name, errmsg), kCodeCheckError);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error :\n SQL Server Message 90001"));
    fake->Fail(sql::FakeOp::Execute, "WHERE mat_broj = @p1");
    EXPECT_EQ(QDbDblLogInCode(&conn, "555", "0000005", "01", reg, name, errmsg), kCodeCheckError);
}

TEST_P(OperatorsTest, PersonOnAnotherRegisterIsFoundByPersonalNumber) {
    OperatorRec other = Operator("0000012", "02", "12", "Marko Marić", "12345678901");
    std::snprintf(other.mat_prezime, sizeof other.mat_prezime, "Marić");
    Add(other);

    // The record is both input and output: the personal number and the register to leave out go
    // in, and the row found on the other register overwrites them.
    OperatorRec probe = Operator("", "01", "", "", "12345678901");
    ASSERT_EQ(QDbGetOibOper(&conn, &probe, errmsg), 1) << errmsg;
    EXPECT_STREQ(probe.id_radnika, "0000012");
    EXPECT_STREQ(probe.sifra_blagajne, "02");
    EXPECT_STREQ(probe.mat_prezime, "Marić");

    // The only match lies on the record's own register, so the call fails and must leave the
    // caller's fields as they were.
    OperatorRec same = Operator("", "02", "", "kept", "12345678901");
    EXPECT_EQ(QDbGetOibOper(&conn, &same, errmsg), 0) << "only other registers count";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error :\n "));
    EXPECT_STREQ(same.ime, "kept");
}

TEST_P(OperatorsTest, SaveChangesThePersonEverywhereAndTheActiveFlagOnItsRegister) {
    Add(Operator("0000012", "01", "12", "Stari", "1"));
    Add(Operator("0000012", "02", "12", "Stari", "1"));

    OperatorRec changed = Operator("0000012", "01", "13", "Novi Naziv", "1", 0);
    ASSERT_EQ(QDbSaveOperater(&conn, &changed, 0, errmsg), 1) << errmsg;
    // A successful save also writes to errmsg, so callers have to judge by the return value and
    // not by whether there is a text.
    EXPECT_STREQ(errmsg, "QDbSaveOperater");
    // The name is changed by id alone and reaches both registers, while the active flag is changed
    // by id and register, so register 02 keeps its 1.
    EXPECT_STREQ(Row("0000012", "01").ime, "Novi Naziv");
    EXPECT_STREQ(Row("0000012", "02").ime, "Novi Naziv");
    EXPECT_EQ(Row("0000012", "01").aktivan, 0);
    EXPECT_EQ(Row("0000012", "02").aktivan, 1);

    // The active flag of a register without the operator fails and takes the name change back.
    OperatorRec elsewhere = Operator("0000012", "03", "12", "Treći", "1");
    EXPECT_EQ(QDbSaveOperater(&conn, &elsewhere, 0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE operatera activ params:\n "));
    EXPECT_STREQ(Row("0000012", "02").ime, "Novi Naziv");

    // An unknown id already fails at the first update, which the different message shows.
    OperatorRec unknown = Operator("0000099", "01", "12", "X", "1");
    EXPECT_EQ(QDbSaveOperater(&conn, &unknown, 0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE operatera :\n "));
}

TEST_P(OperatorsTest, CopyToARegisterInsertsOrUpdatesTheRoleOnly) {
    OperatorRec source = Operator("0000012", "01", "12", "Novo Ime", "1");
    std::snprintf(source.mat_prezime, sizeof source.mat_prezime, "Izvor");
    std::snprintf(source.datum_dolaska, sizeof source.datum_dolaska, "01.01.2025");
    // The target differs from the source in code, name, flag, surname and date, so each field
    // shows afterwards whether it was copied or kept.
    OperatorRec target = Operator("0000012", "02", "99", "Staro Ime", "1", 0);
    std::snprintf(target.mat_prezime, sizeof target.mat_prezime, "Cilj");
    Add(target);

    OperatorRec copy = source;
    std::snprintf(copy.sifra_blagajne, sizeof copy.sifra_blagajne, "02");
    // Register 02 already has the operator, so only code, name and active flag are taken over.
    ASSERT_EQ(QDbUpdateInsertOper(&conn, &copy, errmsg), 1) << errmsg;
    OperatorRec updated = Row("0000012", "02");
    EXPECT_STREQ(updated.sifra, "12");
    EXPECT_STREQ(updated.ime, "Novo Ime");
    EXPECT_EQ(updated.aktivan, 1);
    EXPECT_STREQ(updated.mat_prezime, "Cilj") << "personal data stay";
    EXPECT_STREQ(updated.datum_dolaska, "05.03.2024");

    // Register 03 has no such row, so the whole record is inserted, including the surname and date
    // that the update above left out.
    std::snprintf(copy.sifra_blagajne, sizeof copy.sifra_blagajne, "03");
    ASSERT_EQ(QDbUpdateInsertOper(&conn, &copy, errmsg), 1) << errmsg;
    EXPECT_STREQ(Row("0000012", "03").mat_prezime, "Izvor");
    EXPECT_STREQ(Row("0000012", "03").datum_dolaska, "01.01.2025");
}

TEST_P(OperatorsTest, DeletesOnlyTheInactiveOperatorsOfTheRegister) {
    Add(Operator("0000001", "01", "1", "A", "1", 0));
    Add(Operator("0000002", "01", "2", "B", "2", 1));
    Add(Operator("0000003", "02", "3", "C", "3", 0));

    ASSERT_EQ(QDbDelOperateri(&conn, "01", errmsg), 1) << errmsg;
    // Of three rows only 0000001 goes. 0000002 is active, and the inactive 0000003 belongs to
    // another register.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM operateri", {}), 2);
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM operateri WHERE sifra_blagajne = '02'", {}), 1);

    // The second run finds nothing to delete, and that is reported as a failure too, so 0 does not
    // have to mean a database error.
    EXPECT_EQ(QDbDelOperateri(&conn, "01", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error delete --> non activ Operater only ?");
}

// A TEST_P body runs only through an instantiation: this one repeats the whole fixture for each
// engine and puts the engine's name into the test name.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
