/*
 * Runs SQL directly through libpq or the sqlite3 C functions on one connection per PlainClient.
 * Connect sets one of two native handles, and that choice decides the path in the methods that run
 * statements. A statement's parameters first become texts in InputTexts; PgRows or LiteRows then
 * rewrites the @pN placeholders, runs the statement, and for a wanted row lets Fill write the
 * columns into the caller's targets before calling the row callback. The targets are overwritten
 * row by row, so a callback must use or copy them before it returns. Failures while running are
 * printed to stderr and returned as false; Connect hands its message back through error.
 */
#include "bench/plain_client.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/sql/portable_functions.h"
#include "platform/sql/sqlite_library.h"

namespace bench {

BROVAN_SQLITE_CALLS(BROVAN_SQLITE_USING)

struct PlainClient::Native {
    // At most one of the two handles is set. A non-null pg means PostgreSQL; otherwise the
    // statement methods use lite, so no client may leave Connect with both null.
    PGconn* pg = nullptr;
    sqlite3* lite = nullptr;
};

namespace {

// The whole characters of text that fit in bytes (UTF-8).
size_t WholeCharacters(const char* text, size_t length, size_t bytes) {
    // Past this check length is greater than bytes, so reading text[bytes] below stays inside the
    // text.
    if (length <= bytes) {
        return length;
    }
    // A byte of the form 10xxxxxx continues a character, so the cut moves back until it falls
    // before a first byte. For the bytes 61 C5 A1 and room for 2, text[2] is A1, the cut moves to
    // 1, text[1] is C5, and only 61 is kept.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) {
        --bytes;
    }
    return bytes;
}

// One column's value (nullptr for NULL) into its target, as the layer fetches it.
void Fill(const sql::HostVar& target, const char* value, size_t length) {
    // NULL becomes 0 or an empty string, and a number that does not parse becomes 0, so a target
    // never keeps the previous row's value.
    switch (target.kind) {
        case sql::Kind::Int32:
            *static_cast<int32_t*>(target.address) =
                value != nullptr ? static_cast<int32_t>(sql::ParseInt(value).value_or(0)) : 0;
            return;
        case sql::Kind::Double:
            *static_cast<double*>(target.address) =
                value != nullptr ? sql::ParseDouble(value).value_or(0) : 0;
            return;
        case sql::Kind::Date:
        case sql::Kind::Time:
        case sql::Kind::Text: {
            std::string text = value != nullptr ? std::string(value, length) : std::string();
            if (target.kind == sql::Kind::Date && !text.empty()) {
                // A stored date or time that cannot be converted is kept as it was read.
                text = sql::IsoToDate(text).value_or(text);
            } else if (target.kind == sql::Kind::Time && !text.empty()) {
                text = sql::TimeOfStored(text).value_or(text);
            }
            // Trailing blanks are dropped. When the text is empty or all blanks the search gives
            // npos, and npos + 1 wraps to 0, which erases everything.
            text.erase(text.find_last_not_of(' ') + 1);
            // One byte is held back for the terminating zero, so width and size must both be at
            // least 1. With both 21, at most 20 bytes of text are kept.
            const size_t room = std::min(target.width, target.size) - 1;
            const size_t kept = WholeCharacters(text.data(), text.size(), room);
            std::memcpy(target.address, text.data(), kept);
            static_cast<char*>(target.address)[kept] = '\0';
            return;
        }
    }
}

// Whether a result has the status wanted, its message printed when not; the result is freed.
bool Took(PGresult* r, ExecStatusType wanted) {
    // The result is freed on both paths, so the caller must not touch r afterwards. A null result
    // counts as a fatal error in libpq and gives false here.
    const bool ok = PQresultStatus(r) == wanted;
    if (!ok) {
        std::fprintf(stderr, "floor: %s", PQresultErrorMessage(r));
    }
    PQclear(r);
    return ok;
}

// The parameters as the layer sends them; false with the message printed.
bool InputTexts(sql::Params params, std::vector<std::optional<std::string>>* out) {
    for (const sql::HostVar& p : params) {
        std::string error;
        // Texts are appended in parameter order, so texts[i] belongs to @p(i+1). An empty optional
        // is later sent as SQL NULL, which keeps it apart from an empty string.
        out->push_back(sql::InputText(p, &error));
        if (!error.empty()) {
            std::fprintf(stderr, "floor parameter: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// row is called for each row until it returns false; the rest of the rows the server still sends
// are read and dropped.
bool PgRows(PGconn* conn, const std::string& statement, const std::vector<std::optional<std::string>>& texts,
            sql::Targets targets, const std::function<bool()>& row) {
    // These pointers lead into texts, which must stay unchanged until the statement has been sent.
    std::vector<const char*> values;
    for (const auto& t : texts) {
        values.push_back(t ? t->c_str() : nullptr);
    }
    const std::string text = sql::DollarPlaceholders(statement);
    // No parameter types are given, so the server infers them, and the last argument 0 asks for
    // results as text, which Fill parses. Single-row mode has to be set after the send and before
    // the first PQgetResult; it delivers rows one at a time instead of collecting the whole result
    // in memory.
    if (PQsendQueryParams(conn, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0) == 0 ||
        PQsetSingleRowMode(conn) == 0) {
        std::fprintf(stderr, "floor: %s", PQerrorMessage(conn));
        return false;
    }
    bool ok = true;
    bool wanted = true;
    // The loop must run until PQgetResult gives nullptr, or the connection would not accept the
    // next command. That is why a callback returning false only clears wanted. An error can still
    // arrive after some rows were delivered, so ok can turn false late.
    while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE && wanted) {
            // Surplus columns or surplus targets are ignored; with no targets nothing is filled,
            // but row is still called.
            const int columns = std::min(PQnfields(r), static_cast<int>(targets.size()));
            for (int c = 0; c < columns; ++c) {
                Fill(targets[static_cast<size_t>(c)], PQgetisnull(r, 0, c) ? nullptr : PQgetvalue(r, 0, c),
                     static_cast<size_t>(PQgetlength(r, 0, c)));
            }
            wanted = row();
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "floor: %s", PQresultErrorMessage(r));
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

// The statement prepared with ?NNN placeholders and which of them it uses; nullptr with the
// message printed.
sqlite3_stmt* LitePrepare(sqlite3* db, const std::string& statement, std::vector<bool>* used) {
    // On success the caller owns the statement and must finalize it. The vector used is indexed by
    // parameter number, starting at 1. Finalizing a null statement does nothing, so the failure
    // path needs no check of its own.
    const std::optional<std::string> text = sql::NumberedPlaceholders(statement, used);
    sqlite3_stmt* stmt = nullptr;
    if (!text || sqlite3_prepare_v2(db, text->c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n", text ? sqlite3_errmsg(db) : "parameters not @p1..@pN");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void LiteBind(sqlite3_stmt* stmt, const std::vector<bool>& used, const std::vector<std::optional<std::string>>& texts,
              sql::Params params) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        // A parameter that the statement does not mention is skipped. With only @p1 and @p3 in the
        // text, used[2] is false and texts[1] is not bound.
        if (at >= static_cast<int>(used.size()) || !used[static_cast<size_t>(at)]) {
            continue;
        }
        // Numbers bind as numbers, as the layer binds them: a text would compare as text.
        if (!texts[i]) {
            sqlite3_bind_null(stmt, at);
        } else if (params[i].kind == sql::Kind::Int32) {
            sqlite3_bind_int(stmt, at, *static_cast<const int32_t*>(params[i].address));
        } else if (params[i].kind == sql::Kind::Double) {
            sqlite3_bind_double(stmt, at, *static_cast<const double*>(params[i].address));
        } else {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long texts lives.
            sqlite3_bind_text(stmt, at, texts[i]->c_str(), static_cast<int>(texts[i]->size()),
                              SQLITE_TRANSIENT);
        }
    }
}

// row is called for each row until it returns false; the statement stops there.
bool LiteRows(sqlite3* db, const std::string& statement, const std::vector<std::optional<std::string>>& texts,
              sql::Params params, sql::Targets targets, const std::function<bool()>& row) {
    std::vector<bool> used;
    sqlite3_stmt* stmt = LitePrepare(db, statement, &used);
    if (stmt == nullptr) {
        return false;
    }
    LiteBind(stmt, used, texts, params);
    int rc = 0;
    const int columns = std::min(sqlite3_column_count(stmt), static_cast<int>(targets.size()));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // The text is fetched before its length: sqlite3_column_text may convert the value,
            // and sqlite3_column_bytes then counts the converted form. A NULL column gives a null
            // pointer, which Fill expects.
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            Fill(targets[static_cast<size_t>(c)], value, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
        if (!row()) {
            // Stopping at the callback's wish counts as success, so the code is set as if the rows
            // had run out.
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace

// On failure returns nullptr with the message in error; on success error is left untouched.
std::unique_ptr<PlainClient> PlainClient::Connect(const sql::ConnectSpec& spec, std::string* error) {
    auto client = std::unique_ptr<PlainClient>(new PlainClient());
    client->native_ = std::make_unique<Native>();
    if (spec.engine == sql::Engine::Postgres) {
        // A ready connection string is taken whole and the single fields are ignored. Otherwise it
        // is built from the fields, leaving out empty ones and a port of 0 so that libpq uses its
        // defaults: host db and port 5432 give host='db' port='5432'.
        std::string conninfo = spec.conninfo;
        if (conninfo.empty()) {
            auto add = [&](const char* key, const std::string& value) {
                if (!value.empty()) {
                    conninfo += std::string(key) + "='" + value + "' ";
                }
            };
            add("host", spec.host);
            add("port", spec.port > 0 ? std::to_string(spec.port) : "");
            add("dbname", spec.database);
            add("user", spec.user);
            add("password", spec.password);
        }
        PGconn* conn = PQconnectdb(conninfo.c_str());
        // The handle is stored before it is checked, because libpq wants PQfinish even after a
        // failed connection; the early returns leave that to the destructor.
        client->native_->pg = conn;
        if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
            *error = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
            return nullptr;
        }
        // The same figures as the programs' sessions read: their schema first, doubles exact.
        PGresult* r = PQexec(conn, ("SET jit = off; SET extra_float_digits = 1; SET search_path = \"" +
                                    spec.schema + "\", pg_catalog")
                                       .c_str());
        // PQexec returns the result of the last statement, or the error at which the string
        // stopped, so one check covers all three settings.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            *error = PQresultErrorMessage(r);
        }
        PQclear(r);
        return ok ? std::move(client) : nullptr;
    }
    // The library must be loaded before the first sqlite3 call below; a non-empty return is the
    // error message.
    const std::string& load = sql::LoadSqlite();
    if (!load.empty()) {
        *error = load;
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error instead of a new, empty database. SQLite
    // can return a handle even when opening fails, so it is stored at once for the destructor to
    // close.
    const int rc = sqlite3_open_v2(sql::SqliteFilePath(spec).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    client->native_->lite = db;
    if (rc != SQLITE_OK || sql::RegisterSqlitePortableSql(db) != SQLITE_OK) {
        *error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        return nullptr;
    }
    // When another connection holds a lock, statements wait up to this many milliseconds before
    // they report the database as busy.
    sqlite3_busy_timeout(db, spec.busyTimeoutMs);
    return client;
}

PlainClient::~PlainClient() {
    if (native_ && native_->pg != nullptr) {
        PQfinish(native_->pg);
    }
    if (native_ && native_->lite != nullptr) {
        sqlite3_close_v2(native_->lite);
    }
}

bool PlainClient::Rows(const std::string& statement, sql::Params params, sql::Targets targets,
                       const std::function<void()>& row) {
    std::vector<std::optional<std::string>> texts;
    if (!InputTexts(params, &texts)) {
        return false;
    }
    const std::function<bool()> each = [&row] {
        row();
        return true;
    };
    // The SQLite path also takes params, because LiteBind reads numbers from their addresses
    // instead of from the texts.
    return native_->pg != nullptr ? PgRows(native_->pg, statement, texts, targets, each)
                                  : LiteRows(native_->lite, statement, texts, params, targets, each);
}

// The return value tells whether the statement ran, found whether it gave a row: an empty result
// returns true with found false and leaves the targets as they were.
bool PlainClient::First(const std::string& statement, sql::Params params, sql::Targets targets, bool* found) {
    std::vector<std::optional<std::string>> texts;
    if (!InputTexts(params, &texts)) {
        return false;
    }
    *found = false;
    const std::function<bool()> first = [found] {
        *found = true;
        // Returning false ends the reading after one row: SQLite stops stepping, while PgRows
        // still drains what the server sends.
        return false;
    };
    return native_->pg != nullptr ? PgRows(native_->pg, statement, texts, targets, first)
                                  : LiteRows(native_->lite, statement, texts, params, targets, first);
}

bool PlainClient::Exec(const std::string& statement, sql::Params params) {
    // With no targets and an empty callback, any rows the statement returns are read and dropped.
    return Rows(statement, params, {}, [] {});
}

// Tells whether Copy can be used; on SQLite, Copy prints a message and returns false.
bool PlainClient::copies() const {
    return native_->pg != nullptr;
}

bool PlainClient::Copy(const std::string& table, const std::string& columns, size_t count,
                       const std::function<std::vector<sql::HostVar>(size_t)>& rowOf) {
    PGconn* conn = native_->pg;
    if (conn == nullptr) {
        std::fprintf(stderr, "floor: SQLite has no copy\n");
        return false;
    }
    // After this the connection is in copy mode, and it takes ordinary statements again only after
    // PQputCopyEnd and the reading of the results below.
    if (!Took(PQexec(conn, ("COPY " + table + " (" + columns + ") FROM STDIN").c_str()), PGRES_COPY_IN)) {
        return false;
    }
    std::string data;
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i) {
        std::vector<std::optional<std::string>> texts;
        ok = InputTexts(rowOf(i), &texts);
        for (size_t c = 0; ok && c < texts.size(); ++c) {
            sql::AppendCopyField(data, texts[c]);
            // Fields are separated by tabs and a row ends with a newline, so three columns a, b, c
            // become a, tab, b, tab, c, newline. The order of rowOf's values must match columns.
            data += c + 1 == texts.size() ? '\n' : '\t';
        }
    }
    if (ok) {
        ok = PQputCopyData(conn, data.data(), static_cast<int>(data.size())) == 1;
    }
    // The end is sent on failure too, to leave copy mode. A non-null message makes the server fail
    // the COPY, so none of its rows are stored.
    PQputCopyEnd(conn, ok ? nullptr : "floor: a value could not be sent");
    for (PGresult* r = PQgetResult(conn); r != nullptr; r = PQgetResult(conn)) {
        // Took stands first so that each result is freed even when ok is already false.
        ok = Took(r, PGRES_COMMAND_OK) && ok;
    }
    return ok;
}

// Prepares the statement once and runs it count times, stopping at the first failure. It opens no
// transaction, so unless the caller has one open, the runs before a failure remain stored.
bool PlainClient::ExecEach(const std::string& statement, size_t count,
                           const std::function<std::vector<sql::HostVar>(size_t)>& paramsOf) {
    if (native_->pg != nullptr) {
        PGconn* conn = native_->pg;
        const std::string text = sql::DollarPlaceholders(statement);
        // The empty name is the unnamed prepared statement, which the next unnamed prepare or
        // parameterized query on this connection replaces; paramsOf must therefore not run
        // statements on this client.
        const bool ready = Took(PQprepare(conn, "", text.c_str(), 0, nullptr), PGRES_COMMAND_OK);
        for (size_t i = 0; ready && i < count; ++i) {
            const std::vector<sql::HostVar> params = paramsOf(i);
            std::vector<std::optional<std::string>> texts;
            if (!InputTexts(params, &texts)) {
                return false;
            }
            std::vector<const char*> values;
            for (const auto& t : texts) {
                values.push_back(t ? t->c_str() : nullptr);
            }
            // Only a statement that returns no rows passes: a result with rows has another status
            // and ends the loop as a failure.
            if (!Took(PQexecPrepared(conn, "", static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0),
                      PGRES_COMMAND_OK)) {
                return false;
            }
        }
        // With a count of 0 the answer is whether the statement could be prepared.
        return ready;
    }
    std::vector<bool> used;
    sqlite3_stmt* stmt = LitePrepare(native_->lite, statement, &used);
    bool ok = stmt != nullptr;
    for (size_t i = 0; ok && i < count; ++i) {
        const std::vector<sql::HostVar> params = paramsOf(i);
        std::vector<std::optional<std::string>> texts;
        ok = InputTexts(params, &texts);
        if (ok) {
            LiteBind(stmt, used, texts, params);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            if (!ok) {
                std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(native_->lite));
            }
            // A statement must be reset before it can be bound again, and a reset keeps the old
            // bindings; clearing them ensures that no value carries over to the next run.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    sqlite3_finalize(stmt);
    return ok;
}

bool PlainRows(const std::string& statement, sql::Params params, sql::Targets targets,
               const std::function<void()>& row) {
    PlainClient* client = CurrentPlain();
    // Gives false without calling row when there is no current client.
    return client != nullptr && client->Rows(statement, params, targets, row);
}

}  // namespace bench
