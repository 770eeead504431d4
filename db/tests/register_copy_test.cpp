/*
 * Checks QDbCopyRegisterSet, which replaces one register's rows of a named set with the rows of
 * another register. SetUp seeds three tables, the tests call it through Copy, and Rows reads the
 * tables back as text to compare. Faults armed on the fake session show that a failed copy leaves
 * the target's rows in place. The suite is parameterised, so each test runs once per engine.
 */
#include "db/register_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

class RegisterCopyTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // A skip or fatal assertion inside the base SetUp only returns from that function, so
        // control still arrives here. Without a session the inserts below have nothing to run on.
        if (!session) {
            return;
        }
        // Source 01: main price list of two articles and an auxiliary one; three config rows and
        // three void reasons. Target 02: a main and an auxiliary price list row, a config row the
        // source lacks, one reason of its own.
        Exec("INSERT INTO cjenici (sifra_robe, sifra_blagajne, sifra_cjenika, roba) VALUES "
             "('A1', '01', '', 'Kava'), ('A2', '01', '', 'Sok'), ('A3', '01', 'X', 'Aux'), "
             "('B1', '02', '', 'Old'), ('B2', '02', 'Y', 'Aux target')");
        Exec("INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, conf_varijabla, "
             "conf_opis, conf_bool) VALUES ('01', 'g', '', 's', 'a', 'one', 1), ('01', 'g', '', 's', 'b', 'two', 0), "
             "('01', 'h', 'x', 's', 'c', 'three', 0), ('02', 'old', '', 's', 'z', 'only target', 0)");
        Exec("INSERT INTO razlozi_storna (sifra_blagajne, sif_grupe, sif_razloga, opis, aktivan) VALUES "
             "('01', '1', '1', 'R1', 1), ('01', '1', '2', 'R2', 1), ('01', '1', '3', 'R3', 0), "
             "('02', '9', '9', 'Keep', 1)");
    }

    // ASSERT_EQ returns from Exec alone: a failed statement marks the test as failed, but the
    // caller carries on.
    void Exec(const char* text) { ASSERT_EQ(SqlExec(text), 0) << text << SqlErrorText; }

    // The rows of a register, each as "col|col|..." of the given columns, ordered.
    std::string Rows(const char* table, const char* columns, const char* where) {
        std::string out;
        // Sorting by the selected columns makes the text independent of the order in which an
        // engine stores its rows. The column that tells the rows apart therefore comes first in
        // the callers' lists.
        const std::string q = std::string("SELECT ") + columns + " FROM " + table + " WHERE " + where +
                              " ORDER BY " + columns;
        // One buffer per column, so callers must name exactly three columns.
        char a[64] = "", b[64] = "", c[64] = "";
        const sql::HostVar targets[] = {sql::Out(a), sql::Out(b), sql::Out(c)};
        EXPECT_EQ(SqlOpen("copy_rows", q, {}), 0) << q;
        while (SqlFetch("copy_rows", targets) == 0) {
            out += std::string(a) + "|" + b + "|" + c + ";";
        }
        SqlClose("copy_rows");
        return out;
    }

    int Copy(const char* key, const char* from, const char* to, int* read, int* written) {
        return QDbCopyRegisterSet(&conn, key, from, to, read, written, errmsg);
    }
};

TEST_P(RegisterCopyTest, ReplacesTheTargetsSetWithTheSourcesRows) {
    // Starting at -1 tells a reported count of 0 from a count that was not set.
    int read = -1, written = -1;
    // On the second run the target already holds A1 and A2, so a copy that did not delete first
    // would show them twice.
    for (int run = 0; run < 2; ++run) {  // a second run gives the same rows
        ASSERT_EQ(Copy("cjenici", "01", "02", &read, &written), 1) << errmsg;
        // A1 and A2 count; A3 does not, because its sifra_cjenika is 'X' rather than empty.
        EXPECT_EQ(read, 2);
        EXPECT_EQ(written, 2);
        EXPECT_EQ(Rows("cjenici", "sifra_robe, roba, sifra_cjenika", "sifra_blagajne = '02'"),
                  "A1|Kava|;A2|Sok|;B2|Aux target|Y;")
            << "main list replaced, the target's auxiliary list untouched, the source's auxiliary list not copied";
    }
    EXPECT_EQ(Rows("cjenici", "sifra_robe, roba, sifra_cjenika", "sifra_blagajne = '01'"),
              "A1|Kava|;A2|Sok|;A3|Aux|X;");

    // Unlike the price list, this set has no part that stays behind: the row with conf_podgrupa
    // 'x' is copied too, and the target's 'z' row goes.
    ASSERT_EQ(Copy("db_config", "01", "02", &read, &written), 1) << errmsg;
    EXPECT_EQ(read, 3);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(Rows("db_config", "conf_varijabla, conf_opis, conf_grupa", "conf_broj_blagajne = '02'"),
              "a|one|g;b|two|g;c|three|h;")
        << "every config row of the target is replaced";
}

TEST_P(RegisterCopyTest, AnEmptySourceEmptiesTheTargetsSet) {
    int read = -1, written = -1;
    // Register 05 has no seeded rows. That is a success with counts of 0, and the target's 'Keep'
    // row is still deleted.
    ASSERT_EQ(Copy("razlozi_storna", "05", "02", &read, &written), 1) << errmsg;
    EXPECT_EQ(read, 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Rows("razlozi_storna", "sif_razloga, opis, sif_grupe", "sifra_blagajne = '02'"), "");
}

TEST_P(RegisterCopyTest, AFailedSetLeavesTheTargetAsItWas) {
    int read = -1, written = -1;
    // The source rows are read before the insert fails, hence read is 3 while written stays 0. The
    // inactive reason R3 is among the three.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO razlozi_storna");
    EXPECT_EQ(Copy("razlozi_storna", "01", "02", &read, &written), 0);
    EXPECT_NE(std::string(errmsg), "");
    EXPECT_EQ(read, 3);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Rows("razlozi_storna", "sif_razloga, opis, sif_grupe", "sifra_blagajne = '02'"), "9|Keep|9;");
    EXPECT_EQ(conn.callerOwnsTransaction, 0);

    // The next two faults hit the delete and then the commit, so the target must survive a failure
    // at either end of the transaction.
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM razlozi_storna");
    EXPECT_EQ(Copy("razlozi_storna", "01", "02", &read, &written), 0);
    EXPECT_EQ(Rows("razlozi_storna", "sif_razloga, opis, sif_grupe", "sifra_blagajne = '02'"), "9|Keep|9;");

    fake->Fail(sql::FakeOp::Commit);
    EXPECT_EQ(Copy("razlozi_storna", "01", "02", &read, &written), 0);
    EXPECT_EQ(Rows("razlozi_storna", "sif_razloga, opis, sif_grupe", "sifra_blagajne = '02'"), "9|Keep|9;");

    // The next run works on the same connection.
    ASSERT_EQ(Copy("razlozi_storna", "01", "02", &read, &written), 1) << errmsg;
    // Three rows written here show that the earlier failures left neither an open transaction nor
    // a pending fault in the way.
    EXPECT_EQ(written, 3);
    // A key that names no set is refused with 0.
    EXPECT_EQ(Copy("nepoznato", "01", "02", &read, &written), 0);
}

TEST_P(RegisterCopyTest, EverySetCopies) {
    // Each set's statement runs on both engines (empty sets copy nothing and succeed).
    for (const RegisterCopySet& set : RegisterCopySets()) {
        int read = -1, written = -1;
        // EXPECT rather than ASSERT lets the remaining sets run after one fails, and the key in
        // the message tells which it was.
        EXPECT_EQ(Copy(set.key, "01", "03", &read, &written), 1) << set.key << ": " << errmsg;
    }
    // Guards against a set dropping out of the loop unnoticed; adding or removing one means
    // changing this number.
    EXPECT_EQ(RegisterCopySets().size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterCopyTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
