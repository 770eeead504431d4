// The PostgreSQL engine over libpq. Only a statement of a tolerant stretch of a transaction runs
// under a savepoint (see Session::SetStatementsTolerant): a savepoint costs a round trip and a
// subtransaction, which most transactions, given up at their first failure, do not need. This file
// holds the session's statements and transactions; pg_connect.cpp the connect and the reconnect,
// pg_cursor.cpp the cursors, pg_statement_cache.cpp the prepared INSERTs.

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sql/engines.h"
#include "platform/sql/pg_session_internal.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/upkeep.h"

namespace sql::pg {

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

int32_t PgSession::Execute(std::string_view text, Params in, Targets out) {
    return Guarded([&] { return ExecuteOnce(text, in, out); });
}

int32_t PgSession::ExecuteImmediate(std::string_view text) {
    return Guarded([&] {
        Settle();
        const bool guarded = Savepoint();
        Result r(PQexec(conn_, std::string(text).c_str()));
        return Finish(r, guarded);
    });
}

int32_t PgSession::ExecuteOnce(std::string_view text, Params in, Targets out) {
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

int32_t PgSession::CopyRows(std::string_view table, std::string_view columns, size_t width, Params in) {
    return Guarded([&] { return CopyOnce(table, columns, width, in); });
}

namespace {

// The rows are sent in pieces of about this many bytes, so that a long copy holds little memory.
constexpr size_t kCopyPieceBytes = size_t{1} << 20;

}  // namespace

int32_t PgSession::CopyOnce(std::string_view table, std::string_view columns, size_t width, Params in) {
    if (width == 0 || in.size() % width != 0) {
        return Report(Failure(kMsgParamMismatch, "Rows to copy with a value missing"));
    }
    // A value that is no date or time fails the copy before the server sees it, as a statement
    // fails at its binding: the caller's transaction goes on.
    for (const HostVar& v : in) {
        if (v.kind == Kind::Date || v.kind == Kind::Time) {
            std::string error;
            InputText(v, &error);
            if (!error.empty()) {
                return Report(Failure(kMsgBadDateTime, error));
            }
        }
    }
    Settle();
    const bool guarded = Savepoint();
    const std::string start = "COPY " + std::string(table) + " (" + std::string(columns) + ") FROM STDIN";
    Result begun(PQexec(conn_, start.c_str()));
    if (PQresultStatus(begun.get()) != PGRES_COPY_IN) {
        return Finish(begun, guarded);
    }
    std::string data;
    bool sent = true;
    for (size_t i = 0; i < in.size() && sent; ++i) {
        std::string checked;  // dates and times were checked above
        AppendCopyField(data, InputText(in[i], &checked));
        data += (i + 1) % width == 0 ? '\n' : '\t';
        if (data.size() >= kCopyPieceBytes || i + 1 == in.size()) {
            sent = PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1;
            data.clear();
        }
    }
    // Ended in any case, so that the connection leaves the copy: a connection lost while sending
    // gives its failure as the copy's result.
    PQputCopyEnd(conn_, sent ? nullptr : "the rows could not be sent");
    Result ended(PQgetResult(conn_));
    while (PGresult* more = PQgetResult(conn_)) {
        PQclear(more);
    }
    return Finish(ended, guarded);
}

// A new database: its text order is recorded before its first index, so that its first connect
// finds it current.
int32_t PgSession::PrepareDatabase() {
    return ExecuteImmediate(PostgresPortableSqlSetup() + PostgresNewTextOrderSql());
}

int32_t PgSession::EngineBegin() {
    return Guarded([&] { return Plain("BEGIN"); });
}

int32_t PgSession::EngineCommit() {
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

int32_t PgSession::EngineRollback() {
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

bool PgSession::EngineInTransaction() const {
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
void PgSession::SetStatementsTolerant(bool on) {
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

int32_t PgSession::Plain(const char* text) {
    Settle();
    Result r(PQexec(conn_, text));
    if (Failed(r.get())) {
        return Report(ResultFailure(r.get(), conn_));
    }
    return Report(Success());
}

// Sets the savepoint of the next statement where the caller tolerates its failure; true when the
// statement runs under it.
bool PgSession::Savepoint() {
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
int32_t PgSession::Finish(const Result& r, bool guarded) {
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

int32_t PgSession::Bind(std::string_view text, Params in, BoundStatement* st) {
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

int32_t PgSession::ExecuteBound(const BoundStatement& st, bool guarded, Result* out) {
    // Parameter types are left to the server (type 0), as a literal would be: a key compares
    // with a text column blind to trailing blanks, a number goes into any numeric column.
    out->reset(PQexecParams(conn_, st.text.c_str(), static_cast<int>(st.pointers.size()), nullptr,
                            st.pointers.data(), nullptr, nullptr, 0));
    return Finish(*out, guarded);
}

Outcome PgSession::RolledBack() {
    return Failure(SqlStateNumber("40000"), "[40000] The transaction was rolled back by the server");
}

Outcome PgSession::StoreRow(const PGresult* r, int row, Targets out) {
    return StoreValues(PQnfields(r), out, [&](int col) {
        return PQgetisnull(r, row, col) ? std::pair<const char*, size_t>(nullptr, 0)
                                        : std::pair<const char*, size_t>(PQgetvalue(r, row, col),
                                                                         static_cast<size_t>(PQgetlength(r, row, col)));
    });
}

}  // namespace sql::pg
