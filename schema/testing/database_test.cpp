#include "schema/testing/database_test.h"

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
