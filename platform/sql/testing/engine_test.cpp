/*
 * Gives each test instance a database of its own and removes it afterwards. SetUp makes the schema
 * or file, prepares it and hands over the session; SpecOf and OpenAnother then aim further
 * sessions at the same place, so they need a SetUp that went through. TearDown drops the schema
 * through the fixture's own session, or deletes the folder. The free functions serve tests that
 * end a PostgreSQL backend or check progress reports.
 */
#include "platform/sql/testing/engine_test.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/sql/text_order.h"

namespace sql::testing {
namespace {

// The process id keeps apart test programs that run at once, the counter the fixtures within one
// program, and the random part a leftover of an earlier run that had the same process id.
std::string UniqueSuffix() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
}

const char* PgConninfo() {
    const char* v = std::getenv("BROVAN_TEST_PG");
    return v != nullptr && v[0] != '\0' ? v : nullptr;
}

}  // namespace

::testing::AssertionResult RunsOnceToTheWhole(const std::vector<std::pair<uint64_t, uint64_t>>& told) {
    if (told.empty()) {
        return ::testing::AssertionFailure() << "no report";
    }
    // The first report sets the total that the later ones are held to; a total of 0 is refused,
    // since its first report would already be its end.
    const uint64_t whole = told.front().second;
    if (told.front().first != 0 || whole == 0) {
        return ::testing::AssertionFailure() << "the first report is " << told.front().first << " of " << whole;
    }
    for (size_t i = 0; i < told.size(); ++i) {
        const auto [done, total] = told[i];
        // The last comparison works both ways: the whole reached early fails, and so does a last
        // report short of it. With a whole of 800, the reports 0, 400, 400, 800 pass, as a repeat
        // is no step back, while 0, 800, 800 fails at report 1.
        if (total != whole || (i > 0 && done < told[i - 1].first) || (done >= whole) != (i + 1 == told.size())) {
            return ::testing::AssertionFailure() << "report " << i << " of " << told.size() << " is " << done
                                                 << " of " << total << " after " << (i > 0 ? told[i - 1].first : 0)
                                                 << " of " << whole;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::internal::ParamGenerator<Engine> Engines() {
    return ::testing::Values(Engine::Sqlite, Engine::Postgres);
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Postgres ? "PostgreSQL" : "SQLite";
}

void EngineTest::SetUp() {
    Outcome outcome;
    ConnectSpec spec;
    if (GetParam() == Engine::Postgres) {
        if (PgConninfo() == nullptr) {
            // The skip returns from this function alone: session stays null, which a derived SetUp
            // has to test before it uses it, and TearDown still runs.
            GTEST_SKIP() << "PostgreSQL half skipped: BROVAN_TEST_PG is not set "
                            "(scripts/test starts a throwaway server and sets it)";
        }
        spec.engine = Engine::Postgres;
        spec.conninfo = PgConninfo();
        std::unique_ptr<Session> s = Connect(spec, outcome);
        ASSERT_NE(s, nullptr) << outcome.message;
        // The suffix begins with a digit, which an unquoted PostgreSQL name may not; the prefix
        // makes it a valid one.
        pgSchema = "t_" + UniqueSuffix();
        ASSERT_EQ(s->ExecuteImmediate("CREATE SCHEMA " + pgSchema + "; SET search_path TO " + pgSchema +
                                      ", pg_catalog"),
                  0)
            << s->last().message;
        ASSERT_EQ(s->PrepareDatabase(), 0) << s->last().message;
        // The schema's text order is recorded as a connect records it in a new database, so that
        // the tables a test makes later are no older database to the sessions it opens beside.
        const Outcome recorded = CheckTextOrder(*s, {});
        ASSERT_EQ(recorded.sqlcode, kSqlOk) << recorded.message;
        // Handed over last, so a non-null session means that the schema is made, prepared and its
        // text order recorded.
        session = std::move(s);
        return;
    }
    folder_ = (std::filesystem::temp_directory_path() / ("brovan-sql-" + UniqueSuffix())).string();
    std::filesystem::create_directories(folder_);
    sqlitePath = folder_ + "/test.db";
    spec.database = sqlitePath;
    // Set for this first connect; SpecOf leaves the flag as its caller gave it.
    spec.create = true;
    std::unique_ptr<Session> s = Connect(spec, outcome);
    ASSERT_NE(s, nullptr) << outcome.message;
    ASSERT_EQ(s->PrepareDatabase(), 0);
    session = std::move(s);
}

ConnectSpec EngineTest::SpecOf(ConnectSpec spec) const {
    if (GetParam() == Engine::Postgres) {
        spec.engine = Engine::Postgres;
        spec.conninfo = PgConninfo();
        // The first session had to set its search path by statement, as its schema did not exist
        // when it connected; a later one names the schema in its spec.
        spec.schema = pgSchema;
    } else {
        spec.database = sqlitePath;
    }
    return spec;
}

std::shared_ptr<Session> EngineTest::OpenAnother(ConnectSpec spec) {
    Outcome outcome;
    std::shared_ptr<Session> s = Connect(SpecOf(std::move(spec)), outcome);
    // An expectation does not end the test: the caller gets the null pointer and must check it.
    EXPECT_NE(s, nullptr) << outcome.message;
    return s;
}

void EngineTest::TearDown() {
    if (session && GetParam() == Engine::Postgres) {
        // A test that stopped midway may leave transactions open. Within one the DROP would not
        // last, and PostgreSQL refuses it in a transaction that has already failed.
        while (session->transactionDepth() > 0) {
            session->Rollback();
        }
        session->ExecuteImmediate("DROP SCHEMA " + pgSchema + " CASCADE");
    }
    session.reset();
    if (!folder_.empty()) {
        // The error code keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

int32_t BackendPid(Session& session) {
    int32_t pid = 0;
    HostVar out[] = {Out(pid)};
    EXPECT_EQ(session.Execute("SELECT pg_backend_pid()", {}, out), 0) << session.last().message;
    return pid;
}

bool TerminateBackend(Session& by, int32_t pid, bool untilGone) {
    int32_t ended = 0;
    // With a timeout above 0 pg_terminate_backend waits that long and gives false if the process
    // is still there; with 0 it returns once the signal is sent, so true then says nothing about
    // the end.
    const int32_t timeoutMs = untilGone ? 5000 : 0;
    HostVar in[] = {In(pid), In(timeoutMs)};
    HostVar out[] = {Out(ended)};
    EXPECT_EQ(by.Execute("SELECT CASE WHEN pg_terminate_backend(@p1, @p2) THEN 1 ELSE 0 END", in, out), 0)
        << by.last().message;
    EXPECT_EQ(ended, 1) << "backend " << pid << " was not ended";
    return ended == 1;
}

}  // namespace sql::testing
