#include "common/db_admin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/db_core.h"
#include "common/operators.h"
#include "platform/sql/fake_session.h"
#include "platform/sql/testing/engine_test.h"
#include "schema/system_database.h"

namespace fs = std::filesystem;

namespace {

const InitialAccessCodes kCodes = {"47", "M7K48"};

std::vector<std::string> Names(ListAnchor* list) {
    std::vector<std::string> names;
    for (void* p = ListFirst(list); p != nullptr; p = ListNext(p)) {
        names.push_back(static_cast<DatabaseNameRec*>(p)->name);
    }
    return names;
}

TEST(DbAdminTest, NamesMessagesAndQuoting) {
    EXPECT_EQ(NewDatabaseName(2014), "DKOLMAR2014");
    EXPECT_EQ(NewDatabaseName(987), "DKOLMAR0987");
    EXPECT_EQ(QuoteIdentifier("DKOLMAR2025"), "\"DKOLMAR2025\"");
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

class DbAdminDbTest : public sql::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!session) {
            return;
        }
        SqlClearConnection(&g_dbConnection);
        std::snprintf(g_dbConnection.database, sizeof g_dbConnection.database, "DKOLMAR2025");
        SqlAttachSession(&g_dbConnection, session);
    }
    void TearDown() override {
        SqlDisconnect(&g_dbConnection);
        EngineTest::TearDown();
    }
    void SetVersion(const char* version, const char* text) {
        ASSERT_EQ(session->Execute("UPDATE data_base_version SET verzija = @p1, opis_verzije = @p2 WHERE id = 1",
                                   std::vector<sql::HostVar>{sql::InText(version, 32), sql::InText(text, 32)}),
                  0)
            << session->last().message;
    }
    char errmsg[kErrMsgSize] = "";
};

TEST_P(DbAdminDbTest, ANewDatabaseHasItsVersionAndTheTwoInitialOperators) {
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
    ASSERT_EQ(session->Execute("DELETE FROM data_base_version"), 0);
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 0) << "no row 1";

    ListAnchor* list = ListCreate();
    ASSERT_EQ(QDbGetOperateri(&g_dbConnection, list, "01", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 2u);
    const OperatorRec* admin = static_cast<const OperatorRec*>(ListFirst(list));
    const OperatorRec* oper = static_cast<const OperatorRec*>(ListNext(admin));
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
    auto fake = std::make_shared<sql::FakeSession>(session);
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO operateri");
    std::string error;
    EXPECT_FALSE(schema::CreateSystemDatabase(*fake, "01", kCodes, &error));
    EXPECT_NE(error.find("operateri"), std::string::npos) << error;
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 0) << "the tables were rolled back too";
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", kCodes, &error)) << error;
    EXPECT_EQ(QDbVersion(&g_dbConnection, "F.0.0.0", ""), 1);
}

TEST_P(DbAdminDbTest, SizeWarningAboveTheLimitOnly) {
    std::string error;
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", kCodes, &error)) << error;
    char text[kErrMsgSize];
    ASSERT_EQ(QDbCheckSize(&g_dbConnection, 0, text), 0);
    int size = 0;
    char name[64] = "";
    ASSERT_EQ(std::sscanf(text, "Databese: %63s size warning (%d Kb) !!!", name, &size), 2) << text;
    EXPECT_STREQ(name, "DKOLMAR2025");
    EXPECT_GT(size, 0);
    if (GetParam() == sql::Engine::Postgres) {
        // The test database is shared with tests running at the same time, so its size moves
        // between two reads: only limits well away from it are certain.
        EXPECT_EQ(QDbCheckSize(&g_dbConnection, size * 4, text), 1);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(QDbCheckSize(&g_dbConnection, size / 4, text), 0);
        return;
    }
    EXPECT_EQ(QDbCheckSize(&g_dbConnection, size, text), 1) << "exactly at the limit";
    EXPECT_STREQ(text, "");
    EXPECT_EQ(QDbCheckSize(&g_dbConnection, size - 1, text), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbAdminDbTest, sql::testing::Engines(), sql::testing::EngineName);

class DbAdminSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brovan-admin-" + std::to_string(getpid()));
        fs::create_directories(folder);
        SqlSetDataFolder(folder.c_str());
        SqlClearConnection(&conn);
        std::snprintf(conn.engine, sizeof conn.engine, "sqlite");
        list = ListCreate();
    }
    void TearDown() override {
        ListDestroy(&list);
        SqlSetDataFolder("");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    DbConnection conn;
    ListAnchor* list = nullptr;
    char errmsg[kErrMsgSize] = "";
};

TEST_F(DbAdminSqliteTest, TheFirstStartCreatesTheDatabaseFileOnce) {
    int created = -1;
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2014", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 1);
    ASSERT_TRUE(fs::exists(folder / "DKOLMAR2014"));
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2014", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    EXPECT_EQ(created, 0) << "a database that exists is not created again";

    DbConnection db = conn;
    std::snprintf(db.database, sizeof db.database, "DKOLMAR2014");
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(QDbVersion(&db, "F.0.0.0", ""), 1);
    SqlDisconnect(&db);

    // Only SQLite files whose name begins with the prefix exactly are databases of the system.
    ASSERT_EQ(SqlAtachInstallDb(&conn, "dkolmar2015", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    std::ofstream(folder / "DKOLMAR_notes.txt") << "not a database";
    std::ofstream(folder / " DKOLMAR2016") << "not a database";
    ASSERT_EQ(SqlAtachInstallDb(&conn, "DKOLMAR2013", schema::SystemDatabase("01", kCodes), errmsg, &created), 1) << errmsg;
    ListAppendCopy(list, &db, sizeof db);  // the list is cleared first
    ASSERT_EQ(QDbGetBaseNames(&conn, list, errmsg), 1) << errmsg;
    EXPECT_EQ(Names(list), (std::vector<std::string>{"DKOLMAR2013", "DKOLMAR2014"}));
}

TEST_F(DbAdminSqliteTest, NamesThatCouldLeaveTheDataFolderAreRefused) {
    for (const char* name : {"../DKOLMAR2014", "DKOLMAR/2014", "", "DKOLMAR 2014", "DKOLMAR2014.db"}) {
        EXPECT_EQ(SqlAtachInstallDb(&conn, name, schema::SystemDatabase("01", kCodes), errmsg), 0) << name;
        EXPECT_EQ(std::strncmp(errmsg, "Error create new data base : ", 29), 0) << errmsg;
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

// The configured server of a PostgreSQL installation, from the test cluster's connection string.
bool PostgresServer(DbConnection* conn) {
    const char* conninfo = std::getenv("BROVAN_TEST_PG");
    if (conninfo == nullptr || conninfo[0] == '\0') {
        return false;
    }
    SqlClearConnection(conn);
    std::snprintf(conn->engine, sizeof conn->engine, "postgresql");
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        std::string key = word.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (key == "host") {
            std::snprintf(conn->host, sizeof conn->host, "%s", value.c_str());
        } else if (key == "port") {
            conn->port = std::atoi(value.c_str());
        } else if (key == "user") {
            std::snprintf(conn->user, sizeof conn->user, "%s", value.c_str());
        } else if (key == "password") {
            std::snprintf(conn->password, sizeof conn->password, "%s", value.c_str());
        }
    }
    return true;
}

TEST(DbAdminPostgresTest, TheFirstStartCreatesTheDatabaseOnTheServerOnce) {
    DbConnection conn;
    if (!PostgresServer(&conn)) {
        GTEST_SKIP() << "BROVAN_TEST_PG is not set";
    }
    const std::string name = "DKOLMAR" + std::to_string(getpid());
    const std::string other = "dkolmar" + std::to_string(getpid());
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
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), other), names.end()) << "the prefix is case-sensitive";
    ListDestroy(&list);

    DbConnection db = conn;
    std::snprintf(db.connectionName, sizeof db.connectionName, "newdb");
    std::snprintf(db.database, sizeof db.database, "%s", name.c_str());
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(QDbVersion(&db, "F.0.0.0", ""), 1);
    SqlDisconnect(&db);

    EXPECT_EQ(SqlExecImmediate("DROP DATABASE " + QuoteIdentifier(name)), 0) << SqlLastMessage();
    EXPECT_EQ(SqlExecImmediate("DROP DATABASE " + QuoteIdentifier(other)), 0) << SqlLastMessage();
    SqlDisconnect(&conn);
}

}  // namespace
