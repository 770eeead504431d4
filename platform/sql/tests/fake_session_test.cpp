/*
 * Runs a fake session that wraps a real one against each test engine, and once with no engine
 * behind it. A test first scripts failures or outcomes on the fake, then makes its calls; calls
 * the script doesn't claim go through to the engine. The fixture keeps both the fake and the
 * wrapped session, so a test can act through one and check the effect on the other.
 */
#include "platform/sql/fake_session.h"

#include <gtest/gtest.h>

#include "platform/sql/testing/engine_test.h"

namespace sql {
namespace {

class FakeSessionTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With no session there is nothing to wrap, and fake stays null.
        if (!session) {
            return;
        }
        std::string ddl = "CREATE TABLE t (n " + ColumnType(GetParam(), Kind::Int32, 4) + ")";
        ASSERT_EQ(session->ExecuteImmediate(ddl + "; INSERT INTO t (n) VALUES (1); INSERT INTO t (n) VALUES (2); "
                                                  "INSERT INTO t (n) VALUES (3)"),
                  0)
            << session->last().message;
        fake = std::make_shared<FakeSession>(session);
    }
    std::shared_ptr<FakeSession> fake;
};

TEST_P(FakeSessionTest, InjectsOpenAndFetchFailuresAndPassesTheRest) {
    // Both scripts are set before the first open. The two refused opens don't use up the fetch
    // allowance: two fetches still succeed after the third open, and the next one fails.
    fake->FailOpen("num_cursor", 2);
    fake->FailFetchAfter("num_cursor", 2);
    EXPECT_EQ(fake->Open("num_cursor", "SELECT n FROM t ORDER BY n"), -FakeSession::kInjectedMessage);
    EXPECT_EQ(fake->last().messageNumber, FakeSession::kInjectedMessage);
    EXPECT_LT(fake->Open("num_cursor", "SELECT n FROM t ORDER BY n"), 0);
    ASSERT_EQ(fake->Open("num_cursor", "SELECT n FROM t ORDER BY n"), 0) << "the third attempt reaches the engine";

    int32_t n = 0;
    HostVar out[] = {Out(n)};
    EXPECT_EQ(fake->Fetch("num_cursor", out), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(fake->Fetch("num_cursor", out), 0);
    EXPECT_EQ(n, 2);
    EXPECT_LT(fake->Fetch("num_cursor", out), 0);
    EXPECT_EQ(fake->Close("num_cursor"), 0) << "the real cursor was open and closes";
    // Injected failures count as calls too: two refused opens plus one real, two rows fetched plus
    // one refusal.
    EXPECT_EQ(fake->Count(FakeOp::Open, "num_cursor"), 3);
    EXPECT_EQ(fake->Count(FakeOp::Fetch), 3);
}

TEST_P(FakeSessionTest, AFailedCommitLeavesNoTransactionOpen) {
    fake->Fail(FakeOp::Commit);
    ASSERT_EQ(fake->Begin(), 0);
    ASSERT_EQ(fake->Execute("DELETE FROM t"), 0);
    EXPECT_LT(fake->Commit(), 0);
    EXPECT_EQ(fake->transactionDepth(), 0);
    EXPECT_EQ(session->transactionDepth(), 0) << "the engine's transaction was rolled back";
    // Counting through the wrapped session shows the DELETE was undone: all three rows are back.
    int32_t n = 0;
    HostVar out[] = {Out(n)};
    ASSERT_EQ(session->Execute("SELECT COUNT(*) FROM t", {}, out), 0);
    EXPECT_EQ(n, 3);
}

TEST_P(FakeSessionTest, ScriptsNonErrorOutcomes) {
    // The outcome is scripted for one matching statement, so the same UPDATE run again reaches the
    // engine and returns 0.
    fake->Fail(FakeOp::Execute, "UPDATE", 1, kSqlNoRow);
    EXPECT_EQ(fake->Execute("UPDATE t SET n = 5"), kSqlNoRow);
    EXPECT_EQ(fake->Execute("UPDATE t SET n = 5"), 0);
}

// A tolerant stretch reaches the engine's session, which keeps the transaction after a refusal.
TEST_P(FakeSessionTest, ATolerantStretchReachesTheEngine) {
    ASSERT_EQ(fake->Begin(), 0);
    fake->SetStatementsTolerant(true);
    EXPECT_TRUE(session->statementsTolerant());
    EXPECT_LT(fake->Execute("INSERT INTO no_such_table (n) VALUES (1)"), 0);
    EXPECT_EQ(fake->Execute("DELETE FROM t WHERE n = 1"), 0) << fake->last().message;
    fake->SetStatementsTolerant(false);
    EXPECT_FALSE(session->statementsTolerant());
    ASSERT_EQ(fake->Commit(), 0) << fake->last().message;
    // Three rows less the one with n = 1 leaves 2, so the refused INSERT did not cost the later
    // DELETE.
    int32_t n = 0;
    HostVar out[] = {Out(n)};
    ASSERT_EQ(session->Execute("SELECT COUNT(*) FROM t", {}, out), 0);
    EXPECT_EQ(n, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, FakeSessionTest, testing::Engines(), testing::EngineName);

TEST(FakeSessionAloneTest, SucceedsWithoutRowsAndCountsTransactions) {
    FakeSession fake;
    int32_t n = 0;
    HostVar out[] = {Out(n)};
    EXPECT_EQ(fake.Open("c", "SELECT 1"), 0);
    EXPECT_EQ(fake.Fetch("c", out), kSqlNoRow);
    // The refused Begin must leave the depth at 0, which is why the Commit below reports that
    // there is no transaction.
    fake.Fail(FakeOp::Begin);
    EXPECT_LT(fake.Begin(), 0);
    EXPECT_EQ(fake.transactionDepth(), 0);
    EXPECT_EQ(fake.Commit(), kSqlCommitNoTransaction);
}

}  // namespace
}  // namespace sql
