/*
 * Checks when a failed statement counts as a full disk, first on the bare decision and then
 * through a connection. The table feeds a result code and a free-byte count straight to
 * IsSqliteDiskFull. The fixture plants a failure in the fake session, runs a SELECT and asks
 * DiskFullMessage about the same connection, so the statement has to come before the question.
 */
#include "common/disk_full.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "common/db_core.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

TEST(DiskFullTest, AFullDiskIsTheEngineSayingSoOrAnIoErrorWithNoRoomLeft) {
    constexpr uint64_t kPlenty = 1ull << 30;
    struct Case {
        const char* what;
        int32_t sqlcode;
        uint64_t freeBytes;
        bool full;
    };
    // Extended codes keep the primary one in their low byte: SQLITE_IOERR_SHMSIZE is 4874, and
    // 4874 & 255 is 10, SQLITE_IOERR. 512 KiB still counts as no room, 1 GiB does not, and
    // UINT64_MAX stands for unknown space.
    const Case cases[] = {
        {"database or disk is full", -SQLITE_FULL, kPlenty, true},
        {"the -shm file cannot grow, nothing left", -SQLITE_IOERR_SHMSIZE, 0, true},
        {"a write error with 4 KiB left", -SQLITE_IOERR_WRITE, 4096, true},
        {"a plain I/O error with 512 KiB left", -SQLITE_IOERR, 512 * 1024, true},
        {"a cursor's close after a failed open, no room", -30004, 0, true},
        {"an I/O error on a disk with room", -SQLITE_IOERR_SHMSIZE, kPlenty, false},
        {"an I/O error where the space is unknown", -SQLITE_IOERR_READ, UINT64_MAX, false},
        {"busy, with room", -SQLITE_BUSY, kPlenty, false},
        {"no row, no room", 100, 0, false},
        {"success", 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSqliteDiskFull(c.sqlcode, c.freeBytes), c.full) << c.what;
}

class DiskFullDbTest : public schema::testing::DataAccessTest {};

TEST_P(DiskFullDbTest, TheMessageSaysTheDiskIsFullAndTheDataSafeOnlyOnSqlite) {
    fake->Fail(sql::FakeOp::Execute, "SELECT", 1, -SQLITE_FULL);
    ASSERT_LT(SqlExec("SELECT 1"), 0);
    const std::string text = DiskFullMessage(conn);
    if (GetParam() != sql::Engine::Sqlite) {
        EXPECT_EQ(text, "") << "a server's code that reads as 13 is no full disk";
        return;
    }
    EXPECT_NE(text.find("Disk s bazom podataka je pun"), std::string::npos) << text;
    EXPECT_NE(text.find("Podaci u bazi su sigurni"), std::string::npos) << text;

    fake->Fail(sql::FakeOp::Execute, "SELECT", 1, -SQLITE_IOERR_SHMSIZE);
    ASSERT_LT(SqlExec("SELECT 1"), 0);
    EXPECT_EQ(DiskFullMessage(conn), "") << "the test's disk has room: an I/O error stays one";
    // The planted failure hit one statement, so this SELECT succeeds and the message must be
    // empty.
    ASSERT_EQ(SqlExec("SELECT 1"), 0);
    EXPECT_EQ(DiskFullMessage(conn), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, DiskFullDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
