#include "common/db_backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/db_access.h"
#include "common/db_config.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/testing/pg_server.h"
#include "platform/process/process.h"
#include "platform/process/testing/helper_watch.h"
#include "schema/schema.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/testing/old_order.h"
#include "platform/sql/text_order.h"
#include "schema/testing/database_test.h"

namespace fs = std::filesystem;

namespace {

// Every table of an SQLite file, row by row, as one text.
std::string DumpTables(const std::string& path) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sql::RegisterSqlitePortableSql(db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return "cannot open";
    }
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& table : tables) {
        out += "[" + table + "]\n";
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

class SqliteBackupTest : public schema::testing::DataAccessTest {
protected:
    // The backup of the fixture's SQLite database, as the settings of an installation name it.
    auto SqliteBackup() {
        DbConnection settings{};
        std::snprintf(settings.engine, sizeof settings.engine, "sqlite");
        std::snprintf(settings.database, sizeof settings.database, "%s", sqlitePath.c_str());
        return BackupFor(settings);
    }
};

TEST_P(SqliteBackupTest, RestoreBringsBackEveryTableAsItWasAtBackupTime) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "the PostgreSQL way runs on a database of its own: see PostgresBackupRoundTrip";
    ASSERT_EQ(QDbSaveConfig(&conn, "0", "params", "a", "1", "k1", "before", 0, 2, errmsg), 1) << errmsg;
    auto backup = SqliteBackup();
    ASSERT_NE(backup, nullptr);
    const std::string target = sqlitePath + ".BKP";
    std::string error;
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    EXPECT_FALSE(fs::exists(target + ".part"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ReleaseDatabase();
    const std::string atBackup = DumpTables(sqlitePath);
    ReattachDatabase();

    ASSERT_EQ(QDbSaveConfig(&conn, "0", "params", "a", "1", "k1", "after", 0, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbSaveConfig(&conn, "0", "params", "b", "1", "k2", "new", 0, 2, errmsg), 1) << errmsg;
    ASSERT_EQ(session->ExecuteImmediate("DELETE FROM data_base_version WHERE id <> 0"), 0);
    ASSERT_EQ(session->ExecuteImmediate("UPDATE data_base_version SET opis_verzije = 'changed'"), 0);
    ReleaseDatabase();
    ASSERT_NE(DumpTables(sqlitePath), atBackup);

    // A file that is no backup is refused and the database stays as it is.
    const std::string junk = sqlitePath + ".junk";
    std::ofstream(junk) << "not a database";
    const std::string changed = DumpTables(sqlitePath);
    EXPECT_FALSE(backup->Restore(junk, schema::TableNames(), &error));
    EXPECT_NE(error.find("sqlite restore"), std::string::npos) << error;
    EXPECT_EQ(DumpTables(sqlitePath), changed);

    // What a restore cut short left under the temporary name is no hindrance and goes.
    for (const char* suffix : {".part", ".part-journal"})
        std::ofstream(sqlitePath + suffix) << "left by a killed restore";
    ASSERT_TRUE(backup->Restore(target, schema::TableNames(), &error)) << error;
    EXPECT_EQ(DumpTables(sqlitePath), atBackup);
    // The backup is read as it stands: nothing is left beside it, nor beside the database.
    for (const std::string& left : {target + "-wal", target + "-shm", sqlitePath + ".part", sqlitePath + ".part-journal"})
        EXPECT_FALSE(fs::exists(left)) << left;
    ReattachDatabase();
}

// A database of a few megabytes is copied in steps, and each step is told: the bytes grow up to the
// size of the finished backup, which the total names from the start.
TEST_P(SqliteBackupTest, ProgressGrowsStepByStepToTheWholeBackup) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "the PostgreSQL way tells the dump's size: see PostgresBackupTools";
    ReleaseDatabase();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(sqlitePath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE ballast (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 48) INSERT INTO ballast SELECT randomblob(65536) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ReattachDatabase();

    DbConnection settings{};
    std::snprintf(settings.engine, sizeof settings.engine, "sqlite");
    std::snprintf(settings.database, sizeof settings.database, "%s", sqlitePath.c_str());
    std::vector<std::pair<uint64_t, uint64_t>> told;
    auto backup = BackupFor(settings, [&](uint64_t written, uint64_t total) { told.emplace_back(written, total); });
    ASSERT_NE(backup, nullptr);
    const std::string target = sqlitePath + ".BKP";
    std::string error;
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    const uint64_t size = fs::file_size(target);
    ASSERT_GE(told.size(), 3u);
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, size) << i;
        if (i > 0) {
            EXPECT_GT(told[i].first, told[i - 1].first) << i;
        }
    }
    EXPECT_GT(told.front().first, 0u);
    EXPECT_LT(told.front().first, size);
    EXPECT_EQ(told.back().first, size);
}

// Makes a backup file one of a program of another text order: there brovan_ci compared bytes, the
// codes went into the component index in that order, and no identity of the order was kept.
void AgeBackup(const std::string& path, const std::vector<std::string>& codes) {
    std::vector<std::string> statements = {"DROP TABLE IF EXISTS sql_upkeep"};
    for (const std::string& code : codes)
        statements.push_back("INSERT INTO komponente (sifra_robe) VALUES ('" + code + "')");
    ASSERT_EQ(sql::testing::RunUnderByteOrder(path, statements), "");
}

TEST_P(SqliteBackupTest, ABackupOfAnotherTextOrderIsRestoredWithItsIndexesRebuilt) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "pg_restore builds the indexes anew on the server";
    auto backup = SqliteBackup();
    ASSERT_NE(backup, nullptr);
    const std::string target = sqlitePath + ".BKP";
    std::string error;
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    ReleaseDatabase();
    const std::vector<std::string> codes = {"É1", "ß1", "Ö1", "Č1", "Ž1", "A-1", "A_1", "E1", "Z1", "B1"};
    ASSERT_NO_FATAL_FAILURE(AgeBackup(target, codes));

    ASSERT_TRUE(backup->Restore(target, schema::TableNames(), &error)) << error;
    ReattachDatabase();
    char integrity[256] = "";
    sql::HostVar out[] = {sql::Text(integrity)};
    ASSERT_EQ(session->Execute("PRAGMA integrity_check", {}, out), 0) << session->last().message;
    EXPECT_STREQ(integrity, "ok");
    for (const std::string& code : codes)
        EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1",
                                      {sql::InText(code.c_str(), static_cast<uint32_t>(code.size() + 1))}),
                  1)
            << code;
    ReleaseDatabase();

    // Two codes that are one now: the backup is restored as it was, and the connect names them
    // until the administrator gives one a new code.
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(AgeBackup(target, {"x1", "X1 "}));
    ASSERT_TRUE(backup->Restore(target, schema::TableNames(), &error)) << error;
    sql::ConnectSpec spec;
    spec.database = sqlitePath;
    sql::Outcome outcome;
    EXPECT_EQ(sql::Connect(spec, outcome), nullptr);
    EXPECT_NE(outcome.message.find("komponente.sifra_robe: x1 = X1"), std::string::npos) << outcome.message;
}

INSTANTIATE_TEST_SUITE_P(Engines, SqliteBackupTest, sql::testing::Engines(), sql::testing::EngineName);

// pg_dump and pg_restore replaced by recording scripts.
class PostgresBackupTools : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_pgtools_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "config");
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        oldHome_ = old != nullptr ? old : "";
        ::setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
        store_ = std::make_unique<SettingsStore>("BrovanBackupTest", "Brovan");
        for (const char* tool : {"dump", "restore"}) {
            const fs::path path = dir / tool;
            // "-l" lists the file: the data of the version table unless a marker says there is none.
            std::ofstream(path) << "#!/bin/sh\nif [ \"$1\" = -l ]; then printf '%s\\n' \"$@\" > '" << (dir / tool).string()
                                << ".list'\n[ -f '" << (dir / tool).string()
                                << ".nodata' ] || echo '3344; 0 16386 TABLE DATA public data_base_version kasa'\n"
                                   "exit 0\nfi\nprintf '%s\\n' \"$@\" > '" << (dir / tool).string()
                                << ".args'\necho \"$PGPASSWORD $PGTARGETSESSIONATTRS $PGCONNECT_TIMEOUT\" > '"
                                << (dir / tool).string()
                                << ".env'\nfor a; do last=\"$a\"; done\n"
                                   "if [ -f '"
                                << (dir / tool).string() << ".fail' ]; then echo partial > \"$last\"; "
                                << "echo; echo \"" << tool << " failed: no such database\" >&2; exit 1; fi\n"
                                << "if [ -f '" << (dir / tool).string() << ".slow' ]; then echo part1 > \"$last\"; "
                                << "sleep 0.3; fi\necho data >> \"$last\"\n";
            fs::permissions(path, fs::perms::owner_all);
        }
        store_->SetString(kProgramsSection, "pgDump", (dir / "dump").string());
        store_->SetString(kProgramsSection, "pgRestore", (dir / "restore").string());
        SetLauncherSettings(store_.get());
        std::snprintf(settings.engine, sizeof settings.engine, "postgresql");
        std::snprintf(settings.host, sizeof settings.host, "dbhost");
        settings.port = 5433;
        std::snprintf(settings.user, sizeof settings.user, "kasa");
        std::snprintf(settings.password, sizeof settings.password, "Tajna9");
        std::snprintf(settings.database, sizeof settings.database, "kolmar");
    }
    void TearDown() override {
        SetLauncherSettings(nullptr);
        if (oldHome_.empty())
            ::unsetenv("BROVAN_CONFIG_HOME");
        else
            ::setenv("BROVAN_CONFIG_HOME", oldHome_.c_str(), 1);
        fs::remove_all(dir);
    }
    std::string Read(const char* name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    DbConnection settings{};

private:
    std::unique_ptr<SettingsStore> store_;
    std::string oldHome_;
};

TEST_F(PostgresBackupTools, ToolsGetTheServerInArgumentsAndThePasswordOnlyInTheEnvironment) {
    auto backup = BackupFor(settings);
    ASSERT_NE(backup, nullptr);
    const std::string target = (dir / "x.BKP").string();
    std::string error;
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    EXPECT_EQ(Read("dump.args"), "-h\ndbhost\n-p\n5433\n-U\nkasa\n-w\n--dbname=kolmar\n-Fc\n-f\n" + target + ".part\n");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target + ".part"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(backup->Restore(target, {}, &error)) << error;
    EXPECT_EQ(Read("restore.list"), "-l\n" + target + "\n") << "the listing reads the file only";
    EXPECT_EQ(Read("restore.args"),
              "-h\ndbhost\n-p\n5433\n-U\nkasa\n-w\n--dbname=kolmar\n--clean\n--if-exists\n--single-transaction\n" + target +
                  "\n");
    // A file whose listing holds no data of the version table is never restored.
    fs::remove(dir / "restore.args");
    std::ofstream(dir / "restore.nodata") << 1;
    EXPECT_FALSE(backup->Restore(target, {}, &error));
    EXPECT_EQ(error, "pg_restore: " + target + ": the backup lists no data of data_base_version");
    EXPECT_FALSE(fs::exists(dir / "restore.args"));
    fs::remove(dir / "restore.nodata");
    for (const char* recorded : {"dump.args", "restore.args"})
        EXPECT_EQ(Read(recorded).find("Tajna9"), std::string::npos) << recorded;
    // Of a host list the tools take the primary, as the programs do, within the same bound.
    EXPECT_EQ(Read("dump.env"), "Tajna9 read-write 10\n");
    EXPECT_EQ(Read("restore.env"), "Tajna9 read-write 10\n");

    // While the dump works, what stands in its file so far is told; its size is not known ahead.
    fs::remove(target);
    std::ofstream(dir / "dump.slow") << 1;
    std::vector<std::pair<uint64_t, uint64_t>> told;
    auto watched = BackupFor(settings, [&](uint64_t written, uint64_t total) { told.emplace_back(written, total); });
    ASSERT_TRUE(watched->Backup(target, &error)) << error;
    EXPECT_EQ(Read("x.BKP"), "part1\ndata\n");
    EXPECT_NE(std::find(told.begin(), told.end(), std::pair<uint64_t, uint64_t>{6, 0}), told.end())
        << "part1 and its line end, while the dump sleeps";
    for (const auto& [written, total] : told)
        EXPECT_EQ(total, 0u) << written;
    fs::remove(dir / "dump.slow");

    // A failing dump names the tool and its first error line and leaves nothing under either name.
    fs::remove(target);
    std::ofstream(dir / "dump.fail") << 1;
    EXPECT_FALSE(backup->Backup(target, &error));
    EXPECT_EQ(error, "dump: dump failed: no such database");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target + ".part"));
    std::ofstream(dir / "restore.fail") << 1;
    EXPECT_FALSE(backup->Restore((dir / "x2.BKP").string(), {}, &error));
    EXPECT_EQ(error, "restore: restore failed: no such database");
}

// A host list with a port for each server reaches the tools whole while no session says which
// server the program is on.
TEST_F(PostgresBackupTools, AHostListReachesTheToolsWholeWithItsPorts) {
    std::snprintf(settings.host, sizeof settings.host, "KASA1,KASA2");
    std::snprintf(settings.ports, sizeof settings.ports, "5432,5433");
    auto backup = BackupFor(settings);
    ASSERT_NE(backup, nullptr);
    const std::string target = (dir / "x.BKP").string();
    std::string error;
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    EXPECT_EQ(Read("dump.args"),
              "-h\nKASA1,KASA2\n-p\n5432,5433\n-U\nkasa\n-w\n--dbname=kolmar\n-Fc\n-f\n" + target + ".part\n");
}

// Every table of the connection's PostgreSQL database as "table count:digest" lines; sql_upkeep,
// which the connect after a restore brings up to date, is no data of the backup's.
std::string DigestTables() {
    std::vector<std::string> tables;
    char name[128] = "";
    sql::HostVar nameOut[] = {sql::Out(name)};
    // sql_upkeep is the statement layer's own, written by the connect after a restore.
    if (SqlOpen("tables_cursor", "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                                 "AND table_type = 'BASE TABLE' AND table_name <> 'sql_upkeep' ORDER BY table_name") != 0)
        return std::string("cannot list: ") + SqlErrorText;
    while (SqlFetch("tables_cursor", nameOut) == 0)
        tables.emplace_back(name);
    SqlClose("tables_cursor");
    std::string out;
    for (const std::string& table : tables) {
        char digest[80] = "";
        sql::HostVar digestOut[] = {sql::Out(digest)};
        // Names from the catalog; every row as text, in a fixed order.
        SqlExec("SELECT count(*)::text || ':' || coalesce(md5(string_agg(t::text, '|' ORDER BY t::text)), '') FROM \"" +
                    table + "\" t",
                {}, digestOut);
        out += table + " " + digest + "\n";
    }
    return out;
}

// Empty when pg_dump and pg_restore run, else which one does not and why.
std::string MissingDumpTool() {
    for (const char* tool : {"pg_dump", "pg_restore"}) {
        std::string why;
        if (RunAndWait({tool, "--version"}, {}, nullptr, &why) != 0)
            return std::string(tool) + " is not installed: " + why;
    }
    return std::string();
}

// A whole database of its own on the test server: dumped, changed, restored, compared.
TEST(PostgresBackupRoundTrip, RestoreBringsBackEveryTableAsItWasAtBackupTime) {
    OwnPostgresDatabase own("brovan_bkp");
    if (!own.ok())
        GTEST_SKIP() << own.why();
    if (const std::string missing = MissingDumpTool(); !missing.empty())
        GTEST_SKIP() << missing;
    DbConnection db = own.Connection();
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    std::string error;
    ASSERT_TRUE(schema::CreateDatabase(*SqlCurrentSession(), &error)) << error;
    char errmsg[kErrMsgSize] = "";
    ASSERT_EQ(QDbSaveConfig(&db, "0", "params", "a", "1", "k1", "before", 0, 2, errmsg), 1) << errmsg;
    const std::string atBackup = DigestTables();
    ASSERT_NE(atBackup.find("db_config 1:"), std::string::npos) << atBackup;
    ASSERT_EQ(atBackup.find("data_base_version 0:"), std::string::npos) << atBackup;

    char folder[] = "/tmp/brovan_pgbkp_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string target = std::string(folder) + "/x.BKP";
    auto backup = BackupFor(db);
    ASSERT_NE(backup, nullptr);
    ASSERT_TRUE(backup->Backup(target, &error)) << error;
    EXPECT_FALSE(fs::exists(target + ".part"));

    ASSERT_EQ(QDbSaveConfig(&db, "0", "params", "a", "1", "k1", "after", 0, 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbSaveConfig(&db, "0", "params", "b", "1", "k2", "new", 0, 2, errmsg), 1) << errmsg;
    ASSERT_EQ(SqlExec("UPDATE data_base_version SET opis_verzije = 'changed'"), 0) << SqlErrorText;
    const std::string changed = DigestTables();
    ASSERT_NE(changed, atBackup);

    // Backups that pg_restore takes with exit code 0 but that hold no data of the version table:
    // the real dump with its table of contents damaged (the header intact, the entry count
    // negative), and a dump made without that table's data. Both are refused before the server is
    // touched.
    const std::string damaged = std::string(folder) + "/damaged.BKP";
    const std::string noVersion = std::string(folder) + "/noversion.BKP";
    {
        std::ifstream in(target, std::ios::binary);
        std::ofstream(damaged, std::ios::binary)
            << WithNegativeEntryCount(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::string listing, why;
    ASSERT_EQ(RunAndWait({"pg_restore", "-l", damaged}, {}, &listing, &why), 0) << why << listing;
    ASSERT_NE(listing.find("TOC Entries: -"), std::string::npos) << "the damage pg_restore lets pass:\n" << listing;
    ASSERT_TRUE(DumpPostgresDatabase(db, noVersion, {"--exclude-table-data=data_base_version"}, &why)) << why;
    for (const std::string& refused : {damaged, noVersion}) {
        EXPECT_FALSE(backup->Restore(refused, schema::TableNames(), &error)) << refused;
        EXPECT_EQ(error, "pg_restore: " + refused + ": the backup lists no data of data_base_version");
        EXPECT_EQ(DigestTables(), changed) << refused;
    }

    SqlDisconnect(&db);
    ASSERT_TRUE(backup->Restore(target, schema::TableNames(), &error)) << error;
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(DigestTables(), atBackup);

    // A file that is no dump is refused by the tool, which is named.
    std::ofstream(target) << "not a dump";
    EXPECT_FALSE(backup->Restore(target, schema::TableNames(), &error));
    EXPECT_EQ(error.rfind("pg_restore: ", 0), 0u) << error;
    EXPECT_EQ(DigestTables(), atBackup);
    SqlDisconnect(&db);
    fs::remove_all(folder);
}

// Of a host list the backup takes the server the session is connected to: a standby further on
// in the list cannot restore, and the server test asks about that one server.
TEST(PostgresBackupOnAHostList, TheToolsTakeTheServerTheSessionIsOn) {
    OwnPostgresDatabase own("brovan_list");
    if (!own.ok())
        GTEST_SKIP() << own.why();
    if (const std::string missing = MissingDumpTool(); !missing.empty())
        GTEST_SKIP() << missing;
    DbConnection db = own.Connection();
    const std::string host = db.host;
    const int32_t port = db.port;
    if (host.empty() || port == 0)
        GTEST_SKIP() << "BROVAN_TEST_PG names no host and port";
    std::snprintf(db.host, sizeof db.host, "/no/such/folder,%s", host.c_str());
    std::snprintf(db.ports, sizeof db.ports, "%d,%d", port, port);
    db.port = 0;
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    EXPECT_EQ(SqlServerHost(db), host);
    sql::ConnectSpec spec;
    ASSERT_TRUE(SqlConnectedSpecOf(db, &spec));
    EXPECT_EQ(spec.host, host);
    EXPECT_EQ(spec.port, port);
    EXPECT_EQ(spec.ports, "");
    char folder[] = "/tmp/brovan_pglist_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string error;
    auto backup = BackupFor(db);
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->Backup(std::string(folder) + "/x.BKP", &error)) << error;
    SqlDisconnect(&db);
    EXPECT_EQ(SqlServerHost(db), db.host) << "without a session, the setting";
    fs::remove_all(folder);
}

// The program is killed (its process alone, not its group) while pg_dump or pg_restore works for
// it. A lock of this test holds the helper inside its work until the kill. Within 2 s no helper
// runs; the restore's single transaction rolls back, so the database is as before the restore;
// the backup read and the backup standing under the target stay as they were.
TEST(PostgresBackupKilled, HelpersEndWithTheProgramAndTheDatabaseStays) {
    OwnPostgresDatabase own("brovan_kill");
    if (!own.ok())
        GTEST_SKIP() << own.why();
    if (const std::string missing = MissingDumpTool(); !missing.empty())
        GTEST_SKIP() << missing;
    char folder[] = "/tmp/brovan_pgkill_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const fs::path dir = folder;
    const std::string pidFile = (dir / "helper.pid").string();
    fs::create_directories(dir / "config");
    const char* oldHome = std::getenv("BROVAN_CONFIG_HOME");
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    ::setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
    SettingsStore store("BrovanBackupTest", "Brovan");
    // The real tools, each telling its process id first.
    for (const char* tool : {"pg_dump", "pg_restore"}) {
        std::ofstream((dir / tool).string()) << "#!/bin/sh\necho $$ > '" << pidFile << ".tmp'; mv '" << pidFile
                                             << ".tmp' '" << pidFile << "'\nexec " << tool << " \"$@\"\n";
        fs::permissions(dir / tool, fs::perms::owner_all);
    }
    store.SetString(kProgramsSection, "pgDump", (dir / "pg_dump").string());
    store.SetString(kProgramsSection, "pgRestore", (dir / "pg_restore").string());
    SetLauncherSettings(&store);

    DbConnection db = own.Connection();
    ASSERT_EQ(SqlConnect(&db), 1) << SqlErrorText;
    std::string error;
    ASSERT_TRUE(schema::CreateDatabase(*SqlCurrentSession(), &error)) << error;
    char errmsg[kErrMsgSize] = "";
    auto backup = BackupFor(db);
    ASSERT_NE(backup, nullptr);
    const std::string source = (dir / "x.BKP").string();
    ASSERT_TRUE(backup->Backup(source, &error)) << error;
    const uintmax_t sourceSize = fs::file_size(source);
    ASSERT_EQ(QDbSaveConfig(&db, "0", "params", "a", "1", "k1", "after", 0, 2, errmsg), 1) << errmsg;
    const std::string beforeRestore = DigestTables();
    const std::string earlier = (dir / "earlier.BKP").string();
    std::ofstream(earlier) << "an earlier backup";

    struct Case {
        const char* what;
        const char* lockMode;  // one the helper's first step on the table has to wait for
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"backup", "ACCESS EXCLUSIVE", [&] { return backup->Backup(earlier, &error); }},
        {"restore", "ACCESS SHARE", [&] { return backup->Restore(source, schema::TableNames(), &error); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SqlBeginTransaction(&db, errmsg), 1) << errmsg;
        ASSERT_EQ(SqlExecImmediate(std::string("LOCK TABLE data_base_version IN ") + c.lockMode + " MODE"), 0)
            << SqlErrorText;
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0)
            _exit(c.run() ? 0 : 1);
        // A lock not granted on the table: the helper waits inside its work.
        int32_t waiting = 0;
        sql::HostVar waitingOut[] = {sql::Out(waiting)};
        for (int i = 0; i < 1000 && waiting == 0; ++i) {
            SleepMs(10);
            ASSERT_GE(SqlExec("SELECT CAST(COUNT(*) AS INTEGER) FROM pg_locks WHERE NOT granted AND "
                              "relation = CAST('data_base_version' AS regclass) AND "
                              "database = (SELECT oid FROM pg_database WHERE datname = current_database())",
                              {}, waitingOut),
                      0)
                << SqlErrorText;
        }
        EXPECT_GE(waiting, 1) << c.what;
        pid_t helper = 0;
        std::ifstream(pidFile) >> helper;
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
        ASSERT_GT(helper, 0) << c.what;
        EXPECT_TRUE(EndsWithin(helper, 2000)) << c.what << ": the helper runs on";
        ASSERT_EQ(SqlRollback(&db, errmsg), 1) << errmsg;
        // The server ends the helper's session once it finds its client gone.
        int32_t sessions = 1;
        sql::HostVar sessionsOut[] = {sql::Out(sessions)};
        for (int i = 0; i < 1000 && sessions != 0; ++i) {
            SleepMs(10);
            SqlExec("SELECT CAST(COUNT(*) AS INTEGER) FROM pg_stat_activity WHERE datname = current_database() AND "
                    "application_name IN ('pg_dump', 'pg_restore')",
                    {}, sessionsOut);
        }
        EXPECT_EQ(sessions, 0) << c.what;
        TerminateProcess(helper, true);
        EXPECT_EQ(DigestTables(), beforeRestore) << c.what;
        EXPECT_EQ(fs::file_size(source), sourceSize) << c.what;
        std::ifstream kept(earlier);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier backup") << c.what;
    }
    SqlDisconnect(&db);
    SetLauncherSettings(nullptr);
    if (keptHome.empty())
        ::unsetenv("BROVAN_CONFIG_HOME");
    else
        ::setenv("BROVAN_CONFIG_HOME", keptHome.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace

