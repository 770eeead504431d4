// A PostgreSQL session whose connection the server cuts (the session ended on the server, or the
// server restarted) goes on: outside a transaction on a new connection, inside one with the whole
// transaction failed. SQLite has no server to lose a connection to.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/sql/session.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/testing/own_server.h"

namespace sql {
namespace {

using testing::EngineTest;

class ConnectionLossTest : public EngineTest {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            GTEST_SKIP() << "SQLite has no server connection to lose";
        }
        EngineTest::SetUp();
        if (!session) {
            return;
        }
        ASSERT_EQ(session->ExecuteImmediate("CREATE TABLE loss_rows (n integer)"), 0) << session->last().message;
        victim = OpenAnother();
        ASSERT_NE(victim, nullptr);
    }

    // Ends the victim's connection on the server, as a restart does, and waits until it is gone;
    // while the victim streams a query the end is only sent (see TerminateBackend).
    void Terminate(int32_t pid, bool untilGone = true) {
        ASSERT_TRUE(testing::TerminateBackend(*session, pid, untilGone));
    }

    int32_t Insert(int32_t n) {
        HostVar in[] = {In(n)};
        return victim->Execute("INSERT INTO loss_rows (n) VALUES (@p1)", in);
    }

    int32_t Rows() {
        int32_t n = -1;
        HostVar out[] = {Out(n)};
        EXPECT_EQ(session->Execute("SELECT COUNT(*) FROM loss_rows", {}, out), 0) << session->last().message;
        return n;
    }

    // Fetches the victim's cursor c on, its rows counted in order from `read` up to upTo: the code
    // that ended it (0 when upTo was reached).
    int32_t ReadInOrder(int32_t* read, int32_t upTo = std::numeric_limits<int32_t>::max()) {
        int32_t i = 0;
        HostVar out[] = {Out(i)};
        int32_t code = 0;
        while (*read < upTo && (code = victim->Fetch("c", out)) == 0) {
            EXPECT_EQ(i, ++*read);
        }
        return code;
    }

    std::shared_ptr<Session> victim;
};

// A statement outside a transaction runs on a new connection, made with the session's own schema;
// what the session kept prepared on the old one is made anew there. A BEGIN after a loss does the
// same.
TEST_P(ConnectionLossTest, AStatementOutsideATransactionRunsOnANewConnection) {
    constexpr int kValues = 300;  // enough host variables for the INSERT to stay prepared
    std::vector<int32_t> values(kValues);
    std::vector<HostVar> in;
    std::string insert = "INSERT INTO loss_rows (n) VALUES ";
    for (int i = 0; i < kValues; ++i) {
        values[i] = i;
        in.push_back(In(values[i]));
        insert += (i > 0 ? ", (@p" : "(@p") + std::to_string(i + 1) + ")";
    }
    ASSERT_EQ(victim->Execute(insert, in), 0) << victim->last().message;
    const int32_t first = testing::BackendPid(*victim);
    Terminate(first);

    EXPECT_EQ(victim->Execute(insert, in), 0) << victim->last().message;
    EXPECT_EQ(Rows(), 2 * kValues);
    const int32_t second = testing::BackendPid(*victim);
    EXPECT_NE(second, first);

    Terminate(second);
    ASSERT_EQ(victim->Begin(), 0) << victim->last().message;
    EXPECT_EQ(Insert(7), 0) << victim->last().message;
    EXPECT_EQ(victim->Commit(), 0) << victim->last().message;
    EXPECT_EQ(Rows(), 2 * kValues + 1);

    // Rows stored by the engine's copy go the same way.
    Terminate(testing::BackendPid(*victim));
    EXPECT_EQ(victim->CopyRows("loss_rows", "n", 1, in), 0) << victim->last().message;
    EXPECT_EQ(Rows(), 3 * kValues + 1);
}

// Inside a transaction the loss fails the transaction whole: every later statement of it fails the
// same way without a new connection, the outermost COMMIT reports it and a ROLLBACK ends it; nothing
// of it is stored, and the next transaction runs on a new connection.
TEST_P(ConnectionLossTest, ATransactionThatLosesItsConnectionFailsWhole) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "ended by COMMIT" : "ended by ROLLBACK");
        ASSERT_EQ(session->ExecuteImmediate("DELETE FROM loss_rows"), 0);
        const int32_t pid = testing::BackendPid(*victim);
        ASSERT_EQ(victim->Begin(), 0);
        ASSERT_EQ(victim->Begin(), 0);
        ASSERT_EQ(Insert(1), 0) << victim->last().message;
        Terminate(pid);

        EXPECT_EQ(Insert(2), SqlcodeOf(kMsgConnectionLost)) << victim->last().message;
        EXPECT_TRUE(IsConnectionLost(victim->last().sqlcode));
        EXPECT_EQ(victim->Execute("SELECT 1"), SqlcodeOf(kMsgConnectionLost)) << "no new connection inside it";
        EXPECT_EQ(victim->CopyRows("loss_rows", "n", 1, {}), SqlcodeOf(kMsgConnectionLost));
        EXPECT_EQ(victim->Open("c", "SELECT n FROM loss_rows"), SqlcodeOf(kMsgConnectionLost));
        EXPECT_EQ(victim->Commit(), 0) << "an inner level only counts";
        if (commit) {
            EXPECT_EQ(victim->Commit(), SqlcodeOf(kMsgConnectionLost));
        } else {
            EXPECT_EQ(victim->Rollback(), 0) << victim->last().message;
        }
        EXPECT_EQ(victim->transactionDepth(), 0);
        EXPECT_EQ(Rows(), 0) << "nothing of the transaction is stored";

        ASSERT_EQ(victim->Begin(), 0) << victim->last().message;
        EXPECT_EQ(Insert(3), 0) << victim->last().message;
        ASSERT_EQ(victim->Commit(), 0) << victim->last().message;
        EXPECT_EQ(Rows(), 1);
        EXPECT_NE(testing::BackendPid(*victim), pid);
    }
}

// A COMMIT that loses the connection before its answer cannot tell whether the transaction is
// stored: it says so, and is not sent again on a new connection (which would answer it as a
// success). Here the connection ends inside the COMMIT, so the server rolled it back.
TEST_P(ConnectionLossTest, ACommitWithoutAnAnswerIsUnknownAndNotSentAgain) {
    ASSERT_EQ(session->ExecuteImmediate(
                  "CREATE FUNCTION end_at_commit() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$; "
                  "CREATE CONSTRAINT TRIGGER loss_rows_commit AFTER INSERT ON loss_rows "
                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION end_at_commit()"),
              0)
        << session->last().message;
    ASSERT_EQ(victim->Begin(), 0);
    ASSERT_EQ(Insert(1), 0) << victim->last().message;
    EXPECT_EQ(victim->Commit(), SqlcodeOf(kMsgCommitOutcomeUnknown)) << victim->last().message;
    EXPECT_TRUE(IsConnectionLost(victim->last().sqlcode));
    EXPECT_EQ(victim->transactionDepth(), 0);
    EXPECT_EQ(Rows(), 0);
    EXPECT_GT(testing::BackendPid(*victim), 0) << "the next statement runs on a new connection";
}

// A cursor open at the loss gives the rows already received, in order, then the loss; it closes
// as any cursor, and the same name opens again on the new connection. Inside a transaction the
// transaction has failed with it.
TEST_P(ConnectionLossTest, ACursorOpenAtTheLossEndsWithIt) {
    constexpr int32_t kRows = 20000;
    const std::string query = "SELECT i FROM generate_series(1, " + std::to_string(kRows) + ") AS s(i) ORDER BY i";
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        if (inTransaction) {
            ASSERT_EQ(victim->Begin(), 0);
        }
        const int32_t pid = testing::BackendPid(*victim);
        ASSERT_EQ(victim->Open("c", query), 0) << victim->last().message;
        int32_t read = 0;
        ASSERT_EQ(ReadInOrder(&read, 10), 0) << victim->last().message;
        Terminate(pid, inTransaction);
        EXPECT_EQ(ReadInOrder(&read), SqlcodeOf(kMsgConnectionLost)) << victim->last().message;
        EXPECT_LT(read, kRows);
        EXPECT_EQ(victim->Close("c"), 0);
        if (inTransaction) {
            EXPECT_EQ(victim->Execute("SELECT 1"), SqlcodeOf(kMsgConnectionLost));
            EXPECT_EQ(victim->Rollback(), 0);
        }
        ASSERT_EQ(victim->Open("c", query), 0) << victim->last().message;
        read = 0;
        EXPECT_EQ(ReadInOrder(&read), kSqlNoRow) << victim->last().message;
        EXPECT_EQ(read, kRows);
        EXPECT_EQ(victim->Close("c"), 0);
    }
}

// A query whose connection is lost while another statement takes its rest ends alone: the statement
// runs on a new connection, the cursor gives the rows received and then the loss, and the
// transaction begun on the new connection is none the worse for it.
TEST_P(ConnectionLossTest, AQueryLosingItsConnectionToAnotherStatementEndsAlone) {
    constexpr int32_t kRows = 2000000;
    const int32_t pid = testing::BackendPid(*victim);
    ASSERT_EQ(victim->Open("c", "SELECT i FROM generate_series(1, " + std::to_string(kRows) + ") AS s(i)"), 0)
        << victim->last().message;
    int32_t read = 0;
    ASSERT_EQ(ReadInOrder(&read, 10), 0) << victim->last().message;
    Terminate(pid, false);
    ASSERT_EQ(victim->Begin(), 0) << victim->last().message;
    EXPECT_EQ(Insert(7), 0) << victim->last().message;
    EXPECT_EQ(ReadInOrder(&read), SqlcodeOf(kMsgConnectionLost)) << victim->last().message;
    EXPECT_LT(read, kRows);
    EXPECT_EQ(victim->Close("c"), 0);
    EXPECT_EQ(Insert(8), 0) << victim->last().message;
    EXPECT_EQ(victim->Commit(), 0) << victim->last().message;
    EXPECT_EQ(Rows(), 2);
    EXPECT_NE(testing::BackendPid(*victim), pid);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionLossTest, testing::Engines(), testing::EngineName);

// What a caller may take for a lost connection: the layer's two outcomes, PostgreSQL's connection
// class and the server's shutdown states; nothing of SQLite, a lock or another class.
TEST(ConnectionLostTest, TheCodesOfALostConnection) {
    const struct {
        int32_t messageNumber;
        bool lost;
    } cases[] = {
        {kMsgConnectionLost, true},         {kMsgCommitOutcomeUnknown, true},
        {SqlStateNumber("08006"), true},    {SqlStateNumber("08001"), true},
        {SqlStateNumber("08P01"), true},    {SqlStateNumber("57P01"), true},
        {SqlStateNumber("57P03"), true},    {SqlStateNumber("57014"), false},
        {SqlStateNumber("55P03"), false},   {SqlStateNumber("09000"), false},
        {SqlStateNumber("07999"), false},   {kMsgConnectFailed, false},
        {kMsgNotConnected, false},          {5, false},
        {2067, false},                      {1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsConnectionLost(SqlcodeOf(c.messageNumber)), c.lost) << c.messageNumber;
    }
    EXPECT_FALSE(IsConnectionLost(kSqlOk));
    EXPECT_FALSE(IsConnectionLost(kSqlNoRow));
}

// The server restarted under a session: the transaction open at the restart fails whole, and the
// session goes on with the next one without being replaced.
TEST(ServerRestartTest, ASessionOutlivesARestartOfItsServer) {
    testing::OwnServer server;
    if (!server.ok()) {
        GTEST_SKIP() << server.why();
    }
    ConnectSpec spec;
    spec.engine = Engine::Postgres;
    spec.conninfo = server.conninfo();
    Outcome outcome;
    std::unique_ptr<Session> s = Connect(spec, outcome);
    ASSERT_NE(s, nullptr) << outcome.message;
    ASSERT_EQ(s->ExecuteImmediate("CREATE TABLE restart_rows (n integer)"), 0) << s->last().message;
    ASSERT_EQ(s->Begin(), 0);
    ASSERT_EQ(s->Execute("INSERT INTO restart_rows VALUES (1)"), 0);
    std::string why;
    ASSERT_TRUE(server.Restart(&why)) << why;
    const auto up = std::chrono::steady_clock::now();
    EXPECT_EQ(s->Execute("INSERT INTO restart_rows VALUES (2)"), SqlcodeOf(kMsgConnectionLost)) << s->last().message;
    EXPECT_EQ(s->Commit(), SqlcodeOf(kMsgConnectionLost));
    int32_t rows = -1;
    HostVar out[] = {Out(rows)};
    EXPECT_EQ(s->Execute("SELECT COUNT(*) FROM restart_rows", {}, out), 0) << s->last().message;
    std::printf("first statement that works %.0f ms after the server is back\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - up).count());
    EXPECT_EQ(rows, 0);

    // Restarted while idle: the next statement outside a transaction simply runs.
    ASSERT_TRUE(server.Restart(&why)) << why;
    EXPECT_EQ(s->Execute("INSERT INTO restart_rows VALUES (3)"), 0) << s->last().message;
    EXPECT_EQ(s->Execute("SELECT COUNT(*) FROM restart_rows", {}, out), 0) << s->last().message;
    EXPECT_EQ(rows, 1);
}

}  // namespace
}  // namespace sql
