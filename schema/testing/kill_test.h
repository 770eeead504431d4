#pragma once
// Tests of work that several processes do at once, or that a process dies in the middle of: each
// child is a process of its own with its own session, so that nothing of a connection crosses a
// fork. The parent must hold no session while children run (DataAccessTest::ReleaseDatabase).
//
// Kill test: the parent first times three bookings itself; then, round by round, a child runs one
// booking after another until the parent kills it with SIGKILL after a random delay from the
// first booking's begin (up to one and a half times a booking's time, learnt from the children);
// the child reports each booking's begin and end through a pipe, so the parent
// knows whether the kill landed inside a booking. After each kill the parent opens a session of
// its own and lets the test check that every booking is stored whole or not at all.
//
//   KillTestResult r = RunKillTest({
//       .open = [&] { return OpenAnother(); },
//       .prepare = [](DbConnection* c, int seq) { return MakeSource(c, seq); },  // outside the window
//       .book = [](DbConnection* c, int seq) { return Copy(c, seq); },           // inside it
//       .check = [&](DbConnection* c) { EXPECT_EQ(HalfDone(c), 0); },
//   });
//   EXPECT_GE(r.landed, 50);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "platform/sql/session.h"

namespace schema::testing {

using SessionOpener = std::function<std::shared_ptr<sql::Session>()>;

// Runs body(child, connection, fd) in `count` child processes at once, each on a session of its own
// attached to its own connection; what a child writes to fd comes back as its output. A child
// whose session cannot be opened writes nothing and ends with status 2.
struct ChildRun {
    std::string output;
    int exitStatus = -1;  // -1: ended by a signal
};
std::vector<ChildRun> RunChildren(int count, const SessionOpener& open,
                                  const std::function<void(int child, DbConnection* conn, int fd)>& body);

struct KillTestSpec {
    SessionOpener open;
    // Optional: runs in the child before each booking, outside the counted window; false ends the
    // child (counted as a failure).
    std::function<bool(DbConnection* conn, int seq)> prepare;
    // One booking; seq is unique over the whole test. false: the booking failed (counted).
    std::function<bool(DbConnection* conn, int seq)> book;
    // Runs in the parent after every kill, on a fresh session attached to conn.
    std::function<void(DbConnection* conn)> check;
    int wantedKills = 50;  // kills inside a booking to reach
    int maxRounds = 400;
};

struct KillTestResult {
    int rounds = 0;     // children started and killed
    int landed = 0;     // kills between a booking's begin and its end
    int completed = 0;  // bookings that ended before a kill
    int failed = 0;     // bookings or preparations that reported failure (also while timing)
};

KillTestResult RunKillTest(const KillTestSpec& spec);

}  // namespace schema::testing
