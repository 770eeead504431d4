#pragma once
// Test fixture of the data access: the two-engine fixture of the statement layer with the whole
// database created in it. A test of another area derives from it, attaches `session` to its
// connection (SqlAttachSession, common/db_core.h) and runs its functions on both engines; a test
// of code that works on the program's connection attaches that (AttachProgramConnection).

#include <memory>

#include "common/db_core.h"
#include "common/list.h"
#include "platform/sql/fake_session.h"
#include "platform/sql/testing/engine_test.h"

namespace schema::testing {

class DatabaseTest : public sql::testing::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program's connection (g_dbConnection) cleared and run through `through`; TearDown lets
    // it go and clears it again, so that no later test finds this test's session or settings.
    void AttachProgramConnection(std::shared_ptr<sql::Session> through);

    // PostgreSQL: the server ends the backend of `session` from another session, as a restart of
    // the server does (its next statement fails with 57P01 or 08006); `session` is then a fresh
    // session on the same database, so that the test ends as it began. The dead session, which a
    // connection may still hold.
    std::shared_ptr<sql::Session> LoseConnection();

private:
    bool programAttached_ = false;
};

// The database on a connection of its own: `conn` runs through `fake` (a pass-through over
// `session` that a test can script to fail), with an empty `list` for the reads.
class DataAccessTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Before child processes open sessions of their own (kill_test.h), the test lets go of the
    // database; afterwards it takes a fresh session through a new `fake`.
    void ReleaseDatabase();
    void ReattachDatabase();

    DbConnection conn{};
    std::shared_ptr<sql::FakeSession> fake;
    ListAnchor* list = nullptr;
    char errmsg[kErrMsgSize] = "";
};

}  // namespace schema::testing
