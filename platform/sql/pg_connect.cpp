// The PostgreSQL connect: libpq opened at the first connection, a ConnectSpec as libpq's
// parameters, the session's settings (sent in one round trip with the caller's first statement),
// the server's notices, and what a session does when its connection is lost: what it forgets and
// how it connects again. ServerAway asks only whether the server answers.

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/shared_library.h"
#include "platform/sql/engines.h"
#include "platform/sql/pg_session_internal.h"

namespace sql::pg {

BROVAN_LIBPQ_CALLS(BROVAN_LIBRARY_POINTER)

const std::string& LoadLibpq() {
    static const std::string failure =
        OpenLibraryFunctions("libpq.so.5", {BROVAN_LIBPQ_CALLS(BROVAN_LIBRARY_FUNCTION)});
    return failure;
}

namespace {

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

}  // namespace

PgSession::PgSession(PGconn* conn, const ConnectSpec& spec, bool fullConnect)
    : conn_(conn), spec_(spec), fullConnect_(fullConnect) {
    // The caller's progress may be gone by the time of a reconnect; the mark makes that quick.
    spec_.textOrderProgress = nullptr;
    spec_.engine = Engine::Postgres;
}

PgSession::~PgSession() {
    cursors_.clear();
    PQfinish(conn_);
}

std::string PgSession::ServerHost() const {
    const char* host = PQhost(conn_);
    return host != nullptr ? host : "";
}

int32_t PgSession::ServerPort() const {
    const char* port = PQport(conn_);
    return port != nullptr ? static_cast<int32_t>(std::strtol(port, nullptr, 10)) : 0;
}

// A failed statement's sqlcode tells whether the connection is gone (the failure path only).
bool PgSession::Gone(int32_t code) const { return PQstatus(conn_) == CONNECTION_BAD || IsConnectionLost(code); }

// What belonged to the lost connection is forgotten: its prepared statements, savepoint and
// cursors on the server (each ends with the loss after the rows already received).
void PgSession::Lose(const Outcome& why) {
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

Outcome PgSession::LostFailure(const Outcome& why) {
    return Failure(kMsgConnectionLost, "Connection to the server lost, the transaction is not stored: " + why.message);
}

// A new connection with the session's spec in place of the lost one; the connect's failure as
// the statement's otherwise.
int32_t PgSession::Reconnect() {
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

}  // namespace sql::pg

namespace sql {

// The libpq calls below are the pointers LoadLibpq fills, not the library's own declarations.
using namespace pg;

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
