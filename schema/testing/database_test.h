#pragma once
// Test fixture of the data access: the two-engine fixture of the statement layer with the whole
// database created in it. A test of another area derives from it, attaches `session` to its
// connection (SqlAttachSession, common/db_core.h) and runs its functions on both engines.

#include "platform/sql/testing/engine_test.h"

namespace schema::testing {

class DatabaseTest : public sql::testing::EngineTest {
protected:
    void SetUp() override;
};

}  // namespace schema::testing
