// The PostgreSQL engine over libpq. Only a statement of a tolerant stretch of a transaction runs
// under a savepoint (see Session::SetStatementsTolerant): a savepoint costs a round trip and a
// subtransaction, which most transactions, given up at their first failure, do not need.

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/shared_library.h"
#include "platform/sql/engines.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/upkeep.h"

namespace sql {
namespace {

// libpq is opened at the first PostgreSQL connection: a program on SQLite, and every program until
// its login connects, starts without it and the libraries it pulls in (Kerberos, LDAP, TLS). One
// list of the calls made: each is a pointer of libpq's own name, found when the library opens.
#define BROVAN_LIBPQ_CALLS(X) \
    X(PQcancel) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconsumeInput) X(PQenterPipelineMode) \
    X(PQerrorMessage) X(PQexec) X(PQexitPipelineMode) X(PQpipelineSync) X(PQfreeCancel) X(PQgetCancel) \
    X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQisBusy) \
    X(PQgetvalue) X(PQhost) X(PQnfields) X(PQntuples) X(PQpingParams) X(PQport) X(PQprepare) \
    X(PQresultErrorField) X(PQresultStatus) X(PQsendQuery) X(PQsendQueryParams) X(PQserverVersion) \
    X(PQsetNoticeReceiver) X(PQsetSingleRowMode) X(PQstatus) \
    X(PQtransactionStatus)

BROVAN_LIBPQ_CALLS(BROVAN_LIBRARY_POINTER)

// "" once libpq is there, else why not.
const std::string& LoadLibpq() {
    static const std::string failure =
        OpenLibraryFunctions("libpq.so.5", {BROVAN_LIBPQ_CALLS(BROVAN_LIBRARY_FUNCTION)});
    return failure;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's messages end in a line break.
std::string MessageLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

Outcome ResultFailure(const PGresult* r, PGconn* conn) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = MessageLine(primary ? primary : PQerrorMessage(conn));
    const char* sqlstate = state ? state : "08006";
    std::string message;
    message.append("[").append(sqlstate).append("] ").append(text);
    return Failure(SqlStateNumber(sqlstate), std::move(message));
}

bool Failed(const PGresult* r) {
    ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK;
}

// A notice or warning of the server as one line: "WARNING: text (detail) hint [sqlstate]".
void ReceiveNotice(void*, const PGresult* r) {
    const ServerNoticeSink sink = CurrentServerNoticeSink();
    if (sink == nullptr || r == nullptr) {
        return;
    }
    const auto field = [r](int code) {
        const char* v = PQresultErrorField(r, code);
        return MessageLine(v != nullptr ? v : "");
    };
    const std::string severity = field(PG_DIAG_SEVERITY_NONLOCALIZED);
    std::string line = (severity.empty() ? std::string("NOTICE") : severity) + ": " + field(PG_DIAG_MESSAGE_PRIMARY);
    if (const std::string detail = field(PG_DIAG_MESSAGE_DETAIL); !detail.empty()) {
        line += " (" + detail + ")";
    }
    if (const std::string hint = field(PG_DIAG_MESSAGE_HINT); !hint.empty()) {
        line += " " + hint;
    }
    if (const std::string state = field(PG_DIAG_SQLSTATE); !state.empty()) {
        line += " [" + state + "]";
    }
    sink(severity == "WARNING" ? ServerNoticeLevel::Warning : ServerNoticeLevel::Notice, line);
}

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
    PgSession(PGconn* conn, const ConnectSpec& spec, bool fullConnect)
        : conn_(conn), spec_(spec), fullConnect_(fullConnect) {
        // The caller's progress may be gone by the time of a reconnect; the mark makes that quick.
        spec_.textOrderProgress = nullptr;
        spec_.engine = Engine::Postgres;
    }
    ~PgSession() override {
        cursors_.clear();
        PQfinish(conn_);
    }

    Engine engine() const override { return Engine::Postgres; }
    std::string ServerHost() const override {
        const char* host = PQhost(conn_);
        return host != nullptr ? host : "";
    }
    int32_t ServerPort() const override {
        const char* port = PQport(conn_);
        return port != nullptr ? static_cast<int32_t>(std::strtol(port, nullptr, 10)) : 0;
    }

    int32_t Execute(std::string_view text, Params in, Targets out) override {
        return Guarded([&] { return ExecuteOnce(text, in, out); });
    }

    int32_t Open(std::string_view cursor, std::string_view text, Params in) override {
        if (cursors_.count(std::string(cursor)) != 0) {
            return Report(Failure(kMsgCursorState, "Cursor " + std::string(cursor) + " is already open"));
        }
        return Guarded([&] { return OpenOnce(cursor, text, in); });
    }

    int32_t ExecuteImmediate(std::string_view text) override {
        return Guarded([&] {
            Settle();
            const bool guarded = Savepoint();
            Result r(PQexec(conn_, std::string(text).c_str()));
            return Finish(r, guarded);
        });
    }

private:
    int32_t ExecuteOnce(std::string_view text, Params in, Targets out) {
        Result r;
        if (int32_t code = Run(text, in, &r); code != kSqlOk) {
            return code;
        }
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
            if (PQntuples(r.get()) == 0) {
                return Report(Success(kSqlNoRow));
            }
            return Report(StoreRow(r.get(), 0, out));
        }
        std::string kw = FirstKeyword(text);
        const char* tuples = PQcmdTuples(r.get());
        bool dml = kw == "INSERT" || kw == "UPDATE" || kw == "DELETE";
        return Report(Success(dml && tuples[0] == '0' && tuples[1] == '\0' ? kSqlNoRow : kSqlOk));
    }

    // Outside a transaction a query is streamed; in one, its cursor is kept WITH HOLD, so that it
    // reads on after the commit.
    int32_t OpenOnce(std::string_view cursor, std::string_view text, Params in) {
        std::string name(cursor);
        Settle();
        BoundStatement st;
        if (int32_t code = Bind(text, in, &st); code != kSqlOk) {
            return code;
        }
        const bool guarded = Savepoint();
        const std::string kw = FirstKeyword(text);
        if (guarded || (kw != "SELECT" && kw != "WITH" && kw != "VALUES")) {
            Result r;
            if (int32_t code = ExecuteBound(st, guarded, &r); code != kSqlOk) {
                return code;
            }
            Cursor whole;
            whole.whole = std::move(r);
            cursors_[name] = std::move(whole);
            return Report(Success());
        }
        if (!EngineInTransaction()) {
            return OpenStream(name, st);
        }
        Cursor c;
        c.server = "brovan_cursor_" + std::to_string(++cursorCount_);
        c.batchRows = kFirstBatchRows;
        c.inTransaction = true;
        // The DECLARE and the first FETCH go in one round trip.
        const BoundStatement fetch{FetchText(c), {}, {}};
        st.text = "DECLARE " + c.server + " NO SCROLL CURSOR WITH HOLD FOR " + st.text;
        std::vector<Result> results = Pipelined({&st, &fetch});
        for (const Result& r : results) {
            if (Failed(r.get())) {
                // Failed before its first row: no cursor, as a statement that fails.
                return Report(ResultFailure(r.get(), conn_));
            }
        }
        Cursor& opened = cursors_[name] = std::move(c);
        Result& rows = results.back();
        const long count = PQntuples(rows.get());
        if (count > 0) {
            opened.batches.push_back(std::move(rows));
        }
        Received(opened, count, std::nullopt);
        return Report(Success());
    }

    // OPEN waits for the stream's first rows, so that a short query is received whole and one
    // failing at once fails its OPEN.
    int32_t OpenStream(const std::string& name, const BoundStatement& st) {
        if (PQsendQueryParams(conn_, st.text.c_str(), static_cast<int>(st.pointers.size()), nullptr,
                              st.pointers.data(), nullptr, nullptr, 0) == 0) {
            return Report(ResultFailure(nullptr, conn_));
        }
        PQsetSingleRowMode(conn_);
        streaming_ = name;
        Cursor& c = cursors_[name];
        c.stream = true;
        for (long n = 0; n < kFirstBatchRows && streaming_ == name; ++n) {
            if (Result r = StreamRow(c)) {
                KeepRow(c, r.get());
            }
        }
        if (c.failure) {
            Outcome o = std::move(*c.failure);
            cursors_.erase(name);
            return Report(std::move(o));
        }
        return Report(Success());
    }

public:
    int32_t Fetch(std::string_view cursor, Targets out) override {
        std::string name(cursor);
        auto it = cursors_.find(name);
        if (it == cursors_.end()) {
            return Report(Failure(kMsgCursorState, "Cursor " + name + " is not open"));
        }
        Cursor& c = it->second;
        if (c.server.empty() && !c.stream) {
            if (PQresultStatus(c.whole.get()) != PGRES_TUPLES_OK || c.next >= PQntuples(c.whole.get())) {
                return Report(Success(kSqlNoRow));
            }
            return Report(StoreRow(c.whole.get(), c.next++, out));
        }
        if (c.stream) {
            if (!c.taken.empty()) {
                return Report(TakenRow(c, out));
            }
            if (streaming_ == name) {
                if (Result r = StreamRow(c)) {
                    return Report(StoreRow(r.get(), 0, out));
                }
            }
        }
        while (c.batches.empty() && !c.ended) {
            if (fetching_ != name) {
                Settle();
                if (EngineInTransaction() && statementsTolerant()) {
                    // A tolerant stretch returns a failed FETCH to its savepoint, as any statement.
                    const bool guarded = Savepoint();
                    SendFetch(name, c);
                    Collect();
                    if (c.failure && guarded) {
                        Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT brovan_stmt"));
                        savepoint_ = !Failed(back.get());
                    }
                    continue;
                }
                SendFetch(name, c);
            }
            Collect();
        }
        if (c.batches.empty()) {
            if (c.failure) {
                Outcome o = std::move(*c.failure);
                c.failure.reset();
                if (!lost_ && o.messageNumber != kMsgConnectionLost && Gone(o.sqlcode)) {
                    // The cursor ends with the loss; the session's next statement finds it.
                    Lose(o);
                    o = lostFailure_;
                }
                return Report(std::move(o));
            }
            return Report(Success(kSqlNoRow));
        }
        // The next batch is asked for as this one is handed out: the server reads it meanwhile.
        if (c.batches.size() == 1 && c.row == 0 && !c.ended && fetching_.empty() && !draining_ &&
            streaming_.empty() && !(EngineInTransaction() && statementsTolerant())) {
            SendFetch(name, c);
        }
        const Result& rows = c.batches.front();
        // While this batch is handed out, what has come of the next one is taken off the socket
        // now and then: a full socket would stop the server until the whole batch had been handed
        // out, and both would wait for each other in turn.
        if (!fetching_.empty() && c.row % kDrainRows == 0) {
            PQconsumeInput(conn_);
        }
        Outcome o = StoreRow(rows.get(), c.row++, out);
        if (c.row >= PQntuples(rows.get())) {
            c.batches.pop_front();
            c.row = 0;
        }
        return Report(std::move(o));
    }

    // Closing a cursor that is not open is harmless: the data access closes after a failed OPEN.
    // The server's cursor is closed before its query has gone on: the rest of the rows are never
    // read. A batch already asked for is received first. A stream under way is cancelled.
    int32_t Close(std::string_view cursor) override {
        std::string name(cursor);
        auto it = cursors_.find(name);
        if (it == cursors_.end()) {
            return Report(Success());
        }
        if (streaming_ == name) {
            EndStream();
        } else if (!it->second.server.empty()) {
            Settle();
            if (!it->second.ended) {
                CloseOnServer(it->second);
            }
        }
        cursors_.erase(it);
        return Report(Success());
    }

    // A new database: its text order is recorded before its first index, so that its first connect
    // finds it current.
    int32_t PrepareDatabase() override {
        return ExecuteImmediate(PostgresPortableSqlSetup() + PostgresNewTextOrderSql());
    }

    int32_t EngineBegin() override {
        return Guarded([&] { return Plain("BEGIN"); });
    }
    int32_t EngineCommit() override {
        if (lost_) {
            // The server ended the transaction with the connection.
            return Report(lostFailure_);
        }
        Settle();
        Result r(PQexec(conn_, "COMMIT"));
        savepoint_ = false;
        const bool failed = Failed(r.get()) || std::string_view(PQcmdStatus(r.get())) == "ROLLBACK";
        EndTransactionCursors(!failed);
        if (Failed(r.get())) {
            Outcome o = ResultFailure(r.get(), conn_);
            if (Gone(o.sqlcode)) {
                Lose(o);
                return Report(Failure(kMsgCommitOutcomeUnknown,
                                      "Connection to the server lost during COMMIT, the transaction may or may not "
                                      "be stored: " +
                                          o.message));
            }
            return Report(std::move(o));
        }
        // A transaction that the server had already aborted answers COMMIT with ROLLBACK.
        if (failed) {
            return Report(RolledBack());
        }
        return Report(Success());
    }
    int32_t EngineRollback() override {
        savepoint_ = false;
        if (lost_) {
            EndTransactionCursors(false);
            return Report(Success());
        }
        int32_t code = Plain("ROLLBACK");
        EndTransactionCursors(false);
        if (code < 0 && Gone(code)) {
            // The transaction ended with the connection: rolled back all the same.
            Lose(last());
            code = Report(Success());
        }
        return code;
    }
    bool EngineInTransaction() const override {
        if (lost_) {
            return false;
        }
        // A stream runs outside the caller's transaction only; while a statement of the session is
        // under way the connection is busy, and the caller's state is the one it was sent in.
        if (!streaming_.empty()) {
            return false;
        }
        if (!fetching_.empty() || draining_) {
            return sentInTransaction_;
        }
        return PQtransactionStatus(conn_) != PQTRANS_IDLE;
    }

    // The end of a tolerant stretch releases its last savepoint: the statements after it are the
    // transaction's own again (a failure of one fails the transaction, as it should).
    void SetStatementsTolerant(bool on) override {
        Session::SetStatementsTolerant(on);
        if (lost_) {
            savepoint_ = false;
            return;
        }
        Settle();
        if (!on && savepoint_ && EngineInTransaction()) {
            Result r(PQexec(conn_, "RELEASE SAVEPOINT brovan_stmt"));
            savepoint_ = false;
        }
    }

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

    // A failed statement's sqlcode tells whether the connection is gone (the failure path only).
    bool Gone(int32_t code) const { return PQstatus(conn_) == CONNECTION_BAD || IsConnectionLost(code); }

    // What belonged to the lost connection is forgotten: its prepared statements, savepoint and
    // cursors on the server (each ends with the loss after the rows already received).
    void Lose(const Outcome& why) {
        lost_ = true;
        lostFailure_ = LostFailure(why);
        kept_.clear();
        savepoint_ = false;
        streaming_.clear();
        fetching_.clear();
        draining_ = false;
        sentInTransaction_ = false;
        for (auto& [name, c] : cursors_) {
            c.inTransaction = false;
            if (!c.server.empty() && !c.ended) {
                c.ended = true;
                c.failure = lostFailure_;
            }
        }
    }

    static Outcome LostFailure(const Outcome& why) {
        return Failure(kMsgConnectionLost, "Connection to the server lost, the transaction is not stored: " + why.message);
    }

    // A new connection with the session's spec in place of the lost one; the connect's failure as
    // the statement's otherwise.
    int32_t Reconnect() {
        Outcome outcome;
        std::unique_ptr<Session> fresh =
            fullConnect_ ? Connect(spec_, outcome) : ConnectPostgres(spec_, outcome, std::string(), nullptr);
        if (fresh == nullptr) {
            return Report(std::move(outcome));
        }
        // The lost connection goes with the fresh session.
        std::swap(conn_, static_cast<PgSession&>(*fresh).conn_);
        lost_ = false;
        return kSqlOk;
    }

    int32_t Plain(const char* text) {
        Settle();
        Result r(PQexec(conn_, text));
        if (Failed(r.get())) {
            return Report(ResultFailure(r.get(), conn_));
        }
        return Report(Success());
    }

    // Sets the savepoint of the next statement where the caller tolerates its failure; true when the
    // statement runs under it.
    bool Savepoint() {
        if (!EngineInTransaction()) {
            savepoint_ = false;
            return false;
        }
        if (!statementsTolerant()) {
            return false;
        }
        Result r(PQexec(conn_, savepoint_ ? "RELEASE SAVEPOINT brovan_stmt; SAVEPOINT brovan_stmt"
                                          : "SAVEPOINT brovan_stmt"));
        savepoint_ = !Failed(r.get());
        return savepoint_;
    }

    // The outcome of a statement; a failure of a guarded one returns the transaction to its
    // savepoint, any other failure leaves the transaction failed.
    int32_t Finish(const Result& r, bool guarded) {
        if (Failed(r.get())) {
            Outcome o = ResultFailure(r.get(), conn_);
            if (guarded) {
                Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT brovan_stmt"));
                savepoint_ = !Failed(back.get());
            }
            return Report(std::move(o));
        }
        return Report(Success());
    }

    int32_t Bind(std::string_view text, Params in, BoundStatement* st) {
        if (Outcome count = ParamCountOutcome(text, in.size()); count.sqlcode != kSqlOk) {
            return Report(std::move(count));
        }
        st->values.resize(in.size());
        st->pointers.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            std::string error;
            st->values[i] = InputText(in[i], &error);
            if (!error.empty()) {
                return Report(Failure(kMsgBadDateTime, error));
            }
            st->pointers[i] = st->values[i] ? st->values[i]->c_str() : nullptr;
        }
        st->text = DollarPlaceholders(text);
        return kSqlOk;
    }

    int32_t ExecuteBound(const BoundStatement& st, bool guarded, Result* out) {
        // Parameter types are left to the server (type 0), as a literal would be: a key compares
        // with a text column blind to trailing blanks, a number goes into any numeric column.
        out->reset(PQexecParams(conn_, st.text.c_str(), static_cast<int>(st.pointers.size()), nullptr,
                                st.pointers.data(), nullptr, nullptr, 0));
        return Finish(*out, guarded);
    }

    int32_t Run(std::string_view text, Params in, Result* out) {
        Settle();
        BoundStatement st;
        if (int32_t code = Bind(text, in, &st); code != kSqlOk) {
            return code;
        }
        const bool guarded = Savepoint();
        if (st.pointers.size() < kKeptFrom || FirstKeyword(text) != "INSERT") {
            return ExecuteBound(st, guarded, out);
        }
        const std::string* name = KeptName(st.text);
        if (name == nullptr) {
            std::string fresh = "brovan_kept_" + std::to_string(++keptCount_);
            Result prepared(PQprepare(conn_, fresh.c_str(), st.text.c_str(), static_cast<int>(st.pointers.size()),
                                      nullptr));
            if (Failed(prepared.get())) {
                return Finish(prepared, guarded);
            }
            name = Keep(st.text, std::move(fresh));
        }
        out->reset(PQexecPrepared(conn_, name->c_str(), static_cast<int>(st.pointers.size()), st.pointers.data(),
                                  nullptr, nullptr, 0));
        return Finish(*out, guarded);
    }

    // An INSERT of many rows' host variables (a writer's chunk after chunk) stays prepared: planned
    // anew at every run, its many host variables cost more than the rows it stores.
    static constexpr size_t kKeptFrom = 256;
    static constexpr size_t kKept = 4;
    struct Kept {
        std::string text;
        std::string name;
    };

    const std::string* KeptName(const std::string& text) const {
        for (const Kept& k : kept_) {
            if (k.text == text) {
                return &k.name;
            }
        }
        return nullptr;
    }

    const std::string* Keep(const std::string& text, std::string name) {
        if (kept_.size() == kKept) {
            // A prepared statement is no part of the transaction: its DEALLOCATE fails only where
            // the transaction already has.
            Result gone(PQexec(conn_, ("DEALLOCATE " + kept_.front().name).c_str()));
            kept_.erase(kept_.begin());
        }
        kept_.push_back({text, std::move(name)});
        return &kept_.back().name;
    }

    static std::string FetchText(const Cursor& c) {
        return "FETCH FORWARD " + std::to_string(c.batchRows) + " FROM " + c.server;
    }

    // Asks the server for the cursor's next batch; Collect receives it.
    void SendFetch(const std::string& name, Cursor& c) {
        sentInTransaction_ = EngineInTransaction();
        if (PQsendQuery(conn_, FetchText(c).c_str()) == 0) {
            c.failure = ResultFailure(nullptr, conn_);
            c.ended = true;
            return;
        }
        fetching_ = name;
    }

    // Runs the statements in one round trip (libpq's pipeline): the result of each, null where it
    // could not be sent; the ones after a failure answer PGRES_PIPELINE_ABORTED.
    std::vector<Result> Pipelined(const std::vector<const BoundStatement*>& statements) {
        std::vector<Result> results(statements.size());
        if (PQenterPipelineMode(conn_) == 0) {
            return results;
        }
        size_t sent = 0;
        while (sent < statements.size()) {
            const BoundStatement& st = *statements[sent];
            if (PQsendQueryParams(conn_, st.text.c_str(), static_cast<int>(st.pointers.size()), nullptr,
                                  st.pointers.data(), nullptr, nullptr, 0) == 0) {
                break;
            }
            ++sent;
        }
        if (PQpipelineSync(conn_) != 0) {
            for (size_t i = 0; i < sent; ++i) {
                while (PGresult* r = PQgetResult(conn_)) {
                    if (results[i] == nullptr) {
                        results[i].reset(r);
                    } else {
                        PQclear(r);
                    }
                }
            }
            while (PGresult* r = PQgetResult(conn_)) {
                const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (sync) {
                    break;
                }
            }
        }
        PQexitPipelineMode(conn_);
        return results;
    }

    // Sends the end of the cursor on the server, not waiting: the next statement receives the
    // answer.
    void CloseOnServer(const Cursor& c) {
        sentInTransaction_ = EngineInTransaction();
        draining_ = PQsendQuery(conn_, ("CLOSE " + c.server).c_str()) != 0;
    }

    // Receives what the session has sent and not yet received: a cursor's batch, or the end of a
    // cursor.
    void Collect() {
        if (draining_) {
            draining_ = false;
            while (PGresult* r = PQgetResult(conn_)) {
                PQclear(r);
            }
            return;
        }
        if (fetching_.empty()) {
            return;
        }
        const std::string name = std::move(fetching_);
        fetching_.clear();
        Cursor& c = cursors_.find(name)->second;
        long rows = 0;
        std::optional<Outcome> failure;
        while (PGresult* r = PQgetResult(conn_)) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) {
                rows += PQntuples(r);
                c.batches.emplace_back(r);
            } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failure) {
                failure = ResultFailure(r, conn_);
                PQclear(r);
            } else {
                PQclear(r);
            }
        }
        Received(c, rows, std::move(failure));
    }

    // A batch of the cursor's has come: `rows` rows, or the failure that ends the cursor.
    void Received(Cursor& c, long rows, std::optional<Outcome> failure) {
        if (failure) {
            c.failure = std::move(failure);
            c.ended = true;
            return;
        }
        const bool last = rows < c.batchRows;
        c.batchRows = std::min(c.batchRows * 10, kBatchRows);
        if (last) {
            c.ended = true;
            CloseOnServer(c);
        }
    }

    // Makes the connection free for another statement: a stream's rest is taken into memory, and
    // what was sent is received. A stream's failure on the way is its cursor's; a lost connection
    // there is the statement's to find.
    void Settle() {
        if (!streaming_.empty()) {
            Cursor& c = cursors_.find(streaming_)->second;
            while (Result r = StreamRow(c)) {
                KeepRow(c, r.get());
            }
            if (c.failure && c.failure->messageNumber != kMsgConnectionLost && Gone(c.failure->sqlcode)) {
                c.failure = LostFailure(*c.failure);
            }
        }
        while (!fetching_.empty() || draining_) {
            Collect();
        }
    }

    // The stream's next row; null at its end, the cursor then ended (with the failure that ended
    // it) and the connection free.
    Result StreamRow(Cursor& c) {
        Result r(PQgetResult(conn_));
        if (r != nullptr && PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE) {
            return r;
        }
        if (r == nullptr || Failed(r.get())) {
            c.failure = ResultFailure(r.get(), conn_);
        }
        while (PGresult* rest = PQgetResult(conn_)) {
            PQclear(rest);
        }
        c.ended = true;
        streaming_.clear();
        return nullptr;
    }

    // Ends the stream before its last row: what has come is dropped, and a query still under way
    // is cancelled rather than read to its end (a cancel that comes after the end does nothing).
    void EndStream() {
        streaming_.clear();
        PQconsumeInput(conn_);
        while (PQisBusy(conn_) == 0) {
            PGresult* r = PQgetResult(conn_);
            if (r == nullptr) {
                return;
            }
            PQclear(r);
        }
        if (PGcancel* cancel = PQgetCancel(conn_)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
        while (PGresult* r = PQgetResult(conn_)) {
            PQclear(r);
        }
    }

    static void KeepRow(Cursor& c, const PGresult* r) {
        if (c.taken.empty() || c.taken.back().data.size() >= kRowBlockBytes) {
            c.taken.emplace_back().columns = PQnfields(r);
        }
        RowBlock& b = c.taken.back();
        for (int col = 0; col < b.columns; ++col) {
            if (PQgetisnull(r, 0, col)) {
                b.values.push_back({0, -1});
                continue;
            }
            const int length = PQgetlength(r, 0, col);
            b.values.push_back({static_cast<uint32_t>(b.data.size()), length});
            b.data.append(PQgetvalue(r, 0, col), static_cast<size_t>(length));
        }
        ++b.rows;
    }

    static Outcome TakenRow(Cursor& c, Targets out) {
        RowBlock& b = c.taken.front();
        const RowBlock::Value* values = b.values.data() + b.row * static_cast<size_t>(b.columns);
        Outcome o = StoreValues(b.columns, out, [&](int col) {
            const RowBlock::Value& v = values[col];
            return v.length < 0 ? std::pair<const char*, size_t>(nullptr, 0)
                                : std::pair<const char*, size_t>(b.data.data() + v.at, static_cast<size_t>(v.length));
        });
        if (++b.row >= b.rows) {
            c.taken.pop_front();
        }
        return o;
    }

    static Outcome RolledBack() {
        return Failure(SqlStateNumber("40000"), "[40000] The transaction was rolled back by the server");
    }

    // The caller's transaction has ended: committed, its cursors are kept by the server (WITH
    // HOLD); rolled back, the server has dropped them, and each gives its failure after the rows
    // already received.
    void EndTransactionCursors(bool committed) {
        for (auto& [name, c] : cursors_) {
            if (!c.inTransaction) {
                continue;
            }
            c.inTransaction = false;
            if (!committed && !c.ended) {
                c.ended = true;
                c.failure = Failure(SqlStateNumber("34000"),
                                    "[34000] Cursor " + name + " ended with the rollback of its transaction");
            }
        }
    }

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

    static Outcome StoreRow(const PGresult* r, int row, Targets out) {
        return StoreValues(PQnfields(r), out, [&](int col) {
            return PQgetisnull(r, row, col) ? std::pair<const char*, size_t>(nullptr, 0)
                                            : std::pair<const char*, size_t>(PQgetvalue(r, row, col),
                                                                             static_cast<size_t>(PQgetlength(r, row, col)));
        });
    }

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

}  // namespace

std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome) {
    return ConnectPostgres(spec, outcome, std::string(), nullptr);
}

std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome, const std::string& first,
                                         std::vector<std::string>* row) {
    if (row != nullptr) {
        row->clear();
    }
    if (const std::string& failure = LoadLibpq(); !failure.empty()) {
        outcome = Failure(SqlStateNumber("08001"), "[08001] " + failure);
        return nullptr;
    }
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const std::string port = !spec.ports.empty() ? spec.ports
                             : spec.port > 0     ? std::to_string(spec.port)
                                                 : std::string();
    const std::string timeout = spec.connectTimeoutS > 0 ? std::to_string(spec.connectTimeoutS) : std::string();
    const std::string idle = std::to_string(spec.keepaliveIdleS > 0 ? spec.keepaliveIdleS : 30);
    // Values point into spec, the texts above or literals, which outlive the connect call.
    auto add = [&](const char* k, const char* v) {
        if (v[0] != '\0') {
            keys.push_back(k);
            values.push_back(v);
        }
    };
    if (!spec.conninfo.empty()) {
        add("dbname", spec.conninfo.c_str());  // libpq expands a connection string given as dbname
    } else {
        add("host", spec.host.c_str());
        add("port", port.c_str());
        add("dbname", spec.database.c_str());
        if (!spec.integrated) {
            add("user", spec.user.c_str());
            add("password", spec.password.c_str());
        }
    }
    // After the connection string, so that the program's bounds hold whatever it says.
    add("target_session_attrs", spec.targetSession.c_str());
    add("connect_timeout", timeout.c_str());
    add("keepalives", "1");
    add("keepalives_idle", idle.c_str());
    add("keepalives_interval", "10");
    add("keepalives_count", "3");
    add("client_encoding", "UTF8");
    add("application_name", "brovan");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        std::string msg = "[08001] " + MessageLine(conn ? PQerrorMessage(conn) : "out of memory");
        outcome = Failure(SqlStateNumber("08001"), std::move(msg));
        PQfinish(conn);
        return nullptr;
    }
    // Server notices (a COMMIT warning, cascading drops, a collation's version mismatch) are no
    // outcome: they go to the program's sink, never to stderr.
    PQsetNoticeReceiver(conn, ReceiveNotice, nullptr);
    // No JIT compilation: a statement over a year's lines passes its cost thresholds, and compiling
    // the few rows' statements of the programs takes longer than running them. Doubles come as
    // their shortest exact text (a role or database with extra_float_digits 0 sent 15 digits). The
    // programs' schema comes first, so that their functions are found whatever the role's path and
    // ROUND(x) is theirs, not pg_catalog's. A lock another session holds is waited for as long as
    // SQLite waits for another writer. Cursors are planned for all their rows, as the programs read
    // them (the server's default plans for a tenth). The server probes a quiet client as the client
    // probes it, and from version 14 checks during a statement that its client is still there: a
    // dead program's statement ends instead of holding its locks until it finishes.
    std::string settings =
        "SET jit = off; SET cursor_tuple_fraction = 1; SET extra_float_digits = 1; SET search_path = " +
        QuotedName(spec.schema) + ", pg_catalog; SET lock_timeout = " +
        std::to_string(spec.busyTimeoutMs > 0 ? spec.busyTimeoutMs : 1) + "; SET tcp_keepalives_idle = " + idle +
        "; SET tcp_keepalives_interval = 10; SET tcp_keepalives_count = 3";
    if (PQserverVersion(conn) >= 140000) {
        settings += "; SET client_connection_check_interval = " + std::to_string(std::max(spec.clientCheckMs, 0));
    }
    const bool withFirst = !first.empty() && row != nullptr;
    Result set(PQexec(conn, (withFirst ? settings + "; " + first : settings).c_str()));
    if (withFirst && !Failed(set.get())) {
        if (PQntuples(set.get()) > 0) {
            for (int i = 0; i < PQnfields(set.get()); ++i) {
                row->emplace_back(PQgetvalue(set.get(), 0, i));
            }
        }
    } else if (withFirst) {
        // The statements ran as one implicit transaction, so the settings went with the failure.
        set.reset(PQexec(conn, settings.c_str()));
    }
    if (Failed(set.get())) {
        outcome = ResultFailure(set.get(), conn);
        PQfinish(conn);
        return nullptr;
    }
    outcome = Success();
    return std::make_unique<PgSession>(conn, spec, row != nullptr);
}

bool ServerAway(const ConnectSpec& spec) {
    if (spec.engine != Engine::Postgres || !LoadLibpq().empty()) {
        return false;
    }
    const std::string port = spec.port > 0 ? std::to_string(spec.port) : std::string();
    // A host that drops what is sent to it is taken for away after a while, not after the system's
    // TCP timeout.
    const std::string timeout = "5";
    std::vector<const char*> keys;
    std::vector<const char*> values;
    // Values point into spec, port and timeout, which outlive the ping.
    const auto add = [&](const char* k, const std::string& v) {
        if (!v.empty()) {
            keys.push_back(k);
            values.push_back(v.c_str());
        }
    };
    add("dbname", spec.conninfo.empty() ? spec.database : spec.conninfo);
    if (spec.conninfo.empty()) {
        add("host", spec.host);
        add("port", port);
    }
    add("connect_timeout", timeout);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const PGPing ping = PQpingParams(keys.data(), values.data(), 1);
    return ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT;
}

}  // namespace sql
