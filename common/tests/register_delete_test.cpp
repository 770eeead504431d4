/*
 * Checks deletion of one register's data against the database, once for each engine in
 * sql::testing::Engines(). The fixture seeds registers 01 and 02 with identical rows, so a test
 * can delete the rows of 01 and use those of 02 to show that nothing else was touched. Results are
 * read back with SQL counts, while the fake session counts executes, begins and rollbacks and can
 * make a chosen statement fail. errmsg is shared by the calls in a test, so it has to be checked
 * before the next call overwrites it.
 */
#include "common/register_delete.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

using ::testing::StartsWith;

class RegisterDeleteTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // Without a session there is nothing to insert into, so seeding stops here instead of
        // failing on the first INSERT.
        if (!session) {
            return;
        }
        // Two registers with rows in the register tables.
        for (const char* reg : {"01", "02"}) {
            // Ten characters plus the terminator; the ten-character code inserted later in this
            // file just fits.
            char code[11];
            dbaccess::CopyKey(code, reg);
            const sql::HostVar key[] = {sql::In(code)};
            // Both operators start with aktivan = 1. The later expectations of exactly 2 rows per
            // register, and of the flag changing to 0, rest on these two inserts.
            ASSERT_EQ(SqlExec("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) "
                              "VALUES ('0000001', @p1, '1', 'Ana', 1)",
                              key),
                      0);
            ASSERT_EQ(SqlExec("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) "
                              "VALUES ('0000002', @p1, '2', 'Ivo', 1)",
                              key),
                      0);
            ASSERT_EQ(SqlExec("INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, "
                              "conf_varijabla, conf_opis, conf_bool) VALUES (@p1, 'params', '', 'zad', 'Stol', '1', 0)",
                              key),
                      0);
            ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne) VALUES (@p1, 'Blagajna')", key),
                      0);
        }
    }

    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must come from literals in the tests. The register code is bound as @p1.
    int32_t Count(const char* table, const char* column, const char* reg) {
        char code[11];
        dbaccess::CopyKey(code, reg);
        return dbaccess::ReadCount(
            (std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = @p1").c_str(), {sql::In(code)});
    }
};

TEST_P(RegisterDeleteTest, DeletesOneRegistersRowsOfTheKeyedTable) {
    struct Case {
        const char* key;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        {"operateri", "operateri", "sifra_blagajne"},
        {"db_config", "db_config", "conf_broj_blagajne"},
        {"komunikacije", "komunikacije", "sifra_blagajne"},
    };
    for (const Case& c : cases) {
        // Proves there is something to delete; otherwise the zero count further down would pass
        // without any work done.
        ASSERT_GT(Count(c.table, c.column, "01"), 0) << c.key;
        // The trailing blanks are deliberate: "01  " must still match rows stored under "01".
        ASSERT_EQ(QDbDeleteTable(&conn, c.key, "01  ", "", errmsg), 1) << c.key << ": " << errmsg;
        // On success errmsg holds the function's own name, not an empty text.
        EXPECT_STREQ(errmsg, "QDbDeleteTable") << c.key;
        EXPECT_EQ(Count(c.table, c.column, "01"), 0) << c.key;
        EXPECT_GT(Count(c.table, c.column, "02"), 0) << c.key << ": another register's rows stay";

        // Nothing left of the register is no error here.
        EXPECT_EQ(QDbDeleteTable(&conn, c.key, "01", "", errmsg), 1) << c.key;
    }

    // A code longer than a register code is not cut to another register's code.
    ASSERT_EQ(SqlExec("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, aktivan) "
                      "VALUES ('0000003', '0123456789', '3', 1)"),
              0);
    // This code has eleven characters. Cut to ten it would become "0123456789" and delete the row
    // just inserted; used whole it matches nothing, which still returns 1.
    EXPECT_EQ(QDbDeleteTable(&conn, "operateri", "01234567890", "", errmsg), 1);
    EXPECT_EQ(Count("operateri", "sifra_blagajne", "0123456789"), 1);
}

TEST_P(RegisterDeleteTest, OnlyTheKeyTableReachesAStatement) {
    // The keys are near misses: another letter case, a singular form, SQL appended to a valid key,
    // and an empty text. Matching must be exact for them to be refused.
    for (const char* key : {"Operateri", "vrste_dokumenata", "nacin_placanja", "operateri; DROP TABLE x", "", "mjesto_troska"}) {
        // The counters are running totals that include the seeding, so each key is compared with
        // the values taken just before its call.
        int executed = fake->Count(sql::FakeOp::Execute);
        int begun = fake->Count(sql::FakeOp::Begin);
        EXPECT_EQ(QDbDeleteTable(&conn, key, "01", "", errmsg), 0) << key;
        EXPECT_THAT(std::string(errmsg), StartsWith("Error delete table or table iz empty:\n ")) << key;
        EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executed) << key;
        // An unchanged Begin count shows that the key is refused before a transaction is opened.
        EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begun) << key;
    }
    // QDbDeleteTables takes a narrower set of keys: db_config and komunikacije work with
    // QDbDeleteTable above but are refused here.
    for (const char* key : {"nacini_placanja", "db_config", "komunikacije"}) {
        int executed = fake->Count(sql::FakeOp::Execute);
        EXPECT_EQ(QDbDeleteTables(&conn, key, "01", errmsg), 0) << key;
        EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executed) << key;
    }
    EXPECT_EQ(Count("operateri", "sifra_blagajne", "01"), 2);
}

TEST_P(RegisterDeleteTest, ImportDeactivatesOperatorsAndFailsOnAnEmptyDataSet) {
    ASSERT_EQ(QDbDeleteTables(&conn, "operateri", "01", errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbDeleteTables");
    // The operators are kept and marked inactive by this call, not removed, so the count looks for
    // aktivan = 0 and still finds both.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM operateri WHERE sifra_blagajne = '01' AND aktivan = 0", {}), 2);
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM operateri WHERE sifra_blagajne = '02' AND aktivan = 1", {}), 2);
    // The rows already have aktivan = 0. The call succeeds because rows were found, whether or not
    // their value changes.
    EXPECT_EQ(QDbDeleteTables(&conn, "operateri", "01", errmsg), 1) << "the same rows again";

    int rollbacks = fake->Count(sql::FakeOp::Rollback);
    // No operator was seeded for 03. Zero affected rows is a failure here, unlike in
    // QDbDeleteTable, and the open transaction is rolled back once.
    EXPECT_EQ(QDbDeleteTables(&conn, "operateri", "03", errmsg), 0) << "a register without operators";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error delete table or table iz empty:\n "));
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), rollbacks + 1);
}

TEST_P(RegisterDeleteTest, AFailingStatementRollsBackWithItsText) {
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM partneri");
    EXPECT_EQ(QDbDeleteTable(&conn, "partneri", "01", "", errmsg), 0);
    // The text is the fixed prefix followed by the server message. The injected error quotes the
    // whole statement, with @p1 still a placeholder, so the register code does not appear in it.
    EXPECT_EQ(std::string(errmsg),
              "Error delete table or table iz empty:\n SQL Server Message 90001: 'Injected failure of "
              "DELETE FROM partneri WHERE sifra_blagajne = @p1'");
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 1);

    // QDbDelMPartneri has no register parameter, so the test puts the register in the global
    // settings before calling it.
    std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM partneri");
    EXPECT_EQ(QDbDelMPartneri(&conn, "0000012", errmsg), 0);
    // This function reports a failure through its result alone; errmsg holds the same kind of text
    // that QDbDeleteTable leaves on success.
    EXPECT_STREQ(errmsg, "QDbDelMPartneri");
    // The settings are global to the process and would otherwise carry register 01 into later
    // tests.
    g_registrySettings = {};
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterDeleteTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
