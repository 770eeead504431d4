/*
 * Checks that the system database is created, versioned, listed and measured as the programs
 * expect, on the engines of the parameterised suite, on SQLite files in a temporary folder and on
 * a PostgreSQL server where one is configured. The first tests build the schema through an open
 * session, while the later ones go through SqlAtachInstallDb, which must also cope with what an
 * interrupted start left. The crash tests time one undisturbed creation in a child process, then
 * let three worker processes kill further creations at random moments, start again and report over
 * pipes. Connections are closed before these forks, and each round removes its database before the
 * next one begins.
 */
#include "common/db_admin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/testing/pg_server.h"
#include "platform/sql/fake_session.h"
#include "platform/sql/testing/engine_test.h"
#include "schema/system_database.h"

namespace fs = std::filesystem;

namespace {

// The first code belongs to the operator, the second to the administrator. Tests below repeat both
// literally, in messages and in operateri rows, so a change here must be made there too.
const InitialAccessCodes kCodes = {"47", "M7K48"};

// Copies the names in list order, so the result outlives the list and a comparison with it also
// checks the order.
std::vector<std::string> Names(ListAnchor* list) {
    std::vector<std::string> names;
    for (const auto* p = ListFirstAs<DatabaseNameRec>(list); p != nullptr; p = ListNextAs(p)) {
        names.push_back(p->name);
    }
    return names;
}

TEST(DbAdminTest, NamesMessagesAndQuoting) {
    EXPECT_EQ(NewDatabaseName(2014), "DKOLMAR2014");
    // The leading zero keeps text order equal to number order: DKOLMAR987 would sort after
    // DKOLMAR2014.
    EXPECT_EQ(NewDatabaseName(987), "DKOLMAR0987");
    EXPECT_EQ(QuoteIdentifier("DKOLMAR2025"), "\"DKOLMAR2025\"");
    // A quote inside the name is doubled and so stays part of the identifier; the DROP after it
    // cannot become a statement of its own.
    EXPECT_EQ(QuoteIdentifier("a\"; DROP DATABASE x; --"), "\"a\"\"; DROP DATABASE x; --\"");
    EXPECT_EQ(FirstStartMessage(kCodes, true),
              "Baza je uspješno kreirana, nakon izlaska ponovno pokreni program !!!\n"
              "Pristupne šifre su ( 47 = Operater, M7K48 = Administrator )\n"
              "        *** PROVJERITE DATUM I VRIJEME NA RAČUNALU ***");
    EXPECT_EQ(FirstStartMessage(kCodes, false),
              "Baza je uspješno kreirana, nakon izlaska ponovno pokreni program !!!\n"
              "        *** PROVJERITE DATUM I VRIJEME NA RAČUNALU ***")
        << "the codes of a database that was there already are not shown";
}

// Attaches the session of EngineTest to the global connection, because the functions tested here
// take a connection and not a session.
class DbAdminDbTest : public sql::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!session) {
            return;
        }
        SqlClearConnection(&g_dbConnection);
        // The size warning quotes this name, so SizeWarningAboveTheLimitOnly expects it on each
        // engine.
        std::snprintf(g_dbConnection.database, sizeof g_dbConnection.database, "DKOLMAR2025");
        SqlAttachSession(&g_dbConnection, session);
    }
    void TearDown() override {
        SqlDisconnect(&g_dbConnection);
        EngineTest::TearDown();
    }
    // Needs the row with id 1 that the creation wrote. A failed ASSERT leaves only this helper:
    // the calling test is marked as failed but goes on.
    void SetVersion(const char* version, const char* text) {
        ASSERT_EQ(session->Execute("UPDATE data_base_version SET verzija = @p1, opis_verzije = @p2 WHERE id = 1",
                                   std::vector<sql::HostVar>{sql::InText(version, 32), sql::InText(text, 32)}),
                  0)
            << session->last().message;
    }
    char errmsg[kErrMsgSize] = "";
};

TEST_P(DbAdminDbTest, ANewDatabaseHasItsVersionAndTheTwoInitialOperators) {
    // Asked before the creation, so a missing table must give 0, the same answer as a wrong
    // version or a missing row.
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 0) << "no version table yet";
    std::string error;
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", kCodes, &error)) << error;

    struct Case {
        const char* stored;
        const char* storedText;
        const char* required;
        const char* requiredText;
        int result;
    };
    // A trailing blank in the stored version does not count, and a blank required text makes no
    // demand: the third case stores "opis", asks for two blanks and matches, while asking for
    // "drugi" fails. Upper and lower case do count.
    const Case cases[] = {
        {"F.0.0.0", "", "F.0.0.0", "", 1},
        {"F.0.0.0 ", "opis", "F.0.0.0", "", 1},
        {"F.0.0.0", "opis", "F.0.0.0", "  ", 1},
        {"F.0.0.0", "opis", "F.0.0.0", "drugi", 0},
        {"f.0.0.0", "", "F.0.0.0", "", 0},
        {"F.0.0.1", "", "F.0.0.0", "", 0},
    };
    for (const Case& c : cases) {
        SetVersion(c.stored, c.storedText);
        EXPECT_EQ(QDbVersion(&g_dbConnection, c.required, c.requiredText), c.result) << c.stored << "/" << c.storedText;
    }
    // Only the version table is emptied; the operators stay for the listing below.
    ASSERT_EQ(session->Execute("DELETE FROM data_base_version"), 0);
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 0) << "no row 1";

    ListAnchor* list = ListCreate();
    // Here 1 means success, whereas Execute of a session returns 0 for it.
    ASSERT_EQ(QDbGetOperateri(&g_dbConnection, list, "01", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 2u);
    // The administrator is expected first, although its code is the second one in kCodes. The type
    // "A" marks it; the other operator has an empty type.
    const OperatorRec* admin = ListFirstAs<OperatorRec>(list);
    const OperatorRec* oper = ListNextAs(admin);
    EXPECT_STREQ(admin->ime, "Administrator");
    EXPECT_STREQ(admin->sifra, "M7K48");
    EXPECT_STREQ(admin->tip, "A");
    EXPECT_EQ(admin->aktivan, 1);
    EXPECT_STREQ(oper->sifra, "47");
    EXPECT_STREQ(oper->tip, "");
    EXPECT_STREQ(oper->id_radnika, "0000001");
    ListDestroy(&list);
}

TEST_P(DbAdminDbTest, AFailedCreationLeavesNothingBehind) {
    // The fake wraps the real session and fails the insert into operateri. That insert needs its
    // table, so the creation has already done work that must be undone.
    auto fake = std::make_shared<sql::FakeSession>(session);
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO operateri");
    std::string error;
    EXPECT_FALSE(schema::CreateSystemDatabase(*fake, "01", kCodes, &error));
    EXPECT_NE(error.find("operateri"), std::string::npos) << error;
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 0) << "the tables were rolled back too";
    // The same database is created again without the fake, which shows that the failed attempt
    // does not stand in the way of a new one.
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", kCodes, &error)) << error;
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 1);
}

TEST_P(DbAdminDbTest, SizeWarningAboveTheLimitOnly) {
    std::string error;
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", kCodes, &error)) << error;
    char text[kErrMsgSize];
    // A limit of 0 forces the warning, and the size read from its text becomes the reference for
    // the limits below.
    ASSERT_EQ(QDbCheckSize(&g_dbConnection, 0, text), 0);
    int size = 0;
    char name[64] = "";
    ASSERT_EQ(std::sscanf(text, "Databese: %63s size warning (%d Kb) !!!", name, &size), 2) << text;
    EXPECT_STREQ(name, "DKOLMAR2025");
    EXPECT_GT(size, 0);
    // With a reading of 8000 Kb, the limits tried here are 32000 and 2000.
    if (GetParam() == sql::Engine::Postgres) {
        // The test database is shared with tests running at the same time, so its size moves
        // between two reads: only limits well away from it are certain.
        EXPECT_EQ(QDbCheckSize(&g_dbConnection, size * 4, text), 1);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(QDbCheckSize(&g_dbConnection, size / 4, text), 0);
        return;
    }
    EXPECT_EQ(QDbCheckSize(&g_dbConnection, size, text), 1) << "exactly at the limit";
    // A size within the limit also empties the text, so the warning of the first call is gone.
    EXPECT_STREQ(text, "");
    // One Kb less brings the warning back: the size must be greater than the limit, not equal to
    // it.
    EXPECT_EQ(QDbCheckSize(&g_dbConnection, size - 1, text), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbAdminDbTest, sql::testing::Engines(), sql::testing::EngineName);

class DbAdminSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates runs at the same time. Tests within one process share the path,
        // so each relies on the TearDown before it to find the folder empty.
        folder = fs::temp_directory_path() / ("brovan-admin-" + NumberText(getpid()));
        fs::create_directories(folder);
        SqlSetDataFolder(folder.c_str());
        SqlClearConnection(&conn);
        std::snprintf(conn.engine, sizeof conn.engine, "sqlite");
        list = ListCreate();
    }
    void TearDown() override {
        ListDestroy(&list);
        // The data folder is not part of the connection and outlasts the test, so it must not go
        // on naming the folder removed below.
        SqlSetDataFolder("");
        // With an error code remove_all does not throw on a file system error, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    DbConnection conn;
    ListAnchor* list = nullptr;
    char errmsg[kErrMsgSize] = "";
};

TEST_F(DbAdminSqliteTest, TheFirstStartCreatesTheDatabaseFileOnce) {
    // Neither of the two possible answers, so a call that left it unset would be noticed.
    int created = -1;
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2014", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 1);
    ASSERT_TRUE(fs::exists(folder / "DKOLMAR2014"));
    // An existing database is a success too; only created tells the two outcomes apart.
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2014", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 0) << "a database that exists is not created again";

    DbConnection db = conn;
    std::snprintf(db.database, sizeof db.database, "DKOLMAR2014");
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(QDbVersion(&db, "F.0.0.0", ""), 1);
    SqlDisconnect(&db);

    // Only SQLite files whose name begins with the prefix exactly are databases of the system.
    ASSERT_EQ(SqlAtachInstallDb(&conn, "dkolmar2015", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    // The decoys differ in what disqualifies them: the database above has its prefix in lower
    // case, this file has the prefix but no SQLite content, and the next has a blank before the
    // prefix.
    std::ofstream(folder / "DKOLMAR_notes.txt") << "not a database";
    std::ofstream(folder / " DKOLMAR2016") << "not a database";
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2013", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    ListAppendCopy(list, &db, sizeof db);  // the list is cleared first
    ASSERT_EQ(QDbGetBaseNames(&conn, list, errmsg), 1) << errmsg;
    // DKOLMAR2013 was created after DKOLMAR2014 and still comes first, so the list is in name
    // order.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"DKOLMAR2013", "DKOLMAR2014"}));
}

TEST_F(DbAdminSqliteTest, NamesThatCouldLeaveTheDataFolderAreRefused) {
    // The rule is stricter than staying in the folder requires: a blank or a dot is refused as
    // well, although DKOLMAR2014.db would not leave it.
    for (const char* name : {"../DKOLMAR2014", "DKOLMAR/2014", "", "DKOLMAR 2014", "DKOLMAR2014.db"}) {
        EXPECT_EQ(SqlAtachInstallDb(&conn, name, schema::SystemDatabase("01", kCodes), errmsg), 0) << name;
        // 29 is the length of the fixed beginning with its last blank; the reason that follows is
        // left open.
        EXPECT_EQ(std::strncmp(errmsg, "Error create new data base : ", 29), 0) << errmsg;
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(DbAdminPostgresTest, TheFirstStartCreatesTheDatabaseOnTheServerOnce) {
    DbConnection conn;
    if (!PostgresServer(&conn)) {
        GTEST_SKIP() << "BROVAN_TEST_PG is not set";
    }
    // The server may be shared, so the process id keeps runs apart. The two names differ only in
    // the case of the prefix.
    const std::string name = "DKOLMAR" + NumberText(getpid());
    const std::string other = "dkolmar" + NumberText(getpid());
    char errmsg[kErrMsgSize];
    int created = -1;
    ASSERT_EQ(SqlAtachInstallDb(&conn, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 1);
    EXPECT_STREQ(conn.database, "postgres") << "left on the maintenance database";
    ASSERT_EQ(SqlAtachInstallDb(&conn, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 0);
    ASSERT_EQ(SqlExecImmediate("CREATE DATABASE " + QuoteIdentifier(other)), 0) << SqlLastMessage();

    ListAnchor* list = ListCreate();
    ASSERT_EQ(QDbGetBaseNames(&conn, list, errmsg), 1) << errmsg;
    std::vector<std::string> names = Names(list);
    // The server may hold further databases, so the test looks for single names and does not
    // compare the whole list.
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), other), names.end()) << "the prefix is case-sensitive";
    ListDestroy(&list);

    DbConnection db = conn;
    // A connection name of its own lets this session stand beside conn, which is still needed for
    // the DROP statements.
    std::snprintf(db.connectionName, sizeof db.connectionName, "newdb");
    std::snprintf(db.database, sizeof db.database, "%s", name.c_str());
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(QDbVersion(&db, "F.0.0.0", ""), 1);
    // PostgreSQL refuses to drop a database that has open sessions, so this one must end first.
    SqlDisconnect(&db);

    // The quotes matter: PostgreSQL folds an unquoted name to lower case, which here would be
    // exactly the other database.
    EXPECT_EQ(SqlExecImmediate("DROP DATABASE " + QuoteIdentifier(name)), 0) << SqlLastMessage();
    EXPECT_EQ(SqlExecImmediate("DROP DATABASE " + QuoteIdentifier(other)), 0) << SqlLastMessage();
    SqlDisconnect(&conn);
}

// ---- a first start that is cut short ------------------------------------------------------------

// A session of its own on the named database of the connection's engine; null when there is none.
std::unique_ptr<sql::Session> OpenNamed(const DbConnection& conn, const std::string& name) {
    // SqlBuildConnectSpec takes a pointer it may write through, so it gets a copy and the caller's
    // connection stays as it was.
    DbConnection copy = conn;
    sql::ConnectSpec spec;
    if (!SqlBuildConnectSpec(&copy, "", "", &spec)) {
        return nullptr;
    }
    spec.database = name;
    if (spec.engine == sql::Engine::Sqlite && !fs::exists(fs::path(spec.dataFolder) / name)) {
        return nullptr;  // opening would create it
    }
    // The outcome is dropped: callers learn only whether there is a session.
    sql::Outcome outcome;
    return sql::Connect(spec, outcome);
}

// The database holds what a finished first start leaves: the version row and both operators.
bool Complete(const DbConnection& conn, const std::string& name) {
    std::unique_ptr<sql::Session> db = OpenNamed(conn, name);
    if (db == nullptr) {
        return false;
    }
    char version[32] = "";
    int32_t operators = 0;
    sql::HostVar versionOut[] = {sql::Out(version)};
    sql::HostVar operatorsOut[] = {sql::Out(operators)};
    // The chain stops at the first failure, so a missing table gives false just like a wrong
    // version. The count is cast because PostgreSQL returns 64 bits for it and operators has 32.
    return db->Execute("SELECT verzija FROM data_base_version WHERE id = 1", {}, versionOut) == 0 &&
           std::strcmp(version, "F.0.0.0") == 0 &&
           db->Execute("SELECT CAST(COUNT(*) AS INTEGER) FROM operateri", {}, operatorsOut) == 0 && operators == 2;
}

// Runs the creation in a child process and kills it after delay microseconds (never when negative).
// true when the child was killed before it ended by itself.
bool CreateInChild(const DbConnection& conn, const std::string& name, int delay) {
    const pid_t child = fork();
    if (child == 0) {
        DbConnection own = conn;
        char errmsg[kErrMsgSize];
        const int result = SqlAtachInstallDb(&own, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg);
        // Leaves at once, without the destructors and exit handlers inherited from the parent, so
        // the test's folder and output stay the parent's business.
        _exit(result == 1 ? 0 : 1);
    }
    if (delay >= 0) {
        usleep(static_cast<useconds_t>(delay));
        // SIGKILL cannot be caught, so the creation gets no chance to tidy up. If the child has
        // already ended, its id stays reserved until waitpid, and no other process is hit.
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Says how the child ended, not whether it succeeded: an exit with 0 and one with 1 both give
    // false.
    return WIFSIGNALED(status);
}

// Removes what a round left of the named database; the fault found, or empty.
using RemoveFn = std::function<std::string(const std::string& name)>;

// One worker's rounds on a database of its own: a first start killed at a random point of the
// creation, then the next start, which must end with a complete database and the message with
// the access codes, unless the killed one had finished. The first fault, or empty.
std::string KillRounds(DbConnection conn, const std::string& name, int window, int kills, const RemoveFn& remove,
                       int* killed) {
    // Seeded in each worker after its fork, so the workers do not share one sequence of delays.
    std::mt19937 random(std::random_device{}());
    *killed = 0;
    // Bounded at four rounds per wanted kill, 40 for 10, so a run whose children keep ending too
    // early stops with a report.
    for (int round = 0; round < 4 * kills && *killed < kills; ++round) {
        const int at = std::uniform_int_distribution<int>(0, window)(random);
        if (!CreateInChild(conn, name, at)) {
            // The window shrinks by a fifth each time: 50000 us become 40000, then 32000.
            window = window * 8 / 10;  // the child ended before its kill: kill earlier
        } else {
            ++*killed;
            // Must be asked before the next start, which completes the database in either case.
            // The kill can also fall between the end of the creation and the exit of the child.
            const bool finishedBefore = Complete(conn, name);
            char errmsg[kErrMsgSize] = "";
            int created = -1;
            const int result =
                SqlAtachInstallDb(&conn, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg, &created);
            const std::string when = name + " killed after " + NumberText(at) + " us: ";
            if (result != 1) {
                return when + "the next start failed: " + errmsg;
            }
            if (!Complete(conn, name)) {
                return when + "the next start left it incomplete";
            }
            const bool codes = FirstStartMessage(kCodes, created == 1).find("47 = Operater") != std::string::npos;
            // Exactly one of the two must hold. Both true means codes shown for a finished
            // database; both false means a new database whose codes the user never sees.
            if (codes == finishedBefore) {
                return when + (codes ? "codes shown for a database that was there" : "no access codes shown");
            }
            // The start above left conn open, and the child forked in the next round must not
            // inherit a live connection.
            SqlDisconnect(&conn);
        }
        // Also runs after a round without a kill, because that child may have left a finished
        // database.
        if (std::string fault = remove(name); !fault.empty()) {
            return fault;
        }
    }
    // Too few kills count as a fault, since such a run would pass without having tested much.
    return *killed < kills ? name + ": only " + NumberText(*killed) + " kills" : "";
}

// Thirty kills in three workers at once, each on a database of its own, so that the test stays
// short: almost all of its time is spent waiting for the creations.
void KillCreationsAndStartAgain(DbConnection conn, const std::string& name, const RemoveFn& remove) {
    // The children are forked from this process and would otherwise share the open connection with
    // it.
    SqlDisconnect(&conn);
    const auto begin = std::chrono::steady_clock::now();
    // A delay of -1 lets the child finish, which gives the normal duration. False says only that
    // it was not killed, so Complete checks the result.
    ASSERT_FALSE(CreateInChild(conn, name, -1));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_TRUE(Complete(conn, name));
    ASSERT_EQ(remove(name), "");
    // Kills are drawn from the first 60 percent of the measured time: 100000 us give a window of
    // 60000. A kill after the child's end would count for nothing.
    const int window = static_cast<int>(took.count() * 6 / 10);

    struct Worker {
        pid_t pid;
        int pipe;
    };
    std::vector<Worker> workers;
    for (const char* suffix : {"A", "B", "C"}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            int killed = 0;
            const std::string fault = KillRounds(conn, name + suffix, window, 10, remove, &killed);
            // The count, a blank, then the fault: "10 " when all went well.
            const std::string report = NumberText(killed) + " " + fault;
            (void)!write(ends[1], report.data(), report.size());
            // Without this the worker would run on into the rest of the test.
            _exit(0);
        }
        // While the parent holds a write end, the read below never sees the end of the report.
        // Closing it before the next fork also keeps later workers from inheriting it.
        close(ends[1]);
        workers.push_back({pid, ends[0]});
    }
    int killed = 0;
    for (const Worker& w : workers) {
        std::string report;
        char buffer[512];
        // Read to the end before waiting: a worker blocked on a full pipe would never exit.
        for (ssize_t n; (n = read(w.pipe, buffer, sizeof buffer)) > 0;) {
            report.append(buffer, static_cast<size_t>(n));
        }
        close(w.pipe);
        int status = 0;
        waitpid(w.pid, &status, 0);
        // Workers exit with 0 even when they found a fault, which travels in the report. Anything
        // else means the worker itself broke down.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a worker ended abnormally";
        // Only the first blank separates the count; the fault text has blanks of its own.
        const size_t blank = report.find(' ');
        ASSERT_NE(blank, std::string::npos) << report;
        killed += std::atoi(report.substr(0, blank).c_str());
        EXPECT_EQ(report.substr(blank + 1), "");
    }
    // Three workers with ten kills each; a worker stops at ten, so all three must reach it.
    EXPECT_GE(killed, 30);
}

TEST_F(DbAdminSqliteTest, AFirstStartKilledWhileCreatingIsDoneAgainByTheNext) {
    KillCreationsAndStartAgain(conn, "DKOLMAR2026", [&](const std::string& name) {
        // By now the next start has run, so a temporary file of the killed one should have been
        // cleared away by it.
        if (fs::exists(folder / ("." + name + ".new"))) {
            return name + ": the temporary file was left behind";
        }
        // A killed process can leave SQLite's side files behind, and they must not meet the next
        // database of the same name. Removing a missing file is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(folder / (name + suffix));
        }
        return std::string();
    });
}

TEST_F(DbAdminSqliteTest, OnlyAnEmptyFileIsReplacedAndTheNewFileIsPrivate) {
    int created = -1;
    const fs::path path = folder / "DKOLMAR2026";
    std::ofstream(path).close();  // empty: what a creation cut short before its first page left
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2026", schema::SystemDatabase("01", kCodes), errmsg, &created), 1)
        << errmsg;
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(Complete(conn, "DKOLMAR2026"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        DbConnection db = conn;
        std::snprintf(db.database, sizeof db.database, "DKOLMAR2026");
        ASSERT_EQ(SqlConnect(&db), 1);  // the open session keeps -wal and -shm
        struct stat st {};
        ASSERT_EQ(stat((path.string() + suffix).c_str(), &st), 0) << suffix;
        // The mask drops the file type and leaves the permissions: read and write for the owner
        // alone. The side files hold database content too, so they are held to the same rule.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
        SqlDisconnect(&db);
    }

    // A file with tables but without the version row, or none of SQLite's, is refused and kept.
    struct Case {
        const char* what;
        std::string content;
        // The text expected directly after the path of the file.
        const char* message;
    };
    {
        // The inner scope closes this session before the bytes of the file are read below.
        sql::ConnectSpec spec;
        spec.database = (folder / "partial").string();
        spec.create = true;
        sql::Outcome outcome;
        auto db = sql::Connect(spec, outcome);
        ASSERT_EQ(db->ExecuteImmediate("CREATE TABLE operateri (id INTEGER)"), 0);
    }
    std::stringstream partial;
    partial << std::ifstream(folder / "partial", std::ios::binary).rdbuf();
    // Neither content is empty, so neither may be taken for a creation cut short. The second one
    // also lacks the header of an SQLite file.
    const Case cases[] = {
        {"tables without a version", partial.str(), " nije potpuna (ima tablice, a nema zapisa verzije) i nije obrisana."},
        {"no database", std::string(4096, 'x'), " se ne može pročitati i nije obrisana:"},
    };
    for (const Case& c : cases) {
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2026", schema::SystemDatabase("01", kCodes), errmsg, &created), 0)
            << c.what;
        // A search for the text at position 0 only, so it tests the beginning and leaves the rest
        // of the message open.
        EXPECT_EQ(std::string(errmsg).rfind("Baza " + path.string() + c.message, 0), 0u) << errmsg;
        EXPECT_TRUE(fs::exists(path)) << c.what;
        EXPECT_FALSE(Complete(conn, "DKOLMAR2026")) << c.what;
    }
}

TEST(DbAdminPostgresTest, AFirstStartKilledWhileCreatingIsDoneAgainByTheNext) {
    DbConnection conn;
    if (!PostgresServer(&conn)) {
        GTEST_SKIP() << "BROVAN_TEST_PG is not set";
    }
    // The last letter keeps this test's databases apart from those of the other PostgreSQL tests
    // in the same process.
    const std::string name = "DKOLMAR" + NumberText(getpid()) + "K";
    KillCreationsAndStartAgain(conn, name, [&](const std::string& database) {
        DbConnection admin = conn;
        // A database cannot be dropped from a session connected to it, so the removal works from
        // the maintenance database.
        std::snprintf(admin.database, sizeof admin.database, "postgres");
        if (SqlConnect(&admin) == 0) {
            return std::string("cannot connect: ") + SqlErrorText;
        }
        const bool dropped = SqlExecImmediate("DROP DATABASE IF EXISTS " + QuoteIdentifier(database)) == 0;
        // Read before the disconnect, so that the message still belongs to the DROP.
        const std::string fault = dropped ? "" : database + ": " + SqlLastMessage();
        SqlDisconnect(&admin);
        return fault;
    });
}

TEST(DbAdminPostgresTest, OnlyADatabaseWithoutTablesIsDroppedAndCreatedAgain) {
    DbConnection conn;
    if (!PostgresServer(&conn)) {
        GTEST_SKIP() << "BROVAN_TEST_PG is not set";
    }
    const std::string name = "DKOLMAR" + NumberText(getpid()) + "H";
    char errmsg[kErrMsgSize];
    int created = -1;
    std::snprintf(conn.database, sizeof conn.database, "postgres");
    ASSERT_EQ(SqlConnect(&conn), 1) << SqlErrorText;
    ASSERT_EQ(SqlExecImmediate("CREATE DATABASE " + QuoteIdentifier(name)), 0) << SqlLastMessage();
    {
        // The scope ends this session before the start below, because an open one would prevent
        // PostgreSQL from dropping the database.
        auto db = OpenNamed(conn, name);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->ExecuteImmediate("CREATE TABLE operateri (id INTEGER)"), 0) << db->last().message;
    }
    EXPECT_EQ(SqlAtachInstallDb(&conn, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg, &created), 0);
    EXPECT_EQ(std::string(errmsg), "Baza " + name +
                                       " nije potpuna (ima tablice, a nema zapisa verzije) i nije obrisana.\n"
                                       "Provjerite je ili je uklonite ručno, pa ponovno pokrenite program !!!");
    {
        auto db = OpenNamed(conn, name);
        ASSERT_NE(db, nullptr) << "kept";
        // Without its only table the database counts as an unfinished creation, and the next start
        // may replace it.
        ASSERT_EQ(db->ExecuteImmediate("DROP TABLE operateri"), 0) << db->last().message;
    }
    ASSERT_EQ(SqlAtachInstallDb(&conn, name.c_str(), schema::SystemDatabase("01", kCodes), errmsg, &created), 1)
        << errmsg;
    // A replaced database is reported as created, so its access codes are shown to the user.
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(Complete(conn, name));
    EXPECT_EQ(SqlExecImmediate("DROP DATABASE " + QuoteIdentifier(name)), 0) << SqlLastMessage();
    SqlDisconnect(&conn);
}

}  // namespace
