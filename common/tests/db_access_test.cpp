/*
 * Exercises the dbaccess frames for reading lists, single rows and counts and for writing in a
 * transaction, once for each database engine. The statements work on the operateri table through a
 * session that can be told to fail at a chosen step and that counts its calls. The tests share the
 * fixture's connection, list and errmsg: readers append to the list, and both frames answer 1 for
 * success or 0 with the reason in errmsg. Much of the testing concerns who owns the transaction
 * and what remains after a failure.
 */
#include "common/db_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/failure_text.h"
#include "common/number.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

// A partial operator row, enough to exercise the frame on a real table.
struct OperRow {
    int32_t id;
    char sifra_blagajne[11];
    char ime[41];
    char datum_dolaska[16];
};

// This list serves the INSERT and the reader alike. The SELECT in kReadOperators names the same
// columns in the same order, so change the two together.
constexpr sql::Field kOperRowFields[] = {
    sql::Col<&OperRow::id>("id"),
    sql::Col<&OperRow::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&OperRow::ime>("ime"),
    sql::DateCol<&OperRow::datum_dolaska>("datum_dolaska"),
};

// The tests arm and count failures under the cursor's name, so it has to match the text they use.
// The break column is the one that receives the marker when the row limit is reached, and ORDER BY
// id gives the tests a fixed row order.
const dbaccess::ReadSpec kReadOperators{
    .name = "QDbTestOperators",
    .cursor = "oper_cursor",
    .sql = "/* oper_cursor 1 nohold */ SELECT id, sifra_blagajne, ime, datum_dolaska FROM operateri "
           "WHERE sifra_blagajne = @p1 ORDER BY id",
    .errorText = "Error reading oper_cursor :\n %s",
    .breakColumn = "ime",
};

class DbAccessTest : public schema::testing::DataAccessTest {
protected:
    // Inserts an operator through a writer of its own; returns the new id (0 on failure).
    int32_t AddOperator(const char* reg, const char* name) {
        OperRow row{};
        dbaccess::CopyKey(row.sifra_blagajne, reg);
        dbaccess::CopyKey(row.ime, name);
        std::snprintf(row.datum_dolaska, sizeof row.datum_dolaska, "01.02.2024");
        dbaccess::Writer w({.name = "QDbTestAddOperator"}, &conn, errmsg);
        // The id column is left out of the INSERT and of the bound values; the new id comes back
        // through the output variable.
        w.Run(sql::InsertSql("operateri", kOperRowFields, "id", "id").c_str(),
              sql::BindAll(kOperRowFields, &row, "id"), "Error INSERT operateri :\n %s", {sql::Out(row.id)});
        // The id is given out only after a successful Finish, since a rolled-back insert leaves no
        // row behind it.
        return w.Finish() == 1 ? row.id : 0;
    }

    // Rows are added to the fixture's list, so a test that reads twice clears it in between. The
    // default reads without the row limit.
    int Read(const char* reg, int allRows = 1) {
        char key[11];
        dbaccess::CopyKey(key, reg);
        return dbaccess::ReadList<OperRow>(kReadOperators, kOperRowFields, list, {sql::In(key)}, errmsg, {}, allRows);
    }

    // No error text is asked for; a failed count shows as a negative number.
    int32_t CountOperators() { return dbaccess::ReadCount("SELECT COUNT(*) FROM operateri", {}); }
};

// The blank row put in first must stay in front, so the first row read is the second in the list.
// The blanks after Ana are gone and the date returns as the text that was written.
TEST_P(DbAccessTest, ReaderAppendsTrimmedRowsBehindWhatTheListHolds) {
    ASSERT_GT(AddOperator("01", "Ana   "), 0) << errmsg;
    ASSERT_GT(AddOperator("01", "Đuro"), 0);
    ASSERT_GT(AddOperator("02", "Other"), 0);
    OperRow existing{};
    ListAppendCopy(list, &existing, sizeof existing);

    EXPECT_EQ(Read("01"), 1);
    EXPECT_STREQ(errmsg, "");
    ASSERT_EQ(ListCount(list), 3u);
    OperRow* row = ListNextAs(ListFirstAs<OperRow>(list));
    EXPECT_STREQ(row->ime, "Ana");
    EXPECT_STREQ(row->datum_dolaska, "01.02.2024");
    EXPECT_STREQ(ListNextAs(row)->ime, "Đuro");

    ListClear(list);
    EXPECT_EQ(Read("99"), 1) << "a query without rows";
    EXPECT_EQ(ListCount(list), 0u);
    EXPECT_STREQ(errmsg, "");
}

// The reader tries OPEN up to five times: two failures cost three opens, and five end in result 0.
// A failing FETCH is not retried and leaves the rows read so far in the list, so after a 0 the
// list may be incomplete.
TEST_P(DbAccessTest, ReaderFailures) {
    ASSERT_GT(AddOperator("01", "A"), 0);
    ASSERT_GT(AddOperator("01", "B"), 0);
    ASSERT_GT(AddOperator("01", "C"), 0);
    struct Case {
        const char* what;
        int openFailures;
        int fetchFailsAfter;  // -1: never
        int result;
        uint32_t rows;
        int opens;
    };
    const Case cases[] = {
        {"OPEN fails five times", 5, -1, 0, 0, 5},
        {"OPEN fails twice, then reads", 2, -1, 1, 3, 3},
        {"FETCH fails after two rows", 0, 2, 0, 2, 1},
    };
    for (const Case& c : cases) {
        ListClear(list);
        sql::FakeSession& f = *fake;
        // The session's counters run on through the cases, so each case compares differences.
        int opensBefore = f.Count(sql::FakeOp::Open, "oper_cursor");
        int closesBefore = f.Count(sql::FakeOp::Close, "oper_cursor");
        if (c.openFailures > 0) {
            f.FailOpen("oper_cursor", c.openFailures);
        }
        if (c.fetchFailsAfter >= 0) {
            f.FailFetchAfter("oper_cursor", c.fetchFailsAfter);
        }
        // Old text in errmsg must be gone after a successful read and replaced after a failed one.
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(Read("01"), c.result) << c.what;
        EXPECT_EQ(ListCount(list), c.rows) << c.what;
        EXPECT_EQ(f.Count(sql::FakeOp::Open, "oper_cursor") - opensBefore, c.opens) << c.what;
        EXPECT_EQ(f.Count(sql::FakeOp::Close, "oper_cursor") - closesBefore, 1) << c.what << ": CLOSE runs";
        if (c.result == 0) {
            EXPECT_EQ(std::string(errmsg), "Error reading oper_cursor :\n SQL Server Message 90001: "
                                           "'Injected failure of oper_cursor'")
                << c.what;
        } else {
            EXPECT_STREQ(errmsg, "") << c.what;
        }
    }
    ListClear(list);
    EXPECT_EQ(Read("01"), 1) << "the next reader counts its attempts from 0";
    EXPECT_EQ(SqlOpenRetry, 0);
}

// Fifty operators go to register 01 and one to 02, so the first limited read stays just below the
// limit. The UPDATE then moves the last one over, and 51 rows plus the marker make 52.
TEST_P(DbAccessTest, RowLimitEndsWithAMarkerAfter51Rows) {
    for (int i = 0; i < 51; ++i) {
        ASSERT_GT(AddOperator(i < 50 ? "01" : "02", ("Op " + NumberText(i)).c_str()), 0) << errmsg;
    }
    EXPECT_EQ(Read("01", 0), 1);
    EXPECT_EQ(ListCount(list), 50u) << "50 rows, no marker";
    ASSERT_EQ(SqlExec("UPDATE operateri SET sifra_blagajne = '01'"), 0);
    ListClear(list);
    EXPECT_EQ(Read("01", 0), 1);
    ASSERT_EQ(ListCount(list), 52u);
    // The marker is a row of its own with only the break column filled, so a caller must not take
    // it for an operator.
    OperRow* last = ListLastAs<OperRow>(list);
    EXPECT_STREQ(last->ime, "<break>");
    EXPECT_EQ(last->id, 0);
    ListClear(list);
    EXPECT_EQ(Read("01", 1), 1);
    EXPECT_EQ(ListCount(list), 51u) << "every row with the all-rows flag";
}

// The first writer succeeds and commits. The second changes a row, then fails, and its first
// change must vanish with the failure.
TEST_P(DbAccessTest, WriterCommitsOrRollsBackItsOwnTransaction) {
    ASSERT_GT(AddOperator("01", "Ana"), 0);
    std::snprintf(errmsg, sizeof errmsg, "x");
    {
        dbaccess::Writer w({.name = "QDbTestSave", .nameInErrmsg = true}, &conn, errmsg);
        EXPECT_TRUE(w.Run("UPDATE operateri SET ime = 'Ana B' WHERE ime = 'Ana'", {}, "Error UPDATE :\n %s"));
        EXPECT_EQ(w.Finish(), 1);
    }
    EXPECT_STREQ(errmsg, "QDbTestSave") << "the name stays after success";

    // Leaves a server message behind on purpose. The DELETE further down fails only because it
    // finds no row, which brings no message of its own, so the older one appears behind its label.
    fake->Fail(sql::FakeOp::Execute, "no_such");  // an earlier server error
    SqlExec("SELECT no_such");
    std::string earlier = SqlErrorText;
    char key[11] = "nobody";
    dbaccess::Writer w({.name = "QDbTestDelete"}, &conn, errmsg);
    EXPECT_TRUE(w.Run("UPDATE operateri SET ime = 'changed'", {}, "Error UPDATE :\n %s"));
    // Unless rows are declared optional, a statement that touches none counts as failed. The
    // writer then refuses further statements, and Finish rolls back.
    EXPECT_FALSE(w.Run("DELETE FROM operateri WHERE ime = @p1", {sql::In(key)}, "Error SQL DELETE QDbTestDelete :\n %s"));
    EXPECT_FALSE(w.Run("UPDATE operateri SET ime = 'never'", {}, "Error :\n %s")) << "nothing runs after a failure";
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_EQ(std::string(errmsg), "Error SQL DELETE QDbTestDelete :\n " + earlier)
        << "a failure by 100 carries the last earlier server message";
    char name[41] = "";
    sql::HostVar out[] = {sql::Out(name)};
    ASSERT_EQ(SqlExec("SELECT ime FROM operateri", {}, out), 0);
    EXPECT_STREQ(name, "Ana B") << "the writer's own transaction was rolled back";
}

// With callerOwnsTransaction set, a writer runs its statements inside the caller's transaction and
// neither begins nor rolls back. Its result still tells of the failure, and acting on that is left
// to the caller.
TEST_P(DbAccessTest, WriterHonoursTheCallerOwnedTransaction) {
    char text[kErrMsgSize] = "";
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    conn.callerOwnsTransaction = 1;
    // Taken after the caller's own BEGIN, so any further one would come from a writer.
    int begins = fake->Count(sql::FakeOp::Begin);
    EXPECT_GT(AddOperator("01", "Ana"), 0);
    dbaccess::Writer w({.name = "QDbTestFail"}, &conn, errmsg);
    // No operator has the id -1, so this fails without an injected error.
    w.Run("UPDATE operateri SET ime = 'x' WHERE id = -1", {}, "Error :\n %s");
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins) << "no transaction of their own";
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 0) << "the rollback is the caller's";
    EXPECT_EQ(session->transactionDepth(), 1) << "the caller's transaction is still open";
    conn.callerOwnsTransaction = 0;
    // The operator added above is lost with the caller's rollback, although its writer reported
    // success.
    EXPECT_EQ(SqlRollback(&conn, text), 1);
    EXPECT_EQ(CountOperators(), 0);

    // The renumbering shape: the flag without a transaction; each statement takes effect at once
    // and the closing COMMIT finds no transaction.
    conn.callerOwnsTransaction = 1;
    EXPECT_GT(AddOperator("01", "Ivo"), 0);
    conn.callerOwnsTransaction = 0;
    // A commit with no open transaction still answers 1.
    EXPECT_EQ(SqlCommit(&conn, text), 1);
    EXPECT_EQ(CountOperators(), 1);
}

// Without the flag each writer nests inside the open transaction. One failed writer dooms the
// whole of it: the outer commit answers 0, and the rows of the two successful writers are gone as
// well.
TEST_P(DbAccessTest, AWriterFailingInsideAnUnflaggedCallerTransactionFailsTheCallersCommit) {
    char text[kErrMsgSize] = "";
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    EXPECT_GT(AddOperator("01", "Ana"), 0) << "an inner writer that commits only counts";
    dbaccess::Writer w({.name = "QDbTestFail"}, &conn, errmsg);
    w.Run("UPDATE operateri SET ime = 'x' WHERE id = -1", {}, "Error :\n %s");
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_GT(AddOperator("01", "Ivo"), 0) << "statements still run inside the transaction";
    EXPECT_EQ(SqlCommit(&conn, text), 0) << "the outer commit reports the failure";
    EXPECT_EQ(CountOperators(), 0) << "nothing ran outside the transaction";
}

// A failed BEGIN stops the writer before any statement reaches the server. A failed COMMIT comes
// after the statements have run, yet it must leave neither a row nor an open transaction.
TEST_P(DbAccessTest, WriterBeginAndCommitFailures) {
    fake->Fail(sql::FakeOp::Begin);
    int executes = fake->Count(sql::FakeOp::Execute);
    {
        dbaccess::Writer w({.name = "QDbTestSave", .nameInErrmsg = true}, &conn, errmsg);
        EXPECT_FALSE(w.Run("DELETE FROM operateri", {}, "Error :\n %s"));
        EXPECT_EQ(w.Finish(), 0);
    }
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executes) << "no statement runs";
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(std::string(errmsg).rfind("Error SqlBeginTransaction : ", 0), 0u) << errmsg;

    fake->Fail(sql::FakeOp::Commit);
    EXPECT_EQ(AddOperator("01", "Ana"), 0);
    dbaccess::Writer w({.name = "QDbTestSave", .nameInErrmsg = true}, &conn, errmsg);
    // Armed again, because the failure set before AddOperator was used up by that writer's commit.
    fake->Fail(sql::FakeOp::Commit);
    // The table is empty after the failed insert, so this touches no row. Declaring rows optional
    // lets the writer get as far as the COMMIT under test.
    w.Run("UPDATE operateri SET ime = 'x'", {}, "Error :\n %s", {}, dbaccess::Rows::Optional);
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_STREQ(errmsg, "Error COMMIT :\n Injected failure of COMMIT") << "a failed commit says why";
    EXPECT_EQ(session->transactionDepth(), 0);
    EXPECT_EQ(CountOperators(), 0);
}

// The same missing row is a success or a failure depending on NoRow. When it succeeds the output
// variable keeps its old content, so the caller must set a default beforehand or check the value.
TEST_P(DbAccessTest, SingleRowAndCountReaders) {
    int32_t id = AddOperator("01", "Ana");
    ASSERT_GT(id, 0);
    char name[41] = "untouched";
    char key[11] = "99";
    const dbaccess::RowSpec spec{"QDbTestName", "SELECT ime FROM operateri WHERE sifra_blagajne = @p1",
                                 "Error SQL SELECT QDbTestName :\n %s"};
    EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(name)}, {sql::In(key)}, errmsg, dbaccess::NoRow::Succeeds), 1);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(name)}, {sql::In(key)}, errmsg, dbaccess::NoRow::Fails), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL SELECT QDbTestName :\n ", 0), 0u);
    std::strcpy(key, "01");
    EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(name)}, {sql::In(key)}, errmsg, dbaccess::NoRow::Fails), 1);
    EXPECT_STREQ(name, "Ana");
    EXPECT_STREQ(errmsg, "");
    EXPECT_EQ(CountOperators(), 1);
    // An error gives a negative number, which keeps it apart from a true count of 0.
    EXPECT_LT(dbaccess::ReadCount("SELECT COUNT(*) FROM missing_table", {}), 0);
}

// A failure the core words plainly for the user (data another user holds) reaches him alone, at every
// step of a reader or a writer, without the statement's label; the server's message keeps its label,
// and a row that is not there is no failure of the database, whatever failed before it.
TEST_P(DbAccessTest, AFailureWordedPlainlyLeavesTheLabelOut) {
    // This code goes with each injected failure below and leads to the plain wording instead of
    // the server's message.
    const int32_t held = sql::SqlcodeOf(5);
    const std::string plain =
        "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!";
    ASSERT_GT(AddOperator("01", "Ana"), 0);
    // Rows are optional here, so whatever fails is the injected step and not an UPDATE without a
    // match.
    const auto write = [&] {
        dbaccess::Writer w({.name = "QDbTestSave", .nameInErrmsg = true}, &conn, errmsg);
        w.Run("UPDATE operateri SET ime = 'x'", {}, "Error UPDATE operateri :\n %s", {},
              dbaccess::Rows::Optional);
        return w.Finish();
    };
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::function<int()> step;
    };
    // Each case pairs the arming of a failure with the step that meets it. OPEN is armed five
    // times because the reader retries it; with fewer failures a later attempt would succeed. The
    // other steps fail at the first error.
    const Case cases[] = {
        {"OPEN", [&] { fake->Fail(sql::FakeOp::Open, "oper_cursor", 5, held); }, [&] { return Read("01"); }},
        {"FETCH", [&] { fake->Fail(sql::FakeOp::Fetch, "oper_cursor", 1, held); },
         [&] { return Read("01"); }},
        {"BEGIN", [&] { fake->Fail(sql::FakeOp::Begin, "", 1, held); }, write},
        {"a change", [&] { fake->Fail(sql::FakeOp::Execute, "UPDATE operateri", 1, held); }, write},
        {"COMMIT", [&] { fake->Fail(sql::FakeOp::Commit, "", 1, held); }, write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListClear(list);
        c.fail();
        EXPECT_EQ(c.step(), 0);
        // The whole text is compared: neither the statement's label nor the writer's name may be
        // left in front.
        EXPECT_EQ(errmsg, plain);
        EXPECT_TRUE(CarriesSqlFailure(errmsg));
        EXPECT_EQ(session->transactionDepth(), 0);
    }

    char name[41] = "";
    char key[11] = "99";
    const dbaccess::RowSpec spec{"QDbTestName", "SELECT ime FROM operateri WHERE sifra_blagajne = @p1",
                                 "Error SQL SELECT QDbTestName :\n %s"};
    // A missing row after all those plain failures still gets its label, so the earlier plain text
    // must not take its place.
    EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(name)}, {sql::In(key)}, errmsg, dbaccess::NoRow::Fails), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL SELECT QDbTestName :\n ", 0), 0u) << errmsg;

    // Armed without a code, the failure carries the session's own number, 90001. That has no plain
    // wording, so label and server message both stay.
    fake->Fail(sql::FakeOp::Execute, "UPDATE operateri");
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(std::string(errmsg),
              "Error UPDATE operateri :\n SQL Server Message 90001: "
              "'Injected failure of UPDATE operateri SET ime = 'x''");
    // A text that already bears its label passes through unchanged. CarriesSqlFailure is true for
    // labelled and plain database failures alike, and false for an ordinary message of the
    // program.
    EXPECT_EQ(UserFailureText(errmsg), errmsg);
    EXPECT_TRUE(CarriesSqlFailure(errmsg));
    EXPECT_FALSE(CarriesSqlFailure("Ne postoje podaci !"));
}

// Runs every TEST_P above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, DbAccessTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
