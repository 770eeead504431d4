#pragma once
// One session on a database: the statement interface the data access stands on.
//
// Every operation returns the sqlcode and leaves the whole outcome in last(). Statement texts are
// written once for both engines with @p1..@pN placeholders, bound in order (see host_var.h and
// portable_functions.h for what the SQL may use).
//
// Transactions are counted: Begin inside an open transaction only counts a level; the outermost
// Commit commits. A Rollback at an inner level marks the whole transaction failed: its statements
// still run inside it, and the outermost Commit then rolls back and reports kMsgNestedRollback.
// Commit without an open transaction gives -3902, Rollback without one -3903. A Commit that the
// engine refuses leaves no transaction open.
//
// A statement that fails inside a transaction fails the transaction on PostgreSQL: the statements
// after it fail too and the Commit reports the rollback (SQLite undoes only that statement). A
// caller that goes on after a refused statement in the same transaction marks that stretch with
// SetStatementsTolerant: PostgreSQL then runs each statement under a savepoint of its own, one
// more round trip a statement, so that a failure undoes only the statement on both engines.
//
// PostgreSQL: a connection lost (a server restart, the session ended on the server) is made anew
// with the session's ConnectSpec through the connect that made the session. A statement outside a
// transaction that finds it lost runs once more on the new connection (one new connection a
// statement; when it cannot be made the statement fails with the connect's reason). Inside a
// transaction the transaction has failed whole: the statement and every later one of it fail with
// kMsgConnectionLost without touching the server, its COMMIT reports the same, its ROLLBACK
// succeeds, and the next statement or Begin after it connects anew. A COMMIT that loses the
// connection before its answer reports kMsgCommitOutcomeUnknown and is never sent again. Cursors
// open at the loss give the rows already received, then kMsgConnectionLost. Statements the caller
// set on the old connection (SET, temporary tables) are not carried over.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/host_var.h"
#include "platform/sql/outcome.h"

namespace sql {

enum class Engine { Sqlite, Postgres, Fake };

class Session {
public:
    virtual ~Session() = default;
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    virtual Engine engine() const = 0;

    // A statement run once. A statement that returns rows fills `out` from its first row and
    // gives 100 when there is none; an INSERT, UPDATE or DELETE that touches no row gives 100.
    virtual int32_t Execute(std::string_view text, Params in = {}, Targets out = {}) = 0;

    // Cursors by name. OPEN gives 0 also for a query without rows; FETCH gives 100 after the
    // last row; CLOSE ends the cursor (a cursor that is not open closes without an error). Rows
    // come as the engine produces them, a few held at a time: a query that fails after some rows
    // gives rows before the failure (SQLite all of them; PostgreSQL outside a transaction all of
    // them unless it fails within its first hundred rows, in one those of the batches it received
    // before the failing one),
    // then the failure at the next FETCH, or at OPEN when none came. On PostgreSQL a query opened
    // outside a transaction streams on the connection: another statement while it is open first
    // takes the rest of its rows into memory.
    // Other statements may run while a cursor is open, in or out of a transaction, and a cursor
    // reads on after the commit of its transaction (a rollback ends it: its next FETCH fails).
    // A cursor closed early ends its query: the rest of its rows are not made.
    virtual int32_t Open(std::string_view cursor, std::string_view text, Params in = {}) = 0;
    virtual int32_t Fetch(std::string_view cursor, Targets out) = 0;
    virtual int32_t Close(std::string_view cursor) = 0;

    // One or more statements without host variables (database creation).
    virtual int32_t ExecuteImmediate(std::string_view text) = 0;

    // Rows stored with no statement for the server to parse and plan for their values (PostgreSQL:
    // COPY FROM STDIN), where copies() says the engine has such a way; the others take an INSERT.
    // `columns` lists the table's columns ("a, b, c"); `in` holds `width` values a row, the rows one
    // after another, bound as a statement binds them. Either every row is stored or none is: a value
    // the table refuses fails the call, as the same INSERT would.
    virtual bool copies() const { return false; }
    virtual int32_t CopyRows(std::string_view table, std::string_view columns, size_t width, Params in);

    int32_t Begin();
    int32_t Commit();
    int32_t Rollback();
    int transactionDepth() const { return depth_; }
    bool transactionFailed() const { return doomed_; }

    // SQLite: tick is called after about every `steps` steps of the engine while a statement runs,
    // so that one long statement can tell its progress; an empty tick ends it. Other engines never
    // call it.
    virtual void SetStepTick(int /*steps*/, std::function<void()> /*tick*/) {}

    virtual void SetStatementsTolerant(bool on) { tolerant_ = on; }
    bool statementsTolerant() const { return tolerant_; }

    const Outcome& last() const { return last_; }

    // The server this session is connected to: the one of a host list that answered (PostgreSQL:
    // its name, address or socket folder as the ConnectSpec gave it, and its port); empty and 0
    // for an engine without a server.
    virtual std::string ServerHost() const { return {}; }
    virtual int32_t ServerPort() const { return 0; }

    // Creates in the database what the portable SQL needs there (PostgreSQL: the functions and
    // the text collation in the current schema, and their version in sql_upkeep; SQLite registers
    // them per connection).
    virtual int32_t PrepareDatabase() = 0;

    // Engine level of the transaction operations, used by the counting above.
    virtual int32_t EngineBegin() = 0;
    virtual int32_t EngineCommit() = 0;
    virtual int32_t EngineRollback() = 0;
    virtual bool EngineInTransaction() const = 0;

protected:
    int32_t Report(Outcome outcome);

private:
    Outcome last_;
    int depth_ = 0;
    bool doomed_ = false;
    bool tolerant_ = false;
};

// What a connect's further step (ConnectSpec::upkeep) will build: the indexes it drops and makes
// anew, which the text order's rebuild drops at once in place of rebuilding them, and the rows its
// builds weigh.
struct UpkeepPlan {
    std::vector<std::string> remade;
    uint64_t rows = 0;
};

struct ConnectSpec {
    Engine engine = Engine::Sqlite;
    // SQLite: the database file; a relative name is taken inside dataFolder.
    std::string database;
    std::string dataFolder;
    // PostgreSQL: host (or socket folder), port (0 = default), database, user, password.
    // integrated: the engine's own OS authentication (peer/ident): no user name, no password.
    // host may be libpq's list of servers ("kasa1,kasa2"), tried in order; ports then gives a port
    // for each of them ("5432,5433") in place of port.
    std::string host;
    int32_t port = 0;
    std::string ports;
    std::string user;
    std::string password;
    bool integrated = false;
    // PostgreSQL: a whole libpq connection string instead of the fields above (tests).
    std::string conninfo;
    // PostgreSQL: which server of a host list a connect takes (libpq's target_session_attrs:
    // "read-write" the primary, "prefer-standby" a standby while one answers); empty: the first
    // that answers.
    std::string targetSession;
    // PostgreSQL: seconds a connect waits for each server that does not answer (libpq takes 2 at
    // least); 0 waits as long as the system's TCP does.
    int32_t connectTimeoutS = 10;
    // PostgreSQL: seconds a quiet connection waits before both ends probe the other (TCP
    // keepalives, three probes ten seconds apart), so that a dead network is found in about a
    // minute instead of the system's two hours.
    int32_t keepaliveIdleS = 30;
    // PostgreSQL 14 on: how often the server looks, while a statement runs, whether its client is
    // still there, so that a dead program's statement ends and frees its locks (0: never).
    int32_t clientCheckMs = 10000;
    // PostgreSQL: the schema of the programs' tables and functions. The session's search path is
    // pinned to it and then pg_catalog, whatever the role's or database's own setting.
    std::string schema = "public";
    // Milliseconds a statement waits for a lock another session holds (SQLite: the busy timeout;
    // PostgreSQL: lock_timeout) before it fails (IsLockFailure).
    int32_t busyTimeoutMs = 5000;
    // SQLite: make the database file when it is missing. Only the creation of a new database asks
    // for it; any other connect to a missing file fails and names it, so that a mistyped or deleted
    // database never turns into an empty one. Such a connect refuses an empty file as well
    // ("not a database file: <path>") and leaves it as it is.
    bool create = false;
    // Told while the connect builds indexes: the rebuild of the texts' indexes for a changed text
    // order (see text_order.h), then the caller's step, on one scale: rows built so far and rows in
    // all.
    std::function<void(uint64_t done, uint64_t total)> textOrderProgress;
    // The caller's own step after the statement layer's (a program's schema: the indexes an earlier
    // program lacks), told the same progress; false with the statement's failure fails the connect
    // (a lock failure as kMsgUpkeepBusy). upkeepMark
    // names what it keeps current: on PostgreSQL a connect that finds the mark a connect of the
    // same server left, with the same caller's mark, runs neither the layer's checks nor the step.
    std::function<bool(Session& session, const std::function<void(uint64_t done, uint64_t total)>& progress,
                       Outcome* error)>
        upkeep;
    std::string upkeepMark;
    // What the caller's step will build, asked only when the text indexes are rebuilt (inside that
    // transaction), so that each index is built once and one progress runs over the whole connect.
    std::function<bool(Session& session, UpkeepPlan* plan, Outcome* error)> upkeepPlan;
};

// Opens a session; nullptr with the reason in `outcome` when it cannot. Before the session is
// given out, what the database keeps for the programs is made current: the SQL functions
// (KeepPortableSqlCurrent), the text indexes' order (text_order.h) and the caller's step
// (ConnectSpec::upkeep).
std::unique_ptr<Session> Connect(const ConnectSpec& spec, Outcome& outcome);

// True while the PostgreSQL server the ConnectSpec names does not answer, or refuses connections
// while it starts or shuts down: a connect may work a little later. False for a server that
// answers (a login it refuses stays refused) and for SQLite.
bool ServerAway(const ConnectSpec& spec);

// Where the server's notices and warnings go (PostgreSQL; a collation's version mismatch among
// them): one line each. Without a sink they are dropped. The sink may be called on any thread
// that reads a session's results, several at once.
enum class ServerNoticeLevel { Notice, Warning };
using ServerNoticeSink = void (*)(ServerNoticeLevel level, std::string_view line);
void SetServerNoticeSink(ServerNoticeSink sink);
ServerNoticeSink CurrentServerNoticeSink();

// SQLite: the database file the ConnectSpec names (a relative name lies in dataFolder).
std::string SqliteFilePath(const ConnectSpec& spec);

// Engine types of the schema for a column of this kind and width (texts: characters incl. the
// terminator), and of a server-assigned integer id.
std::string ColumnType(Engine engine, Kind kind, uint32_t width);
std::string IdentityColumnType(Engine engine);
// "name type" of a table column; SQLite texts get a length check, so that a text longer than its
// column fails on both engines.
std::string ColumnDefinition(Engine engine, const char* name, Kind kind, uint32_t width);

// Turns @p1..@pN outside literals, quoted names and comments into $1..$N.
std::string DollarPlaceholders(std::string_view text);
// SQLite's numbered form: @p1..@pN, found as above, as ?1..?N, and in used which numbers occur
// (used[n]). Numbers bind without a walk over the names, whatever their count. nullopt when the
// text holds any other parameter form, or a @pN that SQLite would read as part of a longer name
// (@P1, @p01, @p1x): such a text is bound by name, as written.
std::optional<std::string> NumberedPlaceholders(std::string_view text, std::vector<bool>* used);
// The highest @pN of a text (0 when none), counted as above.
int HighestPlaceholder(std::string_view text);

}  // namespace sql
