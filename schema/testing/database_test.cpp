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

}  // namespace schema::testing
