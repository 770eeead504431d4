/*
 * Gives each test a newly created database and the connections to reach it. DatabaseTest builds
 * the schema on the session its base opens, and DataAccessTest adds a connection through a
 * FakeSession and a list. SetUp runs the base first and TearDown runs it last, so connections are
 * dropped before the base cleans up.
 */
#include "schema/testing/database_test.h"

#include <utility>

#include "schema/schema.h"

namespace schema::testing {

void DatabaseTest::SetUp() {
    EngineTest::SetUp();
    if (session == nullptr) {
        return;
    }
    std::string error;
    ASSERT_TRUE(CreateDatabase(*session, &error)) << error;
}

void DatabaseTest::TearDown() {
    if (programAttached_) {
        SqlDisconnect(&g_dbConnection);
        SqlClearConnection(&g_dbConnection);
        programAttached_ = false;
    }
    EngineTest::TearDown();
}

void DatabaseTest::AttachProgramConnection(std::shared_ptr<sql::Session> through) {
    SqlClearConnection(&g_dbConnection);
    SqlAttachSession(&g_dbConnection, std::move(through));
    programAttached_ = true;
}

std::shared_ptr<sql::Session> DatabaseTest::LoseConnection() {
    // Asked before session is replaced, because the pid must be that of the backend to end.
    const int32_t pid = sql::testing::BackendPid(*session);
    std::shared_ptr<sql::Session> dead = session;
    session = OpenAnother();
    sql::testing::TerminateBackend(*session, pid);
    return dead;
}

void DataAccessTest::SetUp() {
    DatabaseTest::SetUp();
    // The base's early return ends only its own SetUp, so the check is repeated here.
    if (session == nullptr) {
        return;
    }
    fake = std::make_shared<sql::FakeSession>(session);
    SqlAttachSession(&conn, fake);
    list = ListCreate();
}

void DataAccessTest::ReleaseDatabase() {
    SqlDisconnect(&conn);
    fake.reset();
    session.reset();
}

void DataAccessTest::ReattachDatabase() {
    session = OpenAnother();
    ASSERT_TRUE(session);
    fake = std::make_shared<sql::FakeSession>(session);
    SqlAttachSession(&conn, fake);
}

void DataAccessTest::TearDown() {
    if (list != nullptr) {
        ListDestroy(&list);
    }
    SqlDisconnect(&conn);
    DatabaseTest::TearDown();
}

}  // namespace schema::testing
