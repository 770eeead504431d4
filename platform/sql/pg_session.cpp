// The PostgreSQL engine over libpq. Only a statement of a tolerant stretch of a transaction runs
// under a savepoint (see Session::SetStatementsTolerant): a savepoint costs a round trip and a
// subtransaction, which most transactions, given up at their first failure, do not need.

#include <libpq-fe.h>

#include <map>
#include <vector>

#include "platform/sql/engines.h"
#include "platform/sql/portable_functions.h"

namespace sql {
namespace {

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

struct Cursor {
    Result rows;
    int next = 0;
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

    int32_t Open(std::string_view cursor, std::string_view text, Params in) override {
        std::string name(cursor);
        if (cursors_.count(name) != 0) {
            return Report(Failure(kMsgCursorState, "Cursor " + name + " is already open"));
        }
        Result r;
        if (int32_t code = Run(text, in, &r); code != kSqlOk) {
            return code;
        }
        cursors_[name] = Cursor{std::move(r), 0};
        return Report(Success());
    }

    int32_t Fetch(std::string_view cursor, Targets out) override {
        auto it = cursors_.find(std::string(cursor));
        if (it == cursors_.end()) {
            return Report(Failure(kMsgCursorState, "Cursor " + std::string(cursor) + " is not open"));
        }
        Cursor& c = it->second;
        if (PQresultStatus(c.rows.get()) != PGRES_TUPLES_OK || c.next >= PQntuples(c.rows.get())) {
            return Report(Success(kSqlNoRow));
        }
        return Report(StoreRow(c.rows.get(), c.next++, out));
    }

    // Closing a cursor that is not open is harmless: the data access closes after a failed OPEN.
    int32_t Close(std::string_view cursor) override {
        cursors_.erase(std::string(cursor));
        return Report(Success());
    }

    int32_t ExecuteImmediate(std::string_view text) override {
        const bool guarded = Savepoint();
        Result r(PQexec(conn_, std::string(text).c_str()));
        return Finish(r, guarded);
    }

    int32_t PrepareDatabase() override { return ExecuteImmediate(PostgresPortableSqlDdl()); }

    int32_t EngineBegin() override { return Plain("BEGIN"); }
    int32_t EngineCommit() override {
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
    bool EngineInTransaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    // The end of a tolerant stretch releases its last savepoint: the statements after it are the
    // transaction's own again (a failure of one fails the transaction, as it should).
    void SetStatementsTolerant(bool on) override {
        Session::SetStatementsTolerant(on);
        if (!on && savepoint_ && EngineInTransaction()) {
            Result r(PQexec(conn_, "RELEASE SAVEPOINT brovan_stmt"));
            savepoint_ = false;
        }
    }

private:
    int32_t Plain(const char* text) {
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

    int32_t Run(std::string_view text, Params in, Result* out) {
        if (Outcome count = ParamCountOutcome(text, in.size()); count.sqlcode != kSqlOk) {
            return Report(std::move(count));
        }
        std::vector<std::optional<std::string>> values(in.size());
        std::vector<const char*> pointers(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            std::string error;
            values[i] = InputText(in[i], &error);
            if (!error.empty()) {
                return Report(Failure(kMsgBadDateTime, error));
            }
            pointers[i] = values[i] ? values[i]->c_str() : nullptr;
        }
        std::string mapped = DollarPlaceholders(text);
        const bool guarded = Savepoint();
        // Parameter types are left to the server (type 0), as a literal would be: a key compares
        // with a text column blind to trailing blanks, a number goes into any numeric column.
        out->reset(PQexecParams(conn_, mapped.c_str(), static_cast<int>(in.size()), nullptr, pointers.data(),
                                nullptr, nullptr, 0));
        if (int32_t code = Finish(*out, guarded); code != kSqlOk) {
            return code;
        }
        return kSqlOk;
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
    bool savepoint_ = false;
    std::map<std::string, Cursor> cursors_;
};

}  // namespace

std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome) {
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
    // Server notices (a COMMIT warning, cascading drops) are no outcome; keep them off stderr.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    outcome = Success();
    return std::make_unique<PgSession>(conn);
}

}  // namespace sql
