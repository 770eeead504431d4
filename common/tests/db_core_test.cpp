/*
 * Exercises the programs' database layer from the connection record up to whole days of bookings:
 * building the engine's connect spec, connecting, reading the server clock, running statements and
 * transactions, and wording failures. SqlExec takes no connection, so the record attached or
 * connected last decides which session a statement reaches. Outcomes are read from SqlLastCode,
 * SqlErrorText and SqlLastMessage, which the next failure overwrites. The parameterized tests go
 * through a fake session that passes calls on to a real engine and fails on request, while the
 * closing test restarts a server of its own.
 */
#include "common/db_core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "common/number.h"
#include "common/text.h"
#include "common/testing/pg_server.h"
#include "common/tolerant_statements.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/sql/fake_session.h"
#include "platform/sql/testing/own_server.h"
#include "schema/testing/database_test.h"

namespace {

// Engine names match in any letter case, and an empty one means SQLite. The password loses its
// surrounding blanks and then gets the suffix, so "  tajna \t" is sent as "tajnaSFX". A password
// equal to the second argument goes out without the suffix, and a blank one stays empty. An
// integrated login sends neither user nor password, even when the record holds one.
TEST(DbCoreTest, ConnectSettingsMapOntoTheEngine) {
    struct Case {
        const char* engine;
        const char* user;
        const char* password;
        // False means the builder must refuse the record; the expected columns after it are then
        // filler and are not compared.
        bool known;
        sql::Engine expectedEngine;
        bool integrated;
        const char* sentUser;
        const char* sentPassword;
    };
    const Case cases[] = {
        {"", "sa", "  tajna \t", true, sql::Engine::Sqlite, false, "sa", "tajnaSFX"},
        {"postgresql", "sa", "KolMar", true, sql::Engine::Postgres, false, "sa", "KolMar"},
        {"PostgreSQL", "sa", "   ", true, sql::Engine::Postgres, false, "sa", ""},
        {"postgresql", "$integrated", "tajna", true, sql::Engine::Postgres, true, "", ""},
        {"postgresql", "$InTeGrAtEd", "", true, sql::Engine::Postgres, true, "", ""},
        {"mssql", "sa", "x", false, sql::Engine::Sqlite, false, "", ""},
    };
    for (const Case& c : cases) {
        // Value initialization leaves the fields a case does not set as empty strings and zeros.
        DbConnection conn{};
        std::snprintf(conn.engine, sizeof conn.engine, "%s", c.engine);
        std::snprintf(conn.user, sizeof conn.user, "%s", c.user);
        std::snprintf(conn.password, sizeof conn.password, "%s", c.password);
        std::snprintf(conn.host, sizeof conn.host, "server");
        std::snprintf(conn.database, sizeof conn.database, "DKOLMAR2025");
        conn.port = 5433;
        sql::ConnectSpec spec;
        ASSERT_EQ(SqlBuildConnectSpec(&conn, "KolMar", "SFX", &spec), c.known) << c.engine;
        if (!c.known) {
            continue;
        }
        EXPECT_EQ(spec.engine, c.expectedEngine) << c.engine;
        EXPECT_EQ(spec.integrated, c.integrated) << c.user;
        EXPECT_EQ(spec.user, c.sentUser) << c.user;
        EXPECT_EQ(spec.password, c.sentPassword) << c.user << "/" << c.password;
        EXPECT_EQ(spec.host, "server");
        EXPECT_EQ(spec.port, 5433);
        EXPECT_EQ(spec.database, "DKOLMAR2025");
    }
}

// Of a host list the programs take the primary within the connect's bound unless the record asks
// for another server (the report program's setting); a bound of 0 is the default one.
TEST(DbCoreTest, AConnectTakesThePrimaryOfAHostListWithinItsBound) {
    struct Case {
        const char* ports;
        int32_t timeout;
        const char* target;
        int32_t sentTimeout;
        const char* sentTarget;
    };
    // The first row shows both defaults: timeout 0 becomes 10 and an empty target becomes
    // "read-write". A negative timeout is passed on as it is, and blanks around the ports and the
    // target are dropped.
    const Case cases[] = {
        {"", 0, "", 10, "read-write"},
        {" 5432,5433 ", 3, " prefer-standby ", 3, "prefer-standby"},
        {"5432", -1, "any", 10, "any"},
    };
    for (const Case& c : cases) {
        DbConnection conn{};
        std::snprintf(conn.engine, sizeof conn.engine, "postgresql");
        std::snprintf(conn.host, sizeof conn.host, "KASA1,KASA2");
        std::snprintf(conn.ports, sizeof conn.ports, "%s", c.ports);
        std::snprintf(conn.targetSession, sizeof conn.targetSession, "%s", c.target);
        conn.connectTimeout = c.timeout;
        sql::ConnectSpec spec;
        ASSERT_TRUE(SqlBuildConnectSpec(&conn, "KolMar", "SFX", &spec));
        EXPECT_EQ(spec.host, "KASA1,KASA2");
        // The list stays one text: " 5432,5433 " arrives as "5432,5433", not split into single
        // ports.
        EXPECT_EQ(spec.ports, TrimmedText(c.ports));
        EXPECT_EQ(spec.connectTimeoutS, c.sentTimeout) << c.timeout;
        EXPECT_EQ(spec.targetSession, c.sentTarget) << c.target;
    }
}

// The engine's "YYYY-MM-DD HH:MM:SS" text is turned into the DD.MM.YYYY form the programs show,
// with weekdays counted from Monday as 1 to Sunday as 7. A date that is not in the calendar, such
// as 30 February, is refused like an empty text.
TEST(DbCoreTest, ServerClockBlock) {
    struct Case {
        const char* now;
        int ok;
        int weekday;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"2024-03-03 09:07:05", 1, 7, "03.03.2024", "09:07:05"},  // a Sunday
        {"2024-03-04 23:59:59", 1, 1, "04.03.2024", "23:59:59"},  // a Monday
        {"2024-02-30 10:00:00", 0, 0, "", ""},
        {"", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        ServerDateTime dt;
        // The junk fill shows that a refused text still clears the block: without it, a function
        // that returned early and wrote nothing could pass on memory that happened to be zero.
        std::memset(&dt, 0x55, sizeof dt);
        EXPECT_EQ(FillServerDateTime(c.now, &dt), c.ok) << c.now;
        EXPECT_EQ(dt.weekday, c.weekday) << c.now;
        EXPECT_STREQ(dt.dateText, c.date) << c.now;
        EXPECT_STREQ(dt.timeText, c.time) << c.now;
    }
}

TEST(DbCoreTest, ConnectOpensTheSqliteFileInTheDataFolderAndReportsFailures) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("brovan-core-" + NumberText(getpid()));
    std::filesystem::create_directories(folder);
    // The record names only the file, so this folder decides where it is looked for. The setting
    // outlives the connection and is therefore emptied again at the end of the test.
    SqlSetDataFolder(folder.c_str());
    DbConnection conn{};
    std::snprintf(conn.engine, sizeof conn.engine, "sqlite");
    std::snprintf(conn.database, sizeof conn.database, "DKOLMAR2025.db");
    // The connect opens what is there and names what is not; only the creation of a database makes
    // its file.
    const std::string file = (folder / "DKOLMAR2025.db").string();
    EXPECT_EQ(SqlConnect(&conn), 0);
    EXPECT_EQ(conn.connected, 0);
    EXPECT_NE(std::string(SqlErrorText).find("no such database file: " + file), std::string::npos) << SqlErrorText;
    EXPECT_FALSE(std::filesystem::exists(file));
    {
        // This goes below SqlConnect, straight to the engine layer, because only a spec with
        // create set may make the file. The same record that failed above must then connect.
        sql::ConnectSpec spec;
        spec.database = file;
        spec.create = true;
        sql::Outcome outcome;
        ASSERT_NE(sql::Connect(spec, outcome), nullptr) << outcome.message;
    }
    ASSERT_EQ(SqlConnect(&conn), 1) << SqlErrorText;
    EXPECT_EQ(conn.connected, 1);
    ServerDateTime dt{};
    EXPECT_EQ(SqlGetDateTime(&conn, &dt), 1);
    EXPECT_GE(dt.year, 2024);
    EXPECT_EQ(SqlDisconnect(&conn), 1);
    EXPECT_EQ(conn.connected, 0);
    EXPECT_EQ(SqlCurrentSession(), nullptr);
    // Without a session the statement returns the negated message number, so callers that test for
    // a code below zero see it as a failure.
    EXPECT_EQ(SqlExec("SELECT 1"), -sql::kMsgNotConnected) << "no statement runs without a connection";

    // PostgreSQL's client library takes a host that begins with a slash as a Unix socket folder,
    // so this connect fails on the local machine without any name lookup or network wait.
    DbConnection bad{};
    std::snprintf(bad.engine, sizeof bad.engine, "postgresql");
    std::snprintf(bad.host, sizeof bad.host, "/nonexistent-socket-folder");
    std::snprintf(bad.database, sizeof bad.database, "x");
    EXPECT_EQ(SqlConnect(&bad), 0);
    EXPECT_EQ(bad.connected, 0);
    EXPECT_LT(SqlLastCode, 0);
    SqlSetDataFolder("");
    std::filesystem::remove_all(folder);
}

TEST(DbCoreTest, ErrorHookFormatsAndCutsTheServerMessage) {
    std::shared_ptr<sql::FakeSession> fake = std::make_shared<sql::FakeSession>();
    DbConnection conn{};
    // Attaching makes the fake the current session, which is how the SqlExec calls below reach it
    // without naming a connection.
    SqlAttachSession(&conn, fake);
    fake->Fail(sql::FakeOp::Execute, "first");
    EXPECT_LT(SqlExec("first"), 0);
    EXPECT_STREQ(SqlErrorText, "SQL Server Message 90001: 'Injected failure of first'");

    // The statement has 305 characters and its text is part of the failure message, so the message
    // is certain to pass the limit of 200. The fault is armed with "long" alone, so a part of the
    // statement is enough to match it.
    std::string longText = "long " + std::string(300, 'x');
    fake->Fail(sql::FakeOp::Execute, "long");
    EXPECT_LT(SqlExec(longText), 0);
    EXPECT_EQ(std::strlen(SqlErrorText), 200u);

    // The preset word shows whether the commit writes to the caller's buffer. With no transaction
    // open it must succeed, set only the code, and leave both this text and the earlier
    // 200-character message alone.
    char text[kErrMsgSize] = "caller";
    EXPECT_EQ(SqlCommit(&conn, text), 1) << "a commit without a transaction is no error";
    EXPECT_EQ(SqlLastCode, sql::kSqlCommitNoTransaction);
    EXPECT_EQ(std::strlen(SqlErrorText), 200u) << "-3902 leaves the last message";
    EXPECT_STREQ(text, "caller");
    SqlDisconnect(&conn);
}

// Adds nothing to the base fixture, but gives these tests a suite name of their own, which the
// instantiation below needs to run them once for each engine. The base supplies conn, the fake
// around the engine's session, and OpenAnother for further sessions.
class DbTransactionTest : public schema::testing::DataAccessTest {};

TEST_P(DbTransactionTest, FailuresOfBeginCommitAndRollbackGiveTheirTexts) {
    char text[kErrMsgSize] = "QDbSomething";
    // An armed failure is used up by the call it hits: the same begin succeeds a few lines further
    // down.
    fake->Fail(sql::FakeOp::Begin);
    EXPECT_EQ(SqlBeginTransaction(&conn, text), 0);
    EXPECT_STREQ(text, "Error SqlBeginTransaction : Injected failure of BEGIN");

    std::snprintf(text, sizeof text, "QDbSomething");
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    fake->Fail(sql::FakeOp::Commit);
    EXPECT_EQ(SqlCommit(&conn, text), 0);
    EXPECT_STREQ(text, "Error COMMIT :\n Injected failure of COMMIT") << "the caller's message says why";
    // A failed commit must not leave the transaction open, or the begin that follows would not
    // start from a clean state.
    EXPECT_EQ(fake->transactionDepth(), 0) << "and no transaction open";

    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    fake->Fail(sql::FakeOp::Rollback);
    EXPECT_EQ(SqlRollback(&conn, text), 0);
    EXPECT_STREQ(text, "Eror ROLLBACK on server : Injected failure of ROLLBACK");
}

TEST_P(DbTransactionTest, ServerClockFailureLeavesAZeroBlock) {
    ServerDateTime dt{};
    // The good reading fills the block first, so the zeros and the empty text expected below can
    // only come from the failed call clearing it.
    ASSERT_EQ(SqlGetDateTime(&conn, &dt), 1);
    EXPECT_EQ(std::strlen(dt.dateText), 10u);
    fake->Fail(sql::FakeOp::Execute, "NOW_TEXT");
    EXPECT_EQ(SqlGetDateTime(&conn, &dt), 0);
    EXPECT_EQ(dt.day, 0);
    EXPECT_EQ(dt.year, 0);
    EXPECT_STREQ(dt.dateText, "");
}

// The guard marks the current session for its scope and gives back what was before.
TEST_P(DbTransactionTest, TolerantStatementsLastForTheGuardsScope) {
    EXPECT_FALSE(session->statementsTolerant());
    {
        SqlTolerantStatements outer;
        EXPECT_TRUE(session->statementsTolerant()) << "through the fake to the engine's session";
        {
            // Ends at once. A guard that simply switched tolerance off on leaving, instead of
            // restoring what it found, would break the expectation after this block.
            SqlTolerantStatements inner;
        }
        EXPECT_TRUE(session->statementsTolerant()) << "an inner guard leaves the outer stretch tolerant";
    }
    EXPECT_FALSE(session->statementsTolerant());
}

// A statement that gives up waiting for a row another session holds (after SQLite's busy timeout,
// PostgreSQL's lock_timeout) says so in the words the user reads, not the engine's.
TEST_P(DbTransactionTest, AStatementBehindAnotherUsersLockSaysPlainlyThatTheDataIsHeld) {
    // Setting the column to its own value takes the lock of a real update while leaving the data
    // as it was.
    const char* update = "UPDATE data_base_version SET opis_verzije = opis_verzije WHERE id = 1";
    std::shared_ptr<sql::Session> holder = OpenAnother();
    // The holder's transaction stays open until its commit near the end, so the second session has
    // to wait for all of its allowed time.
    ASSERT_EQ(holder->Begin(), 0);
    ASSERT_EQ(holder->Execute(update), 0) << holder->last().message;

    sql::ConnectSpec bounded;
    // The wait is bounded to 300 ms. The check below allows 3 seconds, enough for a slow machine
    // but short enough to show that the statement did not wait for the holder.
    bounded.busyTimeoutMs = 300;
    DbConnection other{};
    std::snprintf(other.connectionName, sizeof other.connectionName, "drugi");
    // The new session becomes the current one, so the next SqlExec runs behind the lock.
    // Disconnecting it later hands the statements back to the fixture's session, where the fake's
    // failure is armed.
    SqlAttachSession(&other, OpenAnother(bounded));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_LT(SqlExec(update), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const char* plain = "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!";
    EXPECT_STREQ(SqlLastMessage(), plain);
    EXPECT_STREQ(SqlErrorText, plain);
    SqlDisconnect(&other);
    EXPECT_EQ(holder->Commit(), 0);

    // A failure that has nothing to do with locks must still come with the server's message number
    // and text.
    fake->Fail(sql::FakeOp::Execute, "other failure");
    EXPECT_LT(SqlExec("other failure"), 0);
    EXPECT_STREQ(SqlErrorText, "SQL Server Message 90001: 'Injected failure of other failure'");
}

// What the user reads when a step lost the connection to the server.
constexpr char kLostText[] =
    "Veza s poslužiteljem baze je prekinuta. Ništa od ovog koraka nije spremljeno. Pokušajte ponovo.";
// Belongs to a COMMIT that got no answer: the data may be stored or not, so the user has to look
// before entering it again.
constexpr char kUnknownText[] =
    "Veza s poslužiteljem baze prekinuta je za vrijeme spremanja pa se ne zna je li spremljeno. "
    "Prije ponovnog unosa provjerite u popisu dokumenata (ili u šifrarniku) je li zapisano.";
// Used when no new connection could be made either; the step is certainly not stored, but trying
// again at once may fail the same way.
constexpr char kUnreachableText[] =
    "Veza s poslužiteljem baze je prekinuta i zasad se ne može ponovo uspostaviti. Ništa od ovog koraka nije "
    "spremljeno. Pokušajte ponovo za nekoliko trenutaka.";

// A step that lost the connection says so in plain words, in SqlLastMessage and SqlErrorText alike,
// without the server's message number; any other failure keeps the server's text.
TEST_P(DbTransactionTest, AStepThatLostTheConnectionSaysSoPlainly) {
    const struct {
        sql::FakeOp op;
        int32_t messageNumber;
        // Null marks a failure that is not about the connection and must keep the server's
        // wording; here SQLSTATE 42P01, an undefined table. States 08001 (cannot connect) and
        // 57P01 (shut down by the administrator) count as an unreachable server.
        const char* text;
    } cases[] = {
        {sql::FakeOp::Execute, sql::kMsgConnectionLost, kLostText},
        {sql::FakeOp::Open, sql::kMsgConnectionLost, kLostText},
        {sql::FakeOp::Commit, sql::kMsgCommitOutcomeUnknown, kUnknownText},
        {sql::FakeOp::Begin, sql::SqlStateNumber("08001"), kUnreachableText},
        {sql::FakeOp::Execute, sql::SqlStateNumber("57P01"), kUnreachableText},
        {sql::FakeOp::Execute, sql::SqlStateNumber("42P01"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messageNumber);
        char text[kErrMsgSize] = "";
        // The fake is given the same code that is expected in SqlLastCode after the step, so the
        // wording may change on the way but the code may not.
        fake->Fail(c.op, {}, 1, sql::SqlcodeOf(c.messageNumber));
        switch (c.op) {
            case sql::FakeOp::Begin:
                EXPECT_EQ(SqlBeginTransaction(&conn, text), 0);
                break;
            case sql::FakeOp::Commit:
                // A transaction has to be open first: a commit without one is no error, as tested
                // above, and would not show the fault.
                ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
                EXPECT_EQ(SqlCommit(&conn, text), 0);
                // The caller's buffer gets the usual commit prefix in front of the plain text,
                // while the shared messages hold the plain text alone.
                EXPECT_STREQ(text, (std::string("Error COMMIT :\n ") + c.text).c_str());
                break;
            case sql::FakeOp::Open:
                EXPECT_LT(SqlOpen("c", "SELECT 1"), 0);
                break;
            default:
                EXPECT_LT(SqlExec("SELECT 1"), 0);
        }
        EXPECT_EQ(SqlLastCode, sql::SqlcodeOf(c.messageNumber));
        if (c.text != nullptr) {
            EXPECT_STREQ(SqlLastMessage(), c.text);
            EXPECT_STREQ(SqlErrorText, c.text);
        } else {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the text begins with the server prefix.
            EXPECT_EQ(std::string(SqlErrorText).rfind("SQL Server Message ", 0), 0u) << SqlErrorText;
        }
    }
    // A login that the server refuses keeps its reason.
    DbConnection bad{};
    std::snprintf(bad.engine, sizeof bad.engine, "postgresql");
    std::snprintf(bad.host, sizeof bad.host, "/nonexistent-socket-folder");
    std::snprintf(bad.database, sizeof bad.database, "x");
    EXPECT_EQ(SqlConnect(&bad), 0);
    EXPECT_NE(std::string(SqlErrorText).find("nonexistent-socket-folder"), std::string::npos) << SqlErrorText;
}

// The connection of the programs' session ended on the server inside a step (PostgreSQL): the step
// fails in plain words, nothing of it is stored, and the next step runs on a new connection.
TEST_P(DbTransactionTest, AStepCutByTheServerFailsWholeAndTheNextOneRuns) {
    if (GetParam() != sql::Engine::Postgres) {
        GTEST_SKIP() << "SQLite has no server connection to lose";
    }
    // The table is made on the fixture's own session, which is not the one to be cut, and so it
    // survives the loss.
    ASSERT_EQ(session->ExecuteImmediate("CREATE TABLE cut_rows (n integer)"), 0) << session->last().message;
    DbConnection other{};
    std::snprintf(other.connectionName, sizeof other.connectionName, "drugi");
    std::shared_ptr<sql::Session> victim = OpenAnother();
    SqlAttachSession(&other, victim);
    // The process id must be read while the connection lives; after a reconnect the session is
    // served by another server process.
    const int32_t pid = sql::testing::BackendPid(*victim);
    char text[kErrMsgSize] = "";
    ASSERT_EQ(SqlBeginTransaction(&other, text), 1) << text;
    ASSERT_EQ(SqlExec("INSERT INTO cut_rows VALUES (1)"), 0) << SqlLastMessage();
    // The order to end the connection comes from the fixture's session, since the victim is in the
    // middle of its transaction.
    ASSERT_TRUE(sql::testing::TerminateBackend(*session, pid));

    // This is the first statement to notice the loss. The server has already dropped the row
    // inserted before it along with the transaction.
    EXPECT_LT(SqlExec("INSERT INTO cut_rows VALUES (2)"), 0);
    EXPECT_STREQ(SqlErrorText, kLostText);
    // The commit must fail too. Had the session quietly reconnected and committed, the caller
    // would believe that a step was stored of which nothing is left.
    EXPECT_EQ(SqlCommit(&other, text), 0);
    EXPECT_STREQ(SqlLastMessage(), kLostText);
    int32_t rows = -1;
    sql::HostVar rowsOut[] = {sql::Out(rows)};
    // After the failed commit the step is over, so this statement may run on a new connection. It
    // finds 0 rows, and the starting value of -1 shows that the count really came from the query.
    EXPECT_EQ(SqlExec("SELECT COUNT(*) FROM cut_rows", {}, rowsOut), 0) << SqlLastMessage();
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(SqlCurrentSession(), victim.get()) << "the same session goes on";
    SqlDisconnect(&other);
}

// A warning of the server (a collation whose version changed with its ICU among them) is written to
// the month's log once the trace has started, even with the trace off.
TEST_P(DbTransactionTest, AServerWarningReachesTheMonthLog) {
    if (GetParam() != sql::Engine::Postgres) {
        GTEST_SKIP() << "SQLite sends no warnings";
    }
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/brovan_notice_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directory(root / "DATA_ZUK");
    PathsSetRoot(root.string());
    // The fixed clock decides both names expected below: the file 202403.log from year and month,
    // and the line's stamp 202403050907, which leaves out the seconds.
    LocalTime fixed{2024, 3, 5, 9, 7, 5, 42};
    ClockSetFixed(&fixed);
    TraceStart(0);
    // Sends a warning and a notice together. The log is compared as a whole, so the notice would
    // be seen if it got through.
    EXPECT_EQ(SqlExecImmediate("DO $$ BEGIN RAISE WARNING 'collation \"brovan_ci\" has version mismatch'; "
                               "RAISE NOTICE 'samo obavijest'; END $$"),
              0);
    // The sink, the clock and the root were set through free functions and would outlast the test,
    // so they are put back before the file is read.
    sql::SetServerNoticeSink(nullptr);
    ClockSetFixed(nullptr);
    PathsSetRoot("");
    std::ifstream in(root / "DATA_ZUK" / "202403.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str(),
              "202403050907 - SQL server WARNING: collation \"brovan_ci\" has version mismatch [01000]\n");
    std::filesystem::remove_all(root);
}

// Runs each DbTransactionTest for the engines that Engines() lists, with EngineName making the
// test names; the plain tests of this suite run once.
INSTANTIATE_TEST_SUITE_P(Engines, DbTransactionTest, sql::testing::Engines(), sql::testing::EngineName);

// A day of bookings (a document's header and its lines in one transaction) while the server is
// restarted 20 times at random moments: the program's one session carries on, every failed step
// tells the user in plain words, a booking cut off is entered again (after a look at the document
// list when its COMMIT had no answer), and at the end every document is there once and whole.
TEST(ServerRestartDayTest, BookingsStayWholeThroughTwentyRestarts) {
    sql::testing::OwnServer server;
    if (!server.ok()) {
        GTEST_SKIP() << server.why();
    }
    DbConnection day{};
    PostgresServerOf(server.conninfo(), &day);
    // Must follow PostgresServerOf, which fills the record from the server's connection text.
    std::snprintf(day.database, sizeof day.database, "brovan_test");  // the cluster script's database
    ASSERT_EQ(SqlConnect(&day), 1) << SqlErrorText;
    sql::Session* const session = SqlCurrentSession();
    // Neither table has a unique key, so a document booked twice would stay as two rows for the
    // closing query to find instead of being refused on insert.
    ASSERT_EQ(SqlExecImmediate("CREATE TABLE day_docs (broj integer NOT NULL, stavki integer NOT NULL); "
                               "CREATE TABLE day_lines (broj integer NOT NULL, rb integer NOT NULL, iznos double "
                               "precision NOT NULL)"),
              0)
        << SqlLastMessage();

    constexpr int kRestarts = 20;
    // The counter and the flag are read by the booking loop while the other thread writes them,
    // hence atomics.
    std::atomic<int> restarted{0};
    std::atomic<bool> restartFailed{false};
    std::string restartFailure;  // read after the join
    std::thread restarter([&] {
        // The fixed seed repeats the same pauses of 0 to 400 ms in every run, though where they
        // fall among the bookings still depends on the machine.
        std::mt19937 random(20261217);
        std::uniform_int_distribution<int> pause(0, 400);
        for (int i = 0; i < kRestarts; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            if (!server.Restart(&restartFailure)) {
                restartFailed = true;
                break;
            }
            // Emptied after each success, so any text left after the join belongs to the restart
            // that ended the thread.
            restartFailure.clear();
            ++restarted;
        }
    });

    const std::set<std::string> plain = {kLostText, kUnknownText, kUnreachableText};
    std::map<std::string, int> told;  // failed steps by what the user read
    int unknown = 0;
    int booked = 0;
    // A step that failed: what it told the user must be one of the plain texts.
    const auto failed = [&] {
        // Takes a copy, since the message is shared and the next failing call replaces it.
        const std::string message = SqlLastMessage();
        EXPECT_EQ(plain.count(message), 1u) << message;
        EXPECT_STREQ(SqlErrorText, message.c_str());
        ++told[message];
    };
    // Whether the document is in the list; false also when the server cannot be asked.
    const auto listed = [&](int32_t broj, bool* asked) {
        int32_t found = 0;
        sql::HostVar in[] = {sql::In(broj)};
        sql::HostVar out[] = {sql::Out(found)};
        *asked = SqlExec("SELECT COUNT(*) FROM day_docs WHERE broj = @p1", in, out) == 0;
        if (!*asked) {
            failed();
        }
        return found > 0;
    };
    // Returns true only when the document is known to be stored. False means that nothing of it is
    // there, so the caller may enter the same number again without doubling it.
    const auto book = [&](int32_t broj) {
        char text[kErrMsgSize] = "";
        if (SqlBeginTransaction(&day, text) == 0) {
            failed();
            return false;
        }
        // Gives 1 to 5 lines: document 7 has 1 + 7 % 5 = 3. The header stores this number, which
        // the closing query holds against the lines actually found.
        int32_t stavki = 1 + broj % 5;
        sql::HostVar header[] = {sql::In(broj), sql::In(stavki)};
        bool ok = SqlExec("INSERT INTO day_docs (broj, stavki) VALUES (@p1, @p2)", header) == 0;
        for (int32_t rb = 1; ok && rb <= stavki; ++rb) {
            double iznos = broj * 10.0 + rb;
            sql::HostVar line[] = {sql::In(broj), sql::In(rb), sql::In(iznos)};
            ok = SqlExec("INSERT INTO day_lines (broj, rb, iznos) VALUES (@p1, @p2, @p3)", line) == 0;
        }
        if (!ok) {
            // Counted before the rollback, so that the message read is still the one of the
            // statement that failed.
            failed();
            // The rollback has to succeed even when the connection is gone; it closes the step so
            // that the next begin can start afresh.
            EXPECT_EQ(SqlRollback(&day, text), 1) << text;
            return false;
        }
        if (SqlCommit(&day, text) == 1) {
            return true;
        }
        failed();
        // The other plain texts say that nothing was stored, so the document can be entered again
        // without looking.
        if (SqlLastMessage() != std::string(kUnknownText)) {
            return false;
        }
        // As the message says: a look at the document list before entering it again.
        ++unknown;
        bool asked = false;
        bool there = false;
        // Asks until the server answers, because an unanswered question must not be taken for a
        // missing document. Each failed question is told to the user and counted as well.
        while (!asked) {
            there = listed(broj, &asked);
            if (!asked) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // If the COMMIT did go through, the document counts as booked without a second entry;
        // otherwise the caller enters it again.
        return there;
    };

    const auto start = std::chrono::steady_clock::now();
    int32_t broj = 0;
    while (restarted < kRestarts && !restartFailed &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        ++broj;
        // One number is tried until it is booked, so after the loop the last number and the count
        // of bookings must agree.
        while (!book(broj)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ++booked;
    }
    // Comes before the assertions because a fatal one leaves the function, and destroying a thread
    // not yet joined ends the whole program.
    restarter.join();
    ASSERT_EQ(restartFailure, "");
    ASSERT_EQ(restarted, kRestarts);
    EXPECT_EQ(SqlCurrentSession(), session) << "the session was never replaced";

    // Every document once, with as many lines as its header says, numbered 1..n.
    int32_t wrong = -1;
    sql::HostVar out[] = {sql::Out(wrong)};
    ASSERT_EQ(SqlExec("SELECT (SELECT COUNT(*) FROM (SELECT broj FROM day_docs GROUP BY broj HAVING COUNT(*) > 1) d) + "
                      "(SELECT COUNT(*) FROM day_docs h WHERE stavki <> (SELECT COUNT(*) FROM day_lines l "
                      "WHERE l.broj = h.broj) OR stavki <> (SELECT COUNT(DISTINCT rb) FROM day_lines l "
                      "WHERE l.broj = h.broj)) + "
                      "(SELECT COUNT(*) FROM day_lines l WHERE NOT EXISTS (SELECT 1 FROM day_docs h "
                      "WHERE h.broj = l.broj))",
                      {}, out),
              0)
        << SqlLastMessage();
    EXPECT_EQ(wrong, 0) << "documents twice, not whole, or lines without their document";
    int32_t documents = -1;
    sql::HostVar count[] = {sql::Out(documents)};
    ASSERT_EQ(SqlExec("SELECT COUNT(*) FROM day_docs", {}, count), 0) << SqlLastMessage();
    // The query above cannot see a document that is missing altogether; comparing with the
    // program's own count does.
    EXPECT_EQ(documents, booked);
    EXPECT_EQ(broj, booked);
    int failures = 0;
    for (const auto& [text, n] : told) {
        failures += n;
    }
    // With no failed step the restarts would have missed every booking, and the run would say
    // nothing about recovery.
    EXPECT_GT(failures, 0) << "the restarts cut some steps";
    std::printf("%d documents booked through %d restarts; %d failed steps told (%d lost, %d unknown at COMMIT, "
                "%d while the server was away), %d COMMITs without answer\n",
                booked, kRestarts, failures, told[kLostText], told[kUnknownText], told[kUnreachableText], unknown);
    SqlDisconnect(&day);
}

}  // namespace
