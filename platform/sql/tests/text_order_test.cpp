#include "platform/sql/text_order.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sql/engines.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/testing/old_order.h"
#include "platform/sql/text.h"
#include "platform/sql/upkeep.h"

namespace sql {
namespace {

namespace fs = std::filesystem;

// The codes whose place the order changed: accented and special letters that byte order puts
// after every ASCII letter, and punctuation that ICU weighs otherwise.
const std::vector<std::string> kMovedCodes = {"É1", "ß1", "Ö1", "Č1", "Ž1", "A-1", "A_1", "E1", "F1",
                                              "SS1", "ST1", "O1", "P1", "C1", "Ć1", "D1", "Z1", "B2"};

// The database as a program of another text order left it. The keys are a unique index, a
// two-column unique constraint and a text primary key.
void MakeOldOrderDatabase(const std::string& path, const std::vector<std::string>& codes) {
    const auto text = [](const char* name) { return ColumnDefinition(Engine::Sqlite, name, Kind::Text, 21); };
    std::vector<std::string> statements = {
        "PRAGMA journal_mode=WAL",
        "CREATE TABLE komponente (id " + IdentityColumnType(Engine::Sqlite) + ", " + text("sifra_robe") +
            " NOT NULL, " + text("naziv") + ")",
        "CREATE UNIQUE INDEX komponente_sifra ON komponente (sifra_robe)",
        "CREATE TABLE grupe (" + text("sifra_blagajne") + ", " + text("sif_grupe") +
            ", UNIQUE (sifra_blagajne, sif_grupe))",
        "CREATE TABLE jedinice (" + text("sifra") + " PRIMARY KEY)"};
    for (const std::string& code : codes) {
        statements.push_back("INSERT INTO komponente (sifra_robe, naziv) VALUES ('" + code + "', 'x')");
        statements.push_back("INSERT INTO grupe (sifra_blagajne, sif_grupe) VALUES ('1', '" + code + "')");
        statements.push_back("INSERT INTO jedinice (sifra) VALUES ('" + code + "')");
    }
    ASSERT_EQ(testing::RunUnderByteOrder(path, statements), "");
}

class SqliteTextOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("brovan-order-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path = (folder_ / "old.db").string();
        spec.database = path;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Text(Session& s, const std::string& sql, const std::string& key = {}) {
        char value[256] = "";
        char k[64];
        CopyText(k, sizeof k, key, sizeof k);
        HostVar in[] = {In(k)};
        HostVar out[] = {sql::Text(value)};
        const int32_t code = key.empty() ? s.Execute(sql, {}, out) : s.Execute(sql, in, out);
        EXPECT_EQ(code, kSqlOk) << sql << ": " << s.last().message;
        return value;
    }

    int32_t Count(Session& s, const std::string& sql, const std::string& key) {
        return std::atoi(Text(s, sql, key).c_str());
    }

    std::unique_ptr<Session> Open(Outcome* outcome = nullptr) {
        Outcome local;
        std::unique_ptr<Session> s = Connect(spec, outcome ? *outcome : local);
        return s;
    }

    fs::path folder_;
    std::string path;
    ConnectSpec spec;
};

TEST_F(SqliteTextOrderTest, AnIndexOfAnotherOrderIsRebuiltAtConnect) {
    ASSERT_NO_FATAL_FAILURE(MakeOldOrderDatabase(path, kMovedCodes));
    // Opened as it stands, the indexes are unsound under the running order.
    {
        Outcome raw_outcome;
        std::unique_ptr<Session> raw = ConnectEngine(spec, raw_outcome);
        ASSERT_TRUE(raw) << raw_outcome.message;
        EXPECT_NE(Text(*raw, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1", "É1"), 0);
    }
    std::vector<std::pair<uint64_t, uint64_t>> told;
    spec.textOrderProgress = [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); };
    Outcome outcome;
    std::unique_ptr<Session> s = Open(&outcome);
    ASSERT_TRUE(s) << outcome.message;
    EXPECT_EQ(Text(*s, "PRAGMA integrity_check"), "ok");
    for (const std::string& code : kMovedCodes) {
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1", code), 1) << code;
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM grupe WHERE sifra_blagajne = '1' AND sif_grupe = @p1", code), 1)
            << code;
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM jedinice WHERE sifra = @p1", code), 1) << code;
    }
    // A code equal to one held under the running order is a duplicate in each key.
    for (const char* insert : {"INSERT INTO komponente (sifra_robe) VALUES (@p1)",
                               "INSERT INTO grupe (sifra_blagajne, sif_grupe) VALUES ('1', @p1)",
                               "INSERT INTO jedinice (sifra) VALUES (@p1)"}) {
        for (const char* equal : {"é1", "Ss1", "ö1", "a_1"}) {
            HostVar in[] = {InText(equal, static_cast<uint32_t>(std::strlen(equal) + 1))};
            EXPECT_TRUE(IsUniqueViolation(s->Execute(insert, in))) << insert << " " << equal << ": "
                                                                   << s->last().message;
        }
    }
    std::vector<std::string> expected = kMovedCodes;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CollateCompare(a, b) < 0; });
    std::vector<std::string> listed;
    ASSERT_EQ(s->Open("c", "SELECT sifra_robe FROM komponente ORDER BY sifra_robe"), kSqlOk);
    char code[64];
    HostVar out[] = {sql::Text(code)};
    while (s->Fetch("c", out) == kSqlOk) {
        listed.emplace_back(code);
    }
    s->Close("c");
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Text(*s, "SELECT version FROM sql_upkeep WHERE name = 'text_order'"), TextOrderIdentity());
    // One progress over the search for equal codes and the rebuild, index by index, weighted by the
    // rows of each index's table (a row searched weighs two): three unique indexes of the codes'
    // rows, searched and rebuilt.
    const uint64_t rows = kMovedCodes.size();
    const std::vector<std::pair<uint64_t, uint64_t>> progressTold = {
        {0, 9 * rows}, {2 * rows, 9 * rows}, {4 * rows, 9 * rows}, {6 * rows, 9 * rows},
        {7 * rows, 9 * rows}, {8 * rows, 9 * rows}, {9 * rows, 9 * rows}};
    EXPECT_EQ(told, progressTold);
}

TEST_F(SqliteTextOrderTest, CodesThatBecameEqualRefuseTheConnectAndLeaveTheFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(MakeOldOrderDatabase(path, {"A1", "B1", "a1", "É1", "X2"}));
    const std::string before = testing::FileBytes(path);
    Outcome outcome;
    EXPECT_FALSE(Open(&outcome));
    EXPECT_EQ(outcome.messageNumber, kMsgTextOrderCollision);
    EXPECT_EQ(outcome.sqlcode, SqlcodeOf(kMsgTextOrderCollision));
    for (const char* named : {"komponente.sifra_robe: A1 = a1", "grupe.sif_grupe, sifra_blagajne 1: A1 = a1", "jedinice.sifra: A1 = a1"}) {
        EXPECT_NE(outcome.message.find(named), std::string::npos) << outcome.message;
    }
    EXPECT_EQ(testing::FileBytes(path), before);
    EXPECT_FALSE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0);

    // The way forward: the groups with their rows, and one row of each group given a new code.
    std::vector<Collision> found;
    ASSERT_TRUE(FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(testing::FileBytes(path), before);
    std::vector<CodeRename> renames;
    for (const Collision& c : found) {
        ASSERT_EQ(c.rows.size(), 2u);
        EXPECT_EQ(c.rows[0].code, "A1");
        EXPECT_EQ(c.rows[1].code, "a1");
        renames.push_back({c.table, c.column, c.rows[1].rowId, "a1-2", c.rows[1].code, c.key, 0, 0, {}});
    }
    // A new code that the running order takes for one held already changes nothing.
    std::vector<CodeRename> taken = renames;
    taken.back().newCode = "b1";
    EXPECT_FALSE(RenameCodes(spec, taken, {}, outcome));
    EXPECT_NE(outcome.message.find("b1"), std::string::npos) << outcome.message;
    EXPECT_EQ(testing::FileBytes(path), before);

    ASSERT_TRUE(RenameCodes(spec, renames, {}, outcome)) << outcome.message;
    std::unique_ptr<Session> s = Open(&outcome);
    ASSERT_TRUE(s) << outcome.message;
    EXPECT_EQ(Text(*s, "PRAGMA integrity_check"), "ok");
    for (const char* code : {"A1", "a1-2", "B1", "É1", "X2"}) {
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1", code), 1) << code;
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM jedinice WHERE sifra = @p1", code), 1) << code;
    }
    EXPECT_EQ(Text(*s, "SELECT naziv FROM komponente WHERE sifra_robe = 'a1-2'"), "x") << "the row kept its data";
}

TEST_F(SqliteTextOrderTest, AnUnchangedDatabaseIsNotRebuiltAgain) {
    ASSERT_NO_FATAL_FAILURE(MakeOldOrderDatabase(path, kMovedCodes));
    int rebuilds = 0;
    spec.textOrderProgress = [&](uint64_t done, uint64_t) { rebuilds += done == 0 ? 1 : 0; };
    ASSERT_TRUE(Open());
    EXPECT_EQ(rebuilds, 1);
    const std::string rebuilt = testing::FileBytes(path);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<Session> s = Open();
        ASSERT_TRUE(s);
        EXPECT_EQ(Text(*s, "SELECT COUNT(*) FROM komponente WHERE sifra_robe = 'ß1'"), "1");
    }
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(testing::FileBytes(path), rebuilt) << "a connect of an unchanged database writes nothing";

    // Another identity stored is another order: rebuilt once more.
    {
        std::unique_ptr<Session> s = Open();
        ASSERT_EQ(s->Execute("UPDATE sql_upkeep SET version = 'rule 0' WHERE name = 'text_order'"), kSqlOk);
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(rebuilds, 2);
}

// One big table: its search for equal codes moves the progress while it runs, not only at its
// start and end, and never back.
TEST_F(SqliteTextOrderTest, TheSearchOfOneBigTableMovesTheProgressWithinIt) {
    constexpr uint64_t kRows = 60000;
    ASSERT_EQ(testing::RunUnderByteOrder(
                  path, {"CREATE TABLE komponente (id " + IdentityColumnType(Engine::Sqlite) + ", " +
                             ColumnDefinition(Engine::Sqlite, "sifra_robe", Kind::Text, 21) + " NOT NULL)",
                         "CREATE UNIQUE INDEX komponente_sifra ON komponente (sifra_robe)",
                         "INSERT INTO komponente (sifra_robe) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(kRows) + ") SELECT 'Č' || i FROM n"}),
              "");
    std::vector<uint64_t> told;
    spec.textOrderProgress = [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 3 * kRows);
        told.push_back(done);
    };
    ASSERT_TRUE(Open());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), 0u);
    EXPECT_EQ(told.back(), 3 * kRows);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // The search weighs two thirds: rows read and compared move it before its end.
    const auto within =
        std::count_if(told.begin(), told.end(), [&](uint64_t d) { return d > 0 && d < 2 * kRows; });
    EXPECT_GE(within, 10) << told.size() << " reports";
}

TEST_F(SqliteTextOrderTest, ANewDatabaseGetsTheIdentityWithoutARebuild) {
    spec.create = true;
    int rebuilds = 0;
    spec.textOrderProgress = [&](uint64_t, uint64_t) { ++rebuilds; };
    std::unique_ptr<Session> s = Open();
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(*s, "SELECT version FROM sql_upkeep WHERE name = 'text_order'"), TextOrderIdentity());
    EXPECT_EQ(rebuilds, 0);
}

TEST(UpkeepTableTest, ItsKeyComparesBytesOnBothEngines) {
    EXPECT_EQ(UpkeepTableSql(Engine::Sqlite),
              "CREATE TABLE IF NOT EXISTS sql_upkeep (name TEXT PRIMARY KEY, version TEXT NOT NULL)");
    EXPECT_EQ(UpkeepTableSql(Engine::Postgres),
              "CREATE TABLE IF NOT EXISTS sql_upkeep (name text COLLATE \"C\" PRIMARY KEY, version text NOT NULL)");
}

// PostgreSQL: the server's order is its ICU; a rebuild shows as a new file of the index.
class PgTextOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* conninfo = std::getenv("BROVAN_TEST_PG");
        if (conninfo == nullptr || conninfo[0] == '\0') {
            GTEST_SKIP() << "PostgreSQL half skipped: BROVAN_TEST_PG is not set";
        }
        schema_ = "t_order_" + std::to_string(getpid());
        admin_.engine = Engine::Postgres;
        admin_.conninfo = conninfo;
        Outcome outcome;
        std::unique_ptr<Session> s = Connect(admin_, outcome);
        ASSERT_TRUE(s) << outcome.message;
        ASSERT_EQ(s->ExecuteImmediate("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_ +
                                      "; SET search_path TO " + schema_),
                  kSqlOk);
        ASSERT_EQ(s->PrepareDatabase(), kSqlOk) << s->last().message;
        const std::string text = ColumnType(Engine::Postgres, Kind::Text, 21);
        ASSERT_EQ(s->ExecuteImmediate("CREATE TABLE komponente (id integer, sifra_robe " + text +
                                      " NOT NULL, naziv " + text +
                                      "); CREATE UNIQUE INDEX komponente_sifra ON komponente (sifra_robe); "
                                      "CREATE INDEX komponente_naziv ON komponente (naziv, id); "
                                      "CREATE INDEX komponente_id ON komponente (id); "
                                      "INSERT INTO komponente VALUES (1, 'É1', 'a'), (2, 'ß1', 'b'), (3, 'A-1', 'c'); "
                                      // A database of an older program: no order recorded.
                                      "DELETE FROM sql_upkeep WHERE name = 'text_order'"),
                  kSqlOk)
            << s->last().message;
        spec = admin_;
        spec.conninfo += std::string(" options='-c search_path=") + schema_ + "'";
        spec.schema = schema_;
    }
    void TearDown() override {
        if (!schema_.empty()) {
            Outcome outcome;
            if (std::unique_ptr<Session> s = Connect(admin_, outcome)) {
                s->ExecuteImmediate("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; DROP SCHEMA IF EXISTS " +
                                    NewSchema() + " CASCADE");
            }
        }
    }

    std::string Value(Session& s, const std::string& sql) {
        char value[256] = "";
        HostVar out[] = {Text(value)};
        EXPECT_EQ(s.Execute(sql, {}, out), kSqlOk) << sql << ": " << s.last().message;
        return value;
    }

    // "refreshed" when the collation's recorded version is the server's ICU's, else the recorded one.
    std::string CollationVersion(Session& s) {
        return Value(s, "SELECT CASE WHEN collversion IS NOT DISTINCT FROM pg_collation_actual_version(oid) "
                        "THEN 'refreshed' ELSE collversion END FROM pg_collation WHERE collname = 'brovan_ci' AND "
                        "collnamespace = '" + schema_ + "'::regnamespace");
    }

    // The files of the collated indexes and of the one without texts.
    std::string IndexFiles(Session& s) {
        return Value(s, "SELECT string_agg(relname || '=' || relfilenode, ' ' ORDER BY relname) FROM pg_class "
                        "WHERE relname IN ('komponente_sifra', 'komponente_naziv', 'komponente_id') "
                        "AND relnamespace = '" + schema_ + "'::regnamespace");
    }

    // ANewDatabaseIsNotRebuiltAtItsFirstConnect's own.
    std::string NewSchema() const { return schema_ + "_new"; }

    ConnectSpec admin_;
    ConnectSpec spec;
    std::string schema_;
};

TEST_F(PgTextOrderTest, IndexesAreRebuiltWhenTheIdentityOrTheCollationVersionDiffers) {
    Outcome outcome;
    std::string files;
    {
        std::unique_ptr<Session> raw = ConnectEngine(spec, outcome);
        ASSERT_TRUE(raw) << outcome.message;
        files = IndexFiles(*raw);
    }
    const auto connect = [&] {
        std::unique_ptr<Session> s = Connect(spec, outcome);
        EXPECT_TRUE(s) << outcome.message;
        return s;
    };
    const auto fileOf = [](const std::string& all, const std::string& index) {
        const size_t at = all.find(index + "=");
        return all.substr(at, all.find(' ', at) - at);
    };
    // No identity stored: the indexes that use the collation are rebuilt, the other is not.
    std::unique_ptr<Session> s = connect();
    std::string now;
    // The next connect rebuilds the collated indexes and refreshes the collation's version.
    const auto reconnectRebuiltAndRefreshed = [&] {
        s.reset();
        s = connect();
        ASSERT_TRUE(s);
        now = IndexFiles(*s);
        EXPECT_NE(fileOf(now, "komponente_sifra"), fileOf(files, "komponente_sifra"));
        EXPECT_EQ(CollationVersion(*s), "refreshed");
    };
    ASSERT_TRUE(s);
    now = IndexFiles(*s);
    EXPECT_NE(fileOf(now, "komponente_sifra"), fileOf(files, "komponente_sifra"));
    EXPECT_NE(fileOf(now, "komponente_naziv"), fileOf(files, "komponente_naziv"));
    EXPECT_EQ(fileOf(now, "komponente_id"), fileOf(files, "komponente_id"));
    EXPECT_NE(Value(*s, "SELECT version FROM sql_upkeep WHERE name = 'text_order'").find("rule "), std::string::npos);
    s.reset();

    // Unchanged: not rebuilt, the connect's mark left for the next. Without the mark (another
    // caller's connect replaced it) the connect looks in full, rebuilds nothing and records this
    // server's check of the collation's version.
    files = now;
    s = connect();
    ASSERT_TRUE(s);
    EXPECT_EQ(IndexFiles(*s), files);
    EXPECT_EQ(Value(*s, "SELECT CAST(count(*) AS text) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                        "WHERE proname = 'sql_upkeep_mark' AND nspname = current_schema()"), "1");
    ASSERT_EQ(s->ExecuteImmediate(testing::kForgetUpkeepMark), kSqlOk);
    s.reset();
    s = connect();
    ASSERT_TRUE(s);
    EXPECT_EQ(IndexFiles(*s), files);
    EXPECT_EQ(Value(*s, "SELECT CAST(COUNT(*) AS text) FROM sql_upkeep WHERE name = 'collation_checked'"), "1");
    s.reset();

    // A database left by a server with another ICU: its collation's recorded version, the order
    // stored, the check recorded and the mark all of that server (which started at another time).
    // This server's ICU is asked again: rebuilt and refreshed.
    ASSERT_TRUE(s = connect());
    ASSERT_EQ(s->ExecuteImmediate(std::string(testing::kForgetUpkeepMark) + "UPDATE pg_collation SET collversion = '0.0' WHERE collname = 'brovan_ci' AND "
                                  "collnamespace = '" + schema_ + "'::regnamespace; "
                                  "UPDATE sql_upkeep SET version = 'rule " + std::to_string(kCollationRuleVersion) +
                                  "; server collation 0.0' WHERE name = 'text_order'; "
                                  "UPDATE sql_upkeep SET version = '1 0.0' WHERE name = 'collation_checked'"),
              kSqlOk)
        << s->last().message;
    ASSERT_NO_FATAL_FAILURE(reconnectRebuiltAndRefreshed());
    files = now;
    s.reset();
    s = connect();
    ASSERT_TRUE(s);

    // The collation's recorded version differs from the server's ICU (a catalog of another server's
    // making: pg_upgrade).
    ASSERT_EQ(s->ExecuteImmediate(std::string(testing::kForgetUpkeepMark) + "UPDATE pg_collation SET collversion = '0' WHERE collname = 'brovan_ci' AND "
                                  "collnamespace = '" + schema_ + "'::regnamespace"),
              kSqlOk)
        << s->last().message;
    ASSERT_NO_FATAL_FAILURE(reconnectRebuiltAndRefreshed());

    // The identity names another ICU of the server (a database restored from another server, or a
    // collation's version refreshed without its indexes): rebuilt.
    files = now;
    ASSERT_EQ(s->ExecuteImmediate(std::string(testing::kForgetUpkeepMark) + "UPDATE sql_upkeep SET version = 'rule " +
                                  std::to_string(kCollationRuleVersion) + "; server collation 0.0' WHERE name = 'text_order'"),
              kSqlOk);
    s.reset();
    s = connect();
    ASSERT_TRUE(s);
    now = IndexFiles(*s);
    EXPECT_NE(fileOf(now, "komponente_sifra"), fileOf(files, "komponente_sifra"));

    // The identity row removed: rebuilt again, and the codes are found by their keys.
    files = now;
    ASSERT_EQ(s->ExecuteImmediate(std::string(testing::kForgetUpkeepMark) + "DELETE FROM sql_upkeep WHERE name = 'text_order'"),
              kSqlOk);
    s.reset();
    s = connect();
    ASSERT_TRUE(s);
    EXPECT_NE(fileOf(IndexFiles(*s), "komponente_sifra"), fileOf(files, "komponente_sifra"));
    EXPECT_EQ(Value(*s, "SELECT CAST(COUNT(*) AS text) FROM komponente WHERE sifra_robe IN ('é1', 'a-1')"), "2");
}

// The stored order speaks for the collation it was recorded with. A row of the same order recorded
// by the previous build (without the collation's id) is taken as it reads: nothing is rebuilt. A row
// of another order tied to this collation is rebuilt; tied to another collation (one a restore has
// replaced, every index with it) it speaks for nothing here, and nothing is rebuilt.
TEST_F(PgTextOrderTest, TheStoredOrderSpeaksOnlyForTheCollationItWasRecordedWith) {
    Outcome outcome;
    std::unique_ptr<Session> s = Connect(spec, outcome);
    ASSERT_TRUE(s) << outcome.message;
    const std::string stored = Value(*s, "SELECT version FROM sql_upkeep WHERE name = 'text_order'");
    const size_t tie = stored.rfind("; collation ");
    ASSERT_NE(tie, std::string::npos) << stored;
    const std::string otherOrder = "rule " + std::to_string(kCollationRuleVersion) + "; server collation 0.0";
    struct Case {
        std::string row;
        bool rebuilt;
    };
    const Case cases[] = {
        {stored.substr(0, tie), false},
        {otherOrder + stored.substr(tie), true},
        {otherOrder + "; collation 1", false},
    };
    for (const Case& c : cases) {
        const std::string files = IndexFiles(*s);
        char row[256];
        CopyText(row, sizeof row, c.row, sizeof row);
        HostVar in[] = {In(row)};
        ASSERT_EQ(s->ExecuteImmediate(testing::kForgetUpkeepMark), kSqlOk) << s->last().message;
        ASSERT_EQ(s->Execute("UPDATE sql_upkeep SET version = @p1 WHERE name = 'text_order'", in), kSqlOk);
        s.reset();
        s = Connect(spec, outcome);
        ASSERT_TRUE(s) << outcome.message;
        EXPECT_EQ(IndexFiles(*s) != files, c.rebuilt) << c.row;
    }
}

// A database of a program before the upkeep table: six starts at once make the table, renew the
// functions and rebuild the indexes one after another; one of them rebuilds, and every one connects.
TEST_F(PgTextOrderTest, ConnectsAtOnceToADatabaseOfAnOlderProgramRebuildItOnce) {
    Outcome outcome;
    {
        std::unique_ptr<Session> raw = ConnectEngine(spec, outcome);
        ASSERT_TRUE(raw) << outcome.message;
        ASSERT_EQ(raw->ExecuteImmediate("DROP TABLE sql_upkeep"), kSqlOk);
    }
    std::vector<std::thread> starts;
    std::vector<std::string> failures(6);
    std::atomic<int> rebuilding{0};
    for (size_t i = 0; i < failures.size(); ++i) {
        starts.emplace_back([&, i] {
            ConnectSpec mine = spec;
            bool reported = false;
            mine.textOrderProgress = [&](uint64_t, uint64_t) { reported = true; };
            Outcome why;
            failures[i] = Connect(mine, why) ? "" : why.message;
            rebuilding += reported ? 1 : 0;
        });
    }
    for (std::thread& t : starts) {
        t.join();
    }
    for (const std::string& f : failures) {
        EXPECT_EQ(f, "");
    }
    EXPECT_EQ(rebuilding.load(), 1);
    std::unique_ptr<Session> s = Connect(spec, outcome);
    ASSERT_TRUE(s) << outcome.message;
    EXPECT_EQ(Value(*s, "SELECT CAST(COUNT(*) AS text) FROM sql_upkeep WHERE name IN ('functions', 'text_order')"),
              "2");
}

// A database as its creation makes it (the functions and the collation, then its tables and
// indexes, in one transaction): its first connect finds its order recorded and rebuilds nothing.
TEST_F(PgTextOrderTest, ANewDatabaseIsNotRebuiltAtItsFirstConnect) {
    Outcome outcome;
    std::string files;
    {
        std::unique_ptr<Session> s = Connect(admin_, outcome);
        ASSERT_TRUE(s) << outcome.message;
        ASSERT_EQ(s->ExecuteImmediate("CREATE SCHEMA " + NewSchema() + "; SET search_path TO " + NewSchema()), kSqlOk);
        ASSERT_EQ(s->Begin(), kSqlOk);
        ASSERT_EQ(s->PrepareDatabase(), kSqlOk) << s->last().message;
        ASSERT_EQ(s->ExecuteImmediate("CREATE TABLE sifre (id integer, sifra " + ColumnType(Engine::Postgres, Kind::Text, 21) +
                                      " NOT NULL); CREATE UNIQUE INDEX sifre_sifra ON sifre (sifra); "
                                      "INSERT INTO sifre VALUES (1, 'É1'), (2, 'A-1')"),
                  kSqlOk)
            << s->last().message;
        ASSERT_EQ(s->Commit(), kSqlOk);
        files = Value(*s, "SELECT CAST(relfilenode AS text) FROM pg_class WHERE oid = 'sifre_sifra'::regclass");
    }
    ConnectSpec fresh = admin_;
    fresh.conninfo += std::string(" options='-c search_path=") + NewSchema() + "'";
    fresh.schema = NewSchema();
    int reports = 0;
    fresh.textOrderProgress = [&](uint64_t, uint64_t) { ++reports; };
    std::unique_ptr<Session> s = Connect(fresh, outcome);
    ASSERT_TRUE(s) << outcome.message;
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(Value(*s, "SELECT CAST(relfilenode AS text) FROM pg_class WHERE oid = 'sifre_sifra'::regclass"), files);
    EXPECT_EQ(Value(*s, "SELECT version FROM sql_upkeep WHERE name = 'text_order'"),
              Value(*s, "SELECT 'rule " + std::to_string(kCollationRuleVersion) +
                            "; server collation ' || pg_collation_actual_version('brovan_ci'::regcollation) || "
                            "'; collation ' || CAST(CAST('brovan_ci'::regcollation AS oid) AS text)"));

    // A schema whose indexes use the collation already is no new database: nothing is recorded.
    ASSERT_EQ(s->Execute("DELETE FROM sql_upkeep WHERE name = 'text_order'"), kSqlOk);
    ASSERT_EQ(s->PrepareDatabase(), kSqlOk) << s->last().message;
    EXPECT_EQ(Value(*s, "SELECT CAST(COUNT(*) AS text) FROM sql_upkeep WHERE name = 'text_order'"), "0");
}

// An index built in byte order and then declared one of the collation (as a server's ICU update
// leaves it): two codes in it are one code now.
TEST_F(PgTextOrderTest, CodesThatBecameEqualRefuseTheConnectUntilOneIsRenamed) {
    Outcome outcome;
    {
        std::unique_ptr<Session> raw = ConnectEngine(spec, outcome);
        ASSERT_TRUE(raw) << outcome.message;
        ASSERT_EQ(raw->ExecuteImmediate(
                      "CREATE TABLE sifre (id integer, sifra character(20) COLLATE \"C\" NOT NULL); "
                      "CREATE UNIQUE INDEX sifre_sifra ON sifre (sifra); "
                      "INSERT INTO sifre VALUES (1, 'A1'), (2, 'B1'), (3, 'a1'); "
                      "UPDATE pg_attribute SET attcollation = 'brovan_ci'::regcollation "
                      "WHERE attrelid = 'sifre'::regclass AND attname = 'sifra'; "
                      "UPDATE pg_index SET indcollation = CAST(CAST(CAST('brovan_ci'::regcollation AS oid) AS text) "
                      "AS oidvector) WHERE indexrelid = 'sifre_sifra'::regclass"),
                  kSqlOk)
            << raw->last().message;
    }
    EXPECT_FALSE(Connect(spec, outcome));
    EXPECT_EQ(outcome.messageNumber, kMsgTextOrderCollision);
    EXPECT_NE(outcome.message.find("sifre.sifra: A1 = a1"), std::string::npos) << outcome.message;

    std::vector<Collision> found;
    ASSERT_TRUE(FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].rows.size(), 2u);
    ASSERT_TRUE(RenameCodes(spec, {{"sifre", "sifra", found[0].rows[1].rowId, "a1-2", "a1", {}, 0, 0, {}}}, {}, outcome))
        << outcome.message;
    std::unique_ptr<Session> s = Connect(spec, outcome);
    ASSERT_TRUE(s) << outcome.message;
    EXPECT_EQ(Value(*s, "SELECT string_agg(CAST(id AS text) || '=' || rtrim(sifra), ' ' ORDER BY id) FROM sifre"),
              "1=A1 2=B1 3=a1-2");
    EXPECT_TRUE(IsUniqueViolation(s->Execute("INSERT INTO sifre VALUES (4, 'b1')")));
}

}  // namespace
}  // namespace sql
