#pragma once
// The PostgreSQL engine's session as its files share it: pg_session.cpp (statements, transactions,
// savepoints), pg_connect.cpp (the connect, its settings, the loss of a connection and the
// reconnect), pg_cursor.cpp (cursors, streamed reads, batches), pg_statement_cache.cpp (the
// prepared INSERTs). Private to them: the layer's callers see only engines.h.

#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sql/engines.h"

namespace sql::pg {

// libpq is opened at the first PostgreSQL connection: a program on SQLite, and every program until
// its login connects, starts without it and the libraries it pulls in (Kerberos, LDAP, TLS). One
// list of the calls made: each is a pointer of libpq's own name, found when the library opens.
#define BROVAN_LIBPQ_CALLS(X) \
    X(PQcancel) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconsumeInput) X(PQenterPipelineMode) \
    X(PQerrorMessage) X(PQexec) X(PQexitPipelineMode) X(PQpipelineSync) X(PQfreeCancel) X(PQgetCancel) \
    X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQisBusy) \
    X(PQgetvalue) X(PQhost) X(PQnfields) X(PQntuples) X(PQpingParams) X(PQport) X(PQprepare) X(PQputCopyData) \
    X(PQputCopyEnd) X(PQresultErrorField) X(PQresultStatus) X(PQsendQuery) X(PQsendQueryParams) X(PQserverVersion) \
    X(PQsetNoticeReceiver) X(PQsetSingleRowMode) X(PQstatus) \
    X(PQtransactionStatus)

#define BROVAN_LIBPQ_EXTERN(name) extern decltype(&::name) name;
BROVAN_LIBPQ_CALLS(BROVAN_LIBPQ_EXTERN)
#undef BROVAN_LIBPQ_EXTERN

// "" once libpq is there, else why not.
const std::string& LoadLibpq();

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's messages end in a line break.
std::string MessageLine(std::string text);
Outcome ResultFailure(const PGresult* r, PGconn* conn);
bool Failed(const PGresult* r);

// Rows of a streamed query taken off the connection before the caller fetched them, their values
// back to back: a single row's own result costs libpq some kilobytes. Blocks of about a megabyte, so
// that rows fetched give their memory back.
struct RowBlock {
    struct Value {
        uint32_t at;
        int32_t length;  // -1: NULL
    };
    int columns = 0;
    size_t rows = 0;
    size_t row = 0;  // the next row to fetch
    std::string data;
    std::vector<Value> values;
};

// A cursor's rows. Outside the caller's transaction a query runs as a plain statement whose rows
// the server streams one by one (single-row mode): the server may plan it in parallel, which it
// never does for a cursor of its own, and holds back when the program reads slower. The connection
// is the stream's until its last row: a statement of the session in between first takes the rest
// of the rows into memory. Inside the caller's transaction a query is read through a cursor of the
// server, some thousands of rows a FETCH: its rows are the transaction's, the connection is free
// between FETCHes, and libpq makes one result of each batch. The server makes a FETCH's rows whole
// before it sends them: a query that fails gives the rows of the batches before the failing one,
// then the failure. A stream's query that fails within its first rows (those OPEN waits for) fails
// the OPEN, as a cursor's first FETCH does; later, its rows before the failure come first.
struct Cursor {
    // A result taken whole: a statement under a savepoint (a tolerant stretch), which a failure
    // returns to, or one that the server cannot read through a cursor.
    Result whole;
    int next = 0;
    // A streamed query: the rows received and not yet fetched; whether the stream is still the
    // connection's is the session's to know.
    bool stream = false;
    std::deque<RowBlock> taken;
    // The cursor on the server: its name there, the batches received and not yet fetched (the row
    // of the first one next), rows of the next FETCH, whether the server has given its last row
    // (for a stream: its last row was received), and the failure that ended it (given after the
    // rows before it).
    std::string server;
    std::deque<Result> batches;
    int row = 0;
    long batchRows = 0;
    bool ended = false;
    std::optional<Outcome> failure;
    // Declared in the caller's transaction, which has not ended yet: its rollback ends the cursor.
    bool inTransaction = false;
};

// The rows of a cursor's first FETCH and the most of a later one: the first answers a short query
// whole without making many rows that a caller reading one row does not take; the later ones grow
// to some thousands of rows. A stream's OPEN waits for as many rows.
constexpr long kFirstBatchRows = 100;
constexpr size_t kRowBlockBytes = size_t{1} << 20;
// How often the rows of a batch being received are taken off the socket while one is handed out.
constexpr int kDrainRows = 256;
constexpr long kBatchRows = 5000;

// A statement's text with $n placeholders and its parameters as texts.
struct BoundStatement {
    std::string text;
    std::vector<std::optional<std::string>> values;
    std::vector<const char*> pointers;
};

// A connection found lost (the server restarted, or ended the session) is made anew with the
// session's ConnectSpec, through the connect it was made by, at the next statement outside a
// transaction; a statement outside a transaction that finds it lost runs once more on the new one.
// Inside the caller's transaction the transaction has failed whole: its statements fail without
// touching the server until its COMMIT (which reports the loss) or ROLLBACK ends it. A COMMIT whose
// answer never came is never sent again. The check looks only at statements that failed.
class PgSession final : public Session {
public:
    // fullConnect: the session came from Connect, so a new connection goes through its checks too.
    // fullConnect: the session came from Connect, so a new connection goes through its checks too.
    PgSession(PGconn* conn, const ConnectSpec& spec, bool fullConnect);
    ~PgSession() override;

    Engine engine() const override { return Engine::Postgres; }
    std::string ServerHost() const override;
    int32_t ServerPort() const override;

    int32_t Execute(std::string_view text, Params in, Targets out) override;
    int32_t Open(std::string_view cursor, std::string_view text, Params in) override;
    int32_t ExecuteImmediate(std::string_view text) override;
    bool copies() const override { return true; }
    int32_t CopyRows(std::string_view table, std::string_view columns, size_t width, Params in) override;
    int32_t Fetch(std::string_view cursor, Targets out) override;
    int32_t Close(std::string_view cursor) override;
    int32_t PrepareDatabase() override;

    int32_t EngineBegin() override;
    int32_t EngineCommit() override;
    int32_t EngineRollback() override;
    bool EngineInTransaction() const override;
    void SetStatementsTolerant(bool on) override;

private:
    // Runs a statement (run() reports its outcome) with the loss check described above the class.
    // One new connection at most a statement: a statement that finds it lost again fails.
    template <class Run>
    int32_t Guarded(Run run) {
        bool reconnected = false;
        if (lost_) {
            if (transactionDepth() > 0) {
                return Report(lostFailure_);
            }
            if (int32_t code = Reconnect(); code != kSqlOk) {
                return code;
            }
            reconnected = true;
        }
        const bool outside = transactionDepth() == 0;
        int32_t code = run();
        if (code >= 0 || !Gone(code)) {
            return code;
        }
        Lose(last());
        if (!outside || reconnected) {
            return Report(lostFailure_);
        }
        if (code = Reconnect(); code != kSqlOk) {
            return code;
        }
        code = run();
        if (code < 0 && Gone(code)) {
            Lose(last());
            return Report(lostFailure_);
        }
        return code;
    }

    // The connection and its loss (pg_connect.cpp).
    bool Gone(int32_t code) const;
    void Lose(const Outcome& why);
    static Outcome LostFailure(const Outcome& why);
    int32_t Reconnect();

    // Statements (pg_session.cpp).
    int32_t ExecuteOnce(std::string_view text, Params in, Targets out);
    int32_t CopyOnce(std::string_view table, std::string_view columns, size_t width, Params in);
    int32_t Plain(const char* text);
    bool Savepoint();
    int32_t Finish(const Result& r, bool guarded);
    int32_t Bind(std::string_view text, Params in, BoundStatement* st);
    int32_t ExecuteBound(const BoundStatement& st, bool guarded, Result* out);
    static Outcome RolledBack();
    static Outcome StoreRow(const PGresult* r, int row, Targets out);

    // Stores a row's values, each given by its column as its text and length (a null text: NULL).
    template <class ValueOf>
    static Outcome StoreValues(int columns, Targets out, ValueOf valueOf) {
        if (Outcome count = ColumnCountOutcome(columns, out.size()); count.sqlcode != kSqlOk) {
            return count;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const auto [text, length] = valueOf(static_cast<int>(i));
            std::string error;
            if (!StoreText(out[i], text, length, &error)) {
                return Failure(kMsgConversion, error);
            }
        }
        return Success();
    }

    // The prepared INSERTs (pg_statement_cache.cpp).
    int32_t Run(std::string_view text, Params in, Result* out);
    // An INSERT of many rows' host variables (a writer's chunk after chunk) stays prepared: planned
    // anew at every run, its many host variables cost more than the rows it stores.
    static constexpr size_t kKeptFrom = 256;
    static constexpr size_t kKept = 4;
    struct Kept {
        std::string text;
        std::string name;
    };
    const std::string* KeptName(const std::string& text) const;
    const std::string* Keep(const std::string& text, std::string name);

    // Cursors, streams and batches (pg_cursor.cpp).
    int32_t OpenOnce(std::string_view cursor, std::string_view text, Params in);
    int32_t OpenStream(const std::string& name, const BoundStatement& st);
    static std::string FetchText(const Cursor& c);
    void SendFetch(const std::string& name, Cursor& c);
    std::vector<Result> Pipelined(const std::vector<const BoundStatement*>& statements);
    void CloseOnServer(const Cursor& c);
    void Collect();
    void Received(Cursor& c, long rows, std::optional<Outcome> failure);
    void Settle();
    Result StreamRow(Cursor& c);
    void EndStream();
    static void KeepRow(Cursor& c, const PGresult* r);
    static Outcome TakenRow(Cursor& c, Targets out);
    void EndTransactionCursors(bool committed);

    PGconn* conn_;
    ConnectSpec spec_;
    bool fullConnect_;
    bool lost_ = false;       // the connection is gone: made anew at the next statement outside a transaction
    Outcome lostFailure_;     // what the statements of a transaction that lost it report
    std::vector<Kept> kept_;  // the most recently prepared last
    int keptCount_ = 0;
    bool savepoint_ = false;
    std::map<std::string, Cursor> cursors_;
    int cursorCount_ = 0;
    std::string streaming_;           // the cursor whose stream has the connection
    std::string fetching_;            // the cursor whose batch is asked for and not yet received
    bool draining_ = false;           // a cursor's end is sent and not yet answered
    bool sentInTransaction_ = false;  // whether the caller's transaction was open when it was sent
};

}  // namespace sql::pg
