#pragma once
// Test fixture that runs a test once per engine: on SQLite always (a fresh database file in a
// temporary folder), on PostgreSQL when BROVAN_TEST_PG holds a libpq connection string (a schema
// of its own per fixture instance, dropped afterwards; the search path points at it, then at
// pg_catalog, as a program's connect pins it). Without the
// variable the PostgreSQL run is skipped with a message, never passed.
//
//   class MyTest : public sql::testing::EngineTest {};
//   TEST_P(MyTest, Something) { session->Execute(...); }
//   INSTANTIATE_TEST_SUITE_P(Engines, MyTest, sql::testing::Engines(), sql::testing::EngineName);

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sql/session.h"

namespace sql::testing {

class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens one more session on the same database (and schema) through Connect; the other settings
    // of the given ConnectSpec (the lock wait) as given.
    std::shared_ptr<Session> OpenAnother(ConnectSpec spec = {});
    // The given ConnectSpec aimed at this instance's database (and schema).
    ConnectSpec SpecOf(ConnectSpec spec) const;

    std::shared_ptr<Session> session;
    std::string sqlitePath;  // SQLite: the database file
    std::string pgSchema;    // PostgreSQL: the schema of this instance

private:
    std::string folder_;
};

// PostgreSQL: what a database's state stands for when a test edits what the connect keeps (an
// older program's, another server's) holds no mark of this server's connects.
inline constexpr char kForgetUpkeepMark[] = "DROP FUNCTION IF EXISTS sql_upkeep_mark(); ";

// PostgreSQL: the server process of a session, and its end from another session as a server's
// restart ends it, waited for until it is gone. False with a test failure when it was not ended.
// A backend streaming rows to a client that is not reading may be stuck sending its own end's
// message until the client reads: for such a session pass untilGone false (the end is only sent).
int32_t BackendPid(Session& session);
bool TerminateBackend(Session& by, int32_t pid, bool untilGone = true);

// The progress reports of one connect (done, total) run once from 0 to the whole: one total, never
// back, the whole reached by the last report alone.
::testing::AssertionResult RunsOnceToTheWhole(const std::vector<std::pair<uint64_t, uint64_t>>& told);

::testing::internal::ParamGenerator<Engine> Engines();
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

}  // namespace sql::testing
