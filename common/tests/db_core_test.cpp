#include "common/db_core.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/number.h"
#include "common/text.h"
#include "common/tolerant_statements.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

TEST(DbCoreTest, ConnectSettingsMapOntoTheEngine) {
    struct Case {
        const char* engine;
        const char* user;
        const char* password;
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
        EXPECT_EQ(spec.ports, TrimmedText(c.ports));
        EXPECT_EQ(spec.connectTimeoutS, c.sentTimeout) << c.timeout;
        EXPECT_EQ(spec.targetSession, c.sentTarget) << c.target;
    }
}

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
        std::memset(&dt, 0x55, sizeof dt);
        EXPECT_EQ(FillServerDateTime(c.now, &dt), c.ok) << c.now;
        EXPECT_EQ(dt.weekday, c.weekday) << c.now;
        EXPECT_STREQ(dt.dateText, c.date) << c.now;
        EXPECT_STREQ(dt.timeText, c.time) << c.now;
    }
}

TEST(DbCoreTest, ConnectOpensTheSqliteFileInTheDataFolderAndReportsFailures) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("brovan-core-" + NumberText(getpid()));
    std::filesystem::create_directories(folder);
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
    EXPECT_EQ(SqlExec("SELECT 1"), -sql::kMsgNotConnected) << "no statement runs without a connection";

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
    SqlAttachSession(&conn, fake);
    fake->Fail(sql::FakeOp::Execute, "first");
    EXPECT_LT(SqlExec("first"), 0);
    EXPECT_STREQ(SqlErrorText, "SQL Server Message 90001: 'Injected failure of first'");

    std::string longText = "long " + std::string(300, 'x');
    fake->Fail(sql::FakeOp::Execute, "long");
    EXPECT_LT(SqlExec(longText), 0);
    EXPECT_EQ(std::strlen(SqlErrorText), 200u);

    char text[kErrMsgSize] = "caller";
    EXPECT_EQ(SqlCommit(&conn, text), 1) << "a commit without a transaction is no error";
    EXPECT_EQ(SqlLastCode, sql::kSqlCommitNoTransaction);
    EXPECT_EQ(std::strlen(SqlErrorText), 200u) << "-3902 leaves the last message";
    EXPECT_STREQ(text, "caller");
    SqlDisconnect(&conn);
}

class DbTransactionTest : public schema::testing::DataAccessTest {};

TEST_P(DbTransactionTest, FailuresOfBeginCommitAndRollbackGiveTheirTexts) {
    char text[kErrMsgSize] = "QDbSomething";
    fake->Fail(sql::FakeOp::Begin);
    EXPECT_EQ(SqlBeginTransaction(&conn, text), 0);
    EXPECT_STREQ(text, "Error SqlBeginTransaction : Injected failure of BEGIN");

    std::snprintf(text, sizeof text, "QDbSomething");
    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    fake->Fail(sql::FakeOp::Commit);
    EXPECT_EQ(SqlCommit(&conn, text), 0);
    EXPECT_STREQ(text, "Error COMMIT :\n Injected failure of COMMIT") << "the caller's message says why";
    EXPECT_EQ(fake->transactionDepth(), 0) << "and no transaction open";

    ASSERT_EQ(SqlBeginTransaction(&conn, text), 1);
    fake->Fail(sql::FakeOp::Rollback);
    EXPECT_EQ(SqlRollback(&conn, text), 0);
    EXPECT_STREQ(text, "Eror ROLLBACK on server : Injected failure of ROLLBACK");
}

TEST_P(DbTransactionTest, ServerClockFailureLeavesAZeroBlock) {
    ServerDateTime dt{};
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
            SqlTolerantStatements inner;
        }
        EXPECT_TRUE(session->statementsTolerant()) << "an inner guard leaves the outer stretch tolerant";
    }
    EXPECT_FALSE(session->statementsTolerant());
}

// A statement that gives up waiting for a row another session holds (after SQLite's busy timeout,
// PostgreSQL's lock_timeout) says so in the words the user reads, not the engine's.
TEST_P(DbTransactionTest, AStatementBehindAnotherUsersLockSaysPlainlyThatTheDataIsHeld) {
    const char* update = "UPDATE data_base_version SET opis_verzije = opis_verzije WHERE id = 1";
    std::shared_ptr<sql::Session> holder = OpenAnother();
    ASSERT_EQ(holder->Begin(), 0);
    ASSERT_EQ(holder->Execute(update), 0) << holder->last().message;

    sql::ConnectSpec bounded;
    bounded.busyTimeoutMs = 300;
    DbConnection other{};
    std::snprintf(other.connectionName, sizeof other.connectionName, "drugi");
    SqlAttachSession(&other, OpenAnother(bounded));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_LT(SqlExec(update), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const char* plain = "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!";
    EXPECT_STREQ(SqlLastMessage(), plain);
    EXPECT_STREQ(SqlErrorText, plain);
    SqlDisconnect(&other);
    EXPECT_EQ(holder->Commit(), 0);

    fake->Fail(sql::FakeOp::Execute, "other failure");
    EXPECT_LT(SqlExec("other failure"), 0);
    EXPECT_STREQ(SqlErrorText, "SQL Server Message 90001: 'Injected failure of other failure'");
}

// A warning of the server (a collation whose version changed with its ICU among them) is written to
// the month's log once the trace has started, even with the trace off.
TEST_P(DbTransactionTest, AServerWarningReachesTheMonthLog) {
    if (GetParam() != sql::Engine::Postgres) {
        GTEST_SKIP() << "SQLite sends no warnings";
    }
    char pattern[] = "/tmp/brovan_notice_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directory(root / "DATA_ZUK");
    PathsSetRoot(root.string());
    LocalTime fixed{2024, 3, 5, 9, 7, 5, 42};
    ClockSetFixed(&fixed);
    TraceStart(0);
    EXPECT_EQ(SqlExecImmediate("DO $$ BEGIN RAISE WARNING 'collation \"brovan_ci\" has version mismatch'; "
                               "RAISE NOTICE 'samo obavijest'; END $$"),
              0);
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

INSTANTIATE_TEST_SUITE_P(Engines, DbTransactionTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
