// The PostgreSQL engine over libpq. Only a statement of a tolerant stretch of a transaction runs
// under a savepoint (see Session::SetStatementsTolerant): a savepoint costs a round trip and a
// subtransaction, which most transactions, given up at their first failure, do not need.

#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process/shared_library.h"
#include "platform/sql/engines.h"
#include "platform/sql/portable_functions.h"

namespace sql {
namespace {

// libpq is opened at the first PostgreSQL connection: a program on SQLite, and every program until
// its login connects, starts without it and the libraries it pulls in (Kerberos, LDAP, TLS). One
// list of the calls made: each is a pointer of libpq's own name, found when the library opens.
#define BROVAN_LIBPQ_CALLS(X) \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQerrorMessage) X(PQexec) \
    X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQgetResult) X(PQgetisnull) X(PQgetlength) \
    X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQprepare) X(PQresultErrorField) X(PQresultStatus) \
    X(PQsendQueryParams) X(PQsetNoticeReceiver) X(PQsetSingleRowMode) X(PQstatus) \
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

std::string QuotedName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// A notice or warning of the server as one line: "WARNING: text (detail) hint [sqlstate]". It may
// come on the read-ahead thread.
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

// Receives a long query's results on a thread of its own, ahead of the fetches: in single-row mode
// libpq makes a result of every row, about as much work as the fetch does with the row, and the two
// then run side by side. The thread has the connection until it has received the query's end (a
// null result, passed on last); the results not yet taken stay bounded.
class ReadAhead {
  public:
    explicit ReadAhead(PGconn* conn) : thread_([this, conn] { Run(conn); }) {}
    // Waits for the query's end, dropping what was not taken.
    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropping_ = true;
        }
        space_.notify_one();
        thread_.join();
        Clear(queue_);
        Clear(taken_);
        Clear(spent_);
        Clear(spentHere_);
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next result, nullptr at the query's end (which ends the thread).
    PGresult* Next() {
        if (taken_.empty()) {
            // Results are handed over in batches: a wake-up for every row cost more than the row.
            std::unique_lock<std::mutex> lock(mutex_);
            data_.wait(lock, [this] { return queue_.size() >= kBatch || ended_; });
            taken_.swap(queue_);
            spent_.swap(spentHere_);
            lock.unlock();
            space_.notify_one();
        }
        PGresult* r = taken_.front();
        taken_.pop_front();
        return r;
    }

    // A result fetched, to be cleared on the reading thread that made it: freed on this one, each
    // row's memory went back through malloc's locks, which cost more than the whole read ahead.
    void Spent(PGresult* r) { spentHere_.push_back(r); }

  private:
    static constexpr size_t kBatch = 256;
    static constexpr size_t kBound = 8 * kBatch;

    template <typename Results>
    static void Clear(const Results& results) {
        for (PGresult* r : results) {
            PQclear(r);
        }
    }

    void Run(PGconn* conn) {
        for (;;) {
            PGresult* r = PQgetResult(conn);
            std::unique_lock<std::mutex> lock(mutex_);
            space_.wait(lock, [this] { return queue_.size() < kBound || dropping_; });
            if (dropping_ && r != nullptr) {
                lock.unlock();
                PQclear(r);
                continue;
            }
            queue_.push_back(r);
            ended_ = r == nullptr;
            std::vector<PGresult*> spent;
            spent.swap(spent_);
            // The fetching thread waits for a batch or the end; a signal no one waits for costs
            // next to nothing.
            const bool wake = queue_.size() == kBatch || ended_;
            lock.unlock();
            if (wake) {
                data_.notify_one();
            }
            for (PGresult* x : spent) {
                PQclear(x);
            }
            if (r == nullptr) {
                return;
            }
        }
    }

    // Under mutex_: the results received and not yet taken, the ones fetched and not yet cleared,
    // and how far the query has come.
    std::mutex mutex_;
    std::condition_variable data_;
    std::condition_variable space_;
    std::deque<PGresult*> queue_;
    std::vector<PGresult*> spent_;
    bool ended_ = false;     // the query's end is queued
    bool dropping_ = false;  // nothing more is taken
    // The fetching thread's own: results taken, and fetched since it last took.
    std::deque<PGresult*> taken_;
    std::vector<PGresult*> spentHere_;
    std::thread thread_;  // last: started when the rest is made
};

struct Cursor {
    Result rows;  // the whole result
    int next = 0;
    // Taken row by row (libpq's single-row mode) while its query has the connection: the rows
    // received and not yet fetched, whether the server has ended the query, and the failure it
    // ended with (given after the rows before it).
    bool streamed = false;
    std::deque<Result> ahead;
    int aheadRow = 0;  // of the first result ahead
    bool ended = false;
    Result failure;
    // Rows received so far (-1 when no thread could be made); past kReadAheadAfter the rest come
    // through a ReadAhead.
    long received = 0;
    std::unique_ptr<ReadAhead> readAhead;
};

// A query whose rows go on this long is read ahead; a short one costs no thread.
constexpr long kReadAheadAfter = 1000;

// A statement's text with $n placeholders and its parameters as texts.
struct BoundStatement {
    std::string text;
    std::vector<std::optional<std::string>> values;
    std::vector<const char*> pointers;
};

class PgSession final : public Session {
public:
    explicit PgSession(PGconn* conn) : conn_(conn) {}
    ~PgSession() override {
        cursors_.clear();
        PQfinish(conn_);
    }

    Engine engine() const override { return Engine::Postgres; }

    int32_t Execute(std::string_view text, Params in, Targets out) override {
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

    // A cursor takes its rows as the server sends them: a year's lines held whole by libpq took
    // hundreds of megabytes. Another statement while they come first receives the rest. Under a
    // savepoint (a tolerant stretch) the whole result is taken at once, so that a failure can
    // return to it.
    int32_t Open(std::string_view cursor, std::string_view text, Params in) override {
        std::string name(cursor);
        if (cursors_.count(name) != 0) {
            return Report(Failure(kMsgCursorState, "Cursor " + name + " is already open"));
        }
        Settle();
        BoundStatement st;
        if (int32_t code = Bind(text, in, &st); code != kSqlOk) {
            return code;
        }
        const bool inTransaction = EngineInTransaction();
        if (Savepoint()) {
            Result r;
            if (int32_t code = ExecuteBound(st, true, &r); code != kSqlOk) {
                return code;
            }
            Cursor whole;
            whole.rows = std::move(r);
            cursors_[name] = std::move(whole);
            return Report(Success());
        }
        if (PQsendQueryParams(conn_, st.text.c_str(), static_cast<int>(st.pointers.size()), nullptr,
                              st.pointers.data(), nullptr, nullptr, 0) == 0) {
            return Report(ResultFailure(nullptr, conn_));
        }
        PQsetSingleRowMode(conn_);
        streaming_ = name;
        streamInTransaction_ = inTransaction;
        Cursor c;
        c.streamed = true;
        Receive(c);  // the first row, the end or the failure
        if (c.failure != nullptr) {
            return Report(ResultFailure(c.failure.get(), conn_));
        }
        cursors_[name] = std::move(c);
        return Report(Success());
    }

    int32_t Fetch(std::string_view cursor, Targets out) override {
        auto it = cursors_.find(std::string(cursor));
        if (it == cursors_.end()) {
            return Report(Failure(kMsgCursorState, "Cursor " + std::string(cursor) + " is not open"));
        }
        Cursor& c = it->second;
        if (c.streamed) {
            while (c.ahead.empty() && !c.ended) {
                Receive(c);
            }
            if (!c.ahead.empty()) {
                const Result& rows = c.ahead.front();
                Outcome o = StoreRow(rows.get(), c.aheadRow++, out);
                if (c.aheadRow >= PQntuples(rows.get())) {
                    if (c.readAhead != nullptr) {
                        c.readAhead->Spent(c.ahead.front().release());
                    }
                    c.ahead.pop_front();
                    c.aheadRow = 0;
                }
                return Report(std::move(o));
            }
            if (c.failure != nullptr) {
                Outcome o = ResultFailure(c.failure.get(), conn_);
                c.failure.reset();
                return Report(std::move(o));
            }
            return Report(Success(kSqlNoRow));
        }
        if (PQresultStatus(c.rows.get()) != PGRES_TUPLES_OK || c.next >= PQntuples(c.rows.get())) {
            return Report(Success(kSqlNoRow));
        }
        return Report(StoreRow(c.rows.get(), c.next++, out));
    }

    // Closing a cursor that is not open is harmless: the data access closes after a failed OPEN.
    // The rest of a query still coming is received and dropped.
    int32_t Close(std::string_view cursor) override {
        auto it = cursors_.find(std::string(cursor));
        if (it != cursors_.end() && it->first == streaming_) {
            Cursor& c = it->second;
            while (!c.ended) {
                Receive(c);
                c.ahead.clear();
                c.aheadRow = 0;
            }
        }
        if (it != cursors_.end()) {
            cursors_.erase(it);
        }
        return Report(Success());
    }

    int32_t ExecuteImmediate(std::string_view text) override {
        Settle();
        const bool guarded = Savepoint();
        Result r(PQexec(conn_, std::string(text).c_str()));
        return Finish(r, guarded);
    }

    int32_t PrepareDatabase() override { return ExecuteImmediate(PostgresPortableSqlSetup()); }

    int32_t EngineBegin() override { return Plain("BEGIN"); }
    int32_t EngineCommit() override {
        Settle();
        Result r(PQexec(conn_, "COMMIT"));
        savepoint_ = false;
        if (Failed(r.get())) {
            return Report(ResultFailure(r.get(), conn_));
        }
        // A transaction that the server had already aborted answers COMMIT with ROLLBACK.
        if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK") {
            return Report(Failure(SqlStateNumber("40000"), "[40000] The transaction was rolled back by the server"));
        }
        return Report(Success());
    }
    int32_t EngineRollback() override {
        savepoint_ = false;
        return Plain("ROLLBACK");
    }
    bool EngineInTransaction() const override {
        // While a cursor's query runs the connection is busy, not in or out of a transaction.
        return streaming_.empty() ? PQtransactionStatus(conn_) != PQTRANS_IDLE : streamInTransaction_;
    }

    // The end of a tolerant stretch releases its last savepoint: the statements after it are the
    // transaction's own again (a failure of one fails the transaction, as it should).
    void SetStatementsTolerant(bool on) override {
        Session::SetStatementsTolerant(on);
        Settle();
        if (!on && savepoint_ && EngineInTransaction()) {
            Result r(PQexec(conn_, "RELEASE SAVEPOINT brovan_stmt"));
            savepoint_ = false;
        }
    }

private:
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

    // One result of the running query of c.
    void Receive(Cursor& c) {
        if (c.readAhead == nullptr && c.received >= 0 && ++c.received > kReadAheadAfter) {
            try {
                c.readAhead = std::make_unique<ReadAhead>(conn_);
            } catch (const std::system_error&) {
                c.received = -1;  // no thread to be had: the rows are received here, as a short query's
            }
        }
        const auto next = [&] { return c.readAhead != nullptr ? c.readAhead->Next() : PQgetResult(conn_); };
        PGresult* r = next();
        const bool more = r != nullptr;
        const ExecStatusType status = more ? PQresultStatus(r) : PGRES_COMMAND_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            c.ahead.emplace_back(r);
            return;
        }
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            c.ahead.emplace_back(r);  // the rows in one result after all
        } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
            PQclear(r);
        } else {
            c.failure.reset(r);
        }
        // The query is over when libpq has no more results for it.
        while (more && (r = next()) != nullptr) {
            PQclear(r);
        }
        c.readAhead.reset();  // its thread has ended with the query: the connection is free
        c.ended = true;
        streaming_.clear();
    }

    // Receives the rest of a cursor's query so that the connection can take another statement.
    void Settle() {
        if (streaming_.empty()) {
            return;
        }
        // The streaming cursor is open: it is entered before its first row and closed after its end.
        Cursor& c = cursors_.find(streaming_)->second;
        while (!c.ended) {
            Receive(c);
        }
    }

    static Outcome StoreRow(const PGresult* r, int row, Targets out) {
        if (Outcome count = ColumnCountOutcome(PQnfields(r), out.size()); count.sqlcode != kSqlOk) {
            return count;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const int col = static_cast<int>(i);
            std::string error;
            bool ok = PQgetisnull(r, row, col)
                          ? StoreText(out[i], nullptr, 0, &error)
                          : StoreText(out[i], PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)),
                                      &error);
            if (!ok) {
                return Failure(kMsgConversion, error);
            }
        }
        return Success();
    }

    PGconn* conn_;
    std::vector<Kept> kept_;  // the most recently prepared last
    int keptCount_ = 0;
    bool savepoint_ = false;
    std::map<std::string, Cursor> cursors_;
    std::string streaming_;  // the cursor whose query has the connection
    bool streamInTransaction_ = false;
};

}  // namespace

std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome) {
    if (const std::string& failure = LoadLibpq(); !failure.empty()) {
        outcome = Failure(SqlStateNumber("08001"), "[08001] " + failure);
        return nullptr;
    }
    std::vector<const char*> keys;
    std::vector<const char*> values;
    std::string port = spec.port > 0 ? std::to_string(spec.port) : std::string();
    // Values point into spec, port or literals, which outlive the connect call.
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
    // SQLite waits for another writer.
    const std::string settings = "SET jit = off; SET extra_float_digits = 1; SET search_path = " +
                                 QuotedName(spec.schema) + ", pg_catalog; SET lock_timeout = " +
                                 std::to_string(spec.busyTimeoutMs > 0 ? spec.busyTimeoutMs : 1);
    Result set(PQexec(conn, settings.c_str()));
    if (Failed(set.get())) {
        outcome = ResultFailure(set.get(), conn);
        PQfinish(conn);
        return nullptr;
    }
    outcome = Success();
    return std::make_unique<PgSession>(conn);
}

}  // namespace sql
