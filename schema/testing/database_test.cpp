#include "schema/testing/database_test.h"

#include <chrono>
#include <thread>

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

std::shared_ptr<sql::Session> DatabaseTest::LoseConnection() {
    int32_t pid = 0;
    int32_t ended = 0;
    const sql::HostVar pidOut[] = {sql::Out(pid)};
    const sql::HostVar pidIn[] = {sql::In(pid)};
    const sql::HostVar endedOut[] = {sql::Out(ended)};
    EXPECT_EQ(session->Execute("SELECT pg_backend_pid()", {}, pidOut), 0) << session->last().message;
    std::shared_ptr<sql::Session> dead = session;
    session = OpenAnother();
    EXPECT_EQ(session->Execute("SELECT CAST(pg_terminate_backend(CAST(@p1 AS INTEGER)) AS INTEGER)", pidIn,
                               endedOut),
              0)
        << session->last().message;
    EXPECT_EQ(ended, 1);
    // The backend is gone once the server no longer lists it.
    for (int wait = 0; wait < 500 && ended > 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        session->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = @p1", pidIn, endedOut);
    }
    return dead;
}

void DataAccessTest::SetUp() {
    DatabaseTest::SetUp();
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
