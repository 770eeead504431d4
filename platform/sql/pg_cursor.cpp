// The PostgreSQL session's cursors: a query outside the caller's transaction streamed row by row,
// one inside it read through a server cursor batch after batch, the next batch asked for while one
// is handed out, and what becomes of the cursors when the transaction ends. How a cursor holds its
// rows is described at Cursor (pg_session_internal.h).

#include <libpq-fe.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sql/engines.h"
#include "platform/sql/pg_session_internal.h"

namespace sql::pg {

int32_t PgSession::Open(std::string_view cursor, std::string_view text, Params in) {
    if (cursors_.count(std::string(cursor)) != 0) {
        return Report(Failure(kMsgCursorState, "Cursor " + std::string(cursor) + " is already open"));
    }
    return Guarded([&] { return OpenOnce(cursor, text, in); });
}

// Outside a transaction a query is streamed; in one, its cursor is kept WITH HOLD, so that it
// reads on after the commit.
int32_t PgSession::OpenOnce(std::string_view cursor, std::string_view text, Params in) {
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
int32_t PgSession::OpenStream(const std::string& name, const BoundStatement& st) {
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

int32_t PgSession::Fetch(std::string_view cursor, Targets out) {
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
int32_t PgSession::Close(std::string_view cursor) {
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

std::string PgSession::FetchText(const Cursor& c) {
    return "FETCH FORWARD " + std::to_string(c.batchRows) + " FROM " + c.server;
}

// Asks the server for the cursor's next batch; Collect receives it.
void PgSession::SendFetch(const std::string& name, Cursor& c) {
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
std::vector<Result> PgSession::Pipelined(const std::vector<const BoundStatement*>& statements) {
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
void PgSession::CloseOnServer(const Cursor& c) {
    sentInTransaction_ = EngineInTransaction();
    draining_ = PQsendQuery(conn_, ("CLOSE " + c.server).c_str()) != 0;
}

// Receives what the session has sent and not yet received: a cursor's batch, or the end of a
// cursor.
void PgSession::Collect() {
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
void PgSession::Received(Cursor& c, long rows, std::optional<Outcome> failure) {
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
void PgSession::Settle() {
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
Result PgSession::StreamRow(Cursor& c) {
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
void PgSession::EndStream() {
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

void PgSession::KeepRow(Cursor& c, const PGresult* r) {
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

Outcome PgSession::TakenRow(Cursor& c, Targets out) {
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

// The caller's transaction has ended: committed, its cursors are kept by the server (WITH
// HOLD); rolled back, the server has dropped them, and each gives its failure after the rows
// already received.
void PgSession::EndTransactionCursors(bool committed) {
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

}  // namespace sql::pg
