// The SQLite engine: one database file, WAL, busy timeout, the portable functions and the text
// collation registered on every connection.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sql/engines.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/sqlite_library.h"

namespace sql {
namespace {

Outcome EngineFailure(sqlite3* db) {
    int code = sqlite3_extended_errcode(db);
    return Failure(code, sqlite3_errmsg(db));
}

class SqliteSession final : public Session {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}

    // SQLite's own wait sleeps up to 100 ms between tries, so a writer behind others that commit
    // one short transaction after another rarely finds the lock free and gives up at the bound
    // while they write on. Trying again every millisecond gives it its turn.
    void WaitWhenBusy(int32_t timeoutMs) {
        busyTimeout_ = std::chrono::milliseconds(timeoutMs);
        if (timeoutMs > 0) {
            sqlite3_busy_handler(db_, &SqliteSession::OnBusy, this);
        } else {
            sqlite3_busy_timeout(db_, 0);
        }
    }
    ~SqliteSession() override {
        for (auto& [name, stmt] : cursors_) {
            sqlite3_finalize(stmt);
        }
        for (Kept& k : kept_) {
            sqlite3_finalize(k.compiled.stmt);
        }
        sqlite3_close_v2(db_);
    }

    Engine engine() const override { return Engine::Sqlite; }

    void SetStepTick(int steps, std::function<void()> tick) override {
        stepTick_ = std::move(tick);
        if (stepTick_ && steps > 0) {
            sqlite3_progress_handler(db_, steps, &SqliteSession::OnSteps, this);
        } else {
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        }
    }

    int32_t Execute(std::string_view text, Params in, Targets out) override {
        const bool dml = IsDml(text);
        Compiled compiled;
        if (int32_t code = Ready(text, in, dml, &compiled); code != kSqlOk) {
            return code;
        }
        sqlite3_stmt* stmt = compiled.stmt;
        const sqlite3_int64 before = sqlite3_total_changes64(db_);
        int rc = sqlite3_step(stmt);
        Outcome result = Success();
        if (rc == SQLITE_ROW) {
            result = StoreRow(stmt, out);
            // Finish an INSERT ... RETURNING so that every row is really written.
            while (dml && result.sqlcode == kSqlOk && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (dml && result.sqlcode == kSqlOk && rc != SQLITE_DONE) {
                result = EngineFailure(db_);
            }
        } else if (rc == SQLITE_DONE) {
            bool noRow = dml ? sqlite3_total_changes64(db_) == before : sqlite3_column_count(stmt) > 0;
            result = Success(noRow ? kSqlNoRow : kSqlOk);
        } else {
            result = EngineFailure(db_);
        }
        if (dml && result.sqlcode >= 0 && sqlite3_reset(stmt) == SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            Keep(text, std::move(compiled));
        } else {
            sqlite3_finalize(stmt);
        }
        return Report(std::move(result));
    }

    int32_t Open(std::string_view cursor, std::string_view text, Params in) override {
        std::string name(cursor);
        if (cursors_.count(name) != 0) {
            return Report(Failure(kMsgCursorState, "Cursor " + name + " is already open"));
        }
        Compiled compiled;
        if (int32_t code = Ready(text, in, false, &compiled); code != kSqlOk) {
            return code;
        }
        cursors_[name] = compiled.stmt;
        return Report(Success());
    }

    int32_t Fetch(std::string_view cursor, Targets out) override {
        auto it = cursors_.find(std::string(cursor));
        if (it == cursors_.end()) {
            return Report(Failure(kMsgCursorState, "Cursor " + std::string(cursor) + " is not open"));
        }
        int rc = sqlite3_step(it->second);
        if (rc == SQLITE_ROW) {
            return Report(StoreRow(it->second, out));
        }
        if (rc == SQLITE_DONE) {
            return Report(Success(kSqlNoRow));
        }
        return Report(EngineFailure(db_));
    }

    // Closing a cursor that is not open is harmless: the data access closes after a failed OPEN.
    int32_t Close(std::string_view cursor) override {
        auto it = cursors_.find(std::string(cursor));
        if (it == cursors_.end()) {
            return Report(Success());
        }
        sqlite3_finalize(it->second);
        cursors_.erase(it);
        return Report(Success());
    }

    int32_t ExecuteImmediate(std::string_view text) override {
        std::string sqlText(text);
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sqlText.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            Outcome o = Failure(sqlite3_extended_errcode(db_), err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            return Report(std::move(o));
        }
        return Report(Success());
    }

    int32_t PrepareDatabase() override { return Report(Success()); }

    // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a transaction
    // that reads before it writes cannot fail later on another writer's snapshot.
    int32_t EngineBegin() override { return ExecuteImmediate("BEGIN IMMEDIATE"); }
    int32_t EngineCommit() override { return ExecuteImmediate("COMMIT"); }
    int32_t EngineRollback() override { return ExecuteImmediate("ROLLBACK"); }
    bool EngineInTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

private:
    static bool IsDml(std::string_view text) {
        std::string kw = FirstKeyword(text);
        return kw == "INSERT" || kw == "UPDATE" || kw == "DELETE" || kw == "REPLACE";
    }

    // A compiled statement and how its host variables bind.
    struct Compiled {
        sqlite3_stmt* stmt = nullptr;
        bool numbered = false;
        std::vector<bool> used;  // numbered: which @pN the text holds
    };

    int32_t Compile(std::string_view text, Compiled* out) {
        // Looking up a name walks every name before it, so a statement of thousands of host
        // variables binds by number; a text in any other form is bound by name as written.
        const std::optional<std::string> numbered = NumberedPlaceholders(text, &out->used);
        const std::string_view prepared = numbered ? std::string_view(*numbered) : text;
        out->numbered = numbered.has_value();
        if (sqlite3_prepare_v2(db_, prepared.data(), static_cast<int>(prepared.size()), &out->stmt, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(out->stmt);
            out->stmt = nullptr;
            return Report(EngineFailure(db_));
        }
        return kSqlOk;
    }

    // The statement compiled (or, with reuse, taken from the kept ones) and its host variables bound.
    int32_t Ready(std::string_view text, Params in, bool reuse, Compiled* out) {
        if (int32_t code = CheckCount(text, in); code != kSqlOk) {
            return code;
        }
        if (!reuse || !TakeKept(text, out)) {
            if (int32_t code = Compile(text, out); code != kSqlOk) {
                return code;
            }
        }
        if (int32_t code = Bind(*out, in); code != kSqlOk) {
            sqlite3_finalize(out->stmt);
            out->stmt = nullptr;
            return code;
        }
        return kSqlOk;
    }

    int32_t CheckCount(std::string_view text, Params in) {
        if (Outcome count = ParamCountOutcome(text, in.size()); count.sqlcode != kSqlOk) {
            return Report(std::move(count));
        }
        return kSqlOk;
    }

    int32_t Bind(const Compiled& compiled, Params in) {
        sqlite3_stmt* stmt = compiled.stmt;
        for (size_t i = 0; i < in.size(); ++i) {
            int index = 0;
            if (compiled.numbered) {
                index = i + 1 < compiled.used.size() && compiled.used[i + 1] ? static_cast<int>(i + 1) : 0;
            } else {
                index = sqlite3_bind_parameter_index(stmt, ("@p" + std::to_string(i + 1)).c_str());
            }
            if (index == 0) {
                return Report(Failure(kMsgParamMismatch, "The statement does not use @p" + std::to_string(i + 1)));
            }
            int rc = SQLITE_OK;
            const HostVar& v = in[i];
            if (v.kind == Kind::Int32) {
                rc = sqlite3_bind_int(stmt, index, *static_cast<const int32_t*>(v.address));
            } else if (v.kind == Kind::Double) {
                rc = sqlite3_bind_double(stmt, index, *static_cast<const double*>(v.address));
            } else {
                std::string error;
                std::optional<std::string> value = InputText(v, &error);
                if (!error.empty()) {
                    return Report(Failure(kMsgBadDateTime, error));
                }
                rc = value ? sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()),
                                               SQLITE_TRANSIENT)
                           : sqlite3_bind_null(stmt, index);
            }
            if (rc != SQLITE_OK) {
                return Report(EngineFailure(db_));
            }
        }
        return kSqlOk;
    }

    // The last data changes run stay compiled: a writer runs one statement over and over with other
    // values (a chunk of rows after another), and compiling a statement of many host variables
    // costs more than running it.
    static constexpr size_t kKept = 8;
    struct Kept {
        std::string text;
        Compiled compiled;
    };

    bool TakeKept(std::string_view text, Compiled* out) {
        for (size_t i = 0; i < kept_.size(); ++i) {
            if (kept_[i].text == text) {
                *out = std::move(kept_[i].compiled);
                kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    void Keep(std::string_view text, Compiled compiled) {
        if (kept_.size() == kKept) {
            sqlite3_finalize(kept_.front().compiled.stmt);
            kept_.erase(kept_.begin());
        }
        kept_.push_back({std::string(text), std::move(compiled)});
    }

    static Outcome StoreRow(sqlite3_stmt* stmt, Targets out) {
        if (Outcome count = ColumnCountOutcome(sqlite3_column_count(stmt), out.size()); count.sqlcode != kSqlOk) {
            return count;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const int col = static_cast<int>(i);
            std::string error;
            bool ok = true;
            switch (sqlite3_column_type(stmt, col)) {
                case SQLITE_NULL:
                    StoreNull(out[i]);
                    break;
                case SQLITE_INTEGER:
                    ok = StoreInt(out[i], sqlite3_column_int64(stmt, col), &error);
                    break;
                case SQLITE_FLOAT:
                    ok = StoreDouble(out[i], sqlite3_column_double(stmt, col), &error);
                    break;
                default: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                    ok = StoreText(out[i], p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)), &error);
                    break;
                }
            }
            if (!ok) {
                return Failure(kMsgConversion, error);
            }
        }
        return Success();
    }

    static int OnBusy(void* self, int tries) {
        auto* session = static_cast<SqliteSession*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (tries == 0) {
            session->busySince_ = now;
        }
        if (now - session->busySince_ >= session->busyTimeout_) {
            return 0;
        }
        ::usleep(1000);
        return 1;
    }

    // Never ends the statement.
    static int OnSteps(void* self) {
        static_cast<SqliteSession*>(self)->stepTick_();
        return 0;
    }

    sqlite3* db_;
    std::function<void()> stepTick_;
    std::chrono::milliseconds busyTimeout_{0};
    std::chrono::steady_clock::time_point busySince_;
    std::map<std::string, sqlite3_stmt*> cursors_;
    std::vector<Kept> kept_;  // the most recently run last
};

}  // namespace

std::string SqliteFilePath(const ConnectSpec& spec) {
    std::string path = spec.database;
    if (!path.empty() && path[0] != '/' && !spec.dataFolder.empty()) {
        path = spec.dataFolder + (spec.dataFolder.back() == '/' ? "" : "/") + path;
    }
    return path;
}

std::unique_ptr<Session> ConnectSqlite(const ConnectSpec& spec, Outcome& outcome) {
    const std::string path = SqliteFilePath(spec);
    const bool isFile = path != ":memory:" && path.compare(0, 5, "file:") != 0;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (isFile && !spec.create) {
        // An empty name would open a private temporary database.
        struct stat st {};
        const bool found = !path.empty() && stat(path.c_str(), &st) == 0;
        if (path.empty() || (!found && errno == ENOENT)) {
            outcome = Failure(SQLITE_CANTOPEN, "no such database file: " + (path.empty() ? "(no name)" : path));
            return nullptr;
        }
        // SQLite takes a file without a byte for a new database and the WAL switch below writes
        // its header: a database cut to nothing would turn into an empty one.
        if (found && S_ISREG(st.st_mode) && st.st_size == 0) {
            outcome = Failure(SQLITE_NOTADB, "not a database file: " + path);
            return nullptr;
        }
    } else {
        flags |= SQLITE_OPEN_CREATE;
    }
    // A new database file is the user's alone; SQLite gives its -wal and -shm files the same mode.
    if (isFile && spec.create && !path.empty()) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
        }
    }
    if (const std::string& missing = LoadSqlite(); !missing.empty()) {
        outcome = Failure(SQLITE_CANTOPEN, missing);
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        outcome = Failure(db ? sqlite3_extended_errcode(db) : rc,
                          std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " + path);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    rc = RegisterSqlitePortableSql(db);
    auto session = std::make_unique<SqliteSession>(db);
    session->WaitWhenBusy(spec.busyTimeoutMs);
    if (rc != SQLITE_OK) {
        outcome = Failure(rc, sqlite3_errstr(rc));
        return nullptr;
    }
    if (session->ExecuteImmediate("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") != kSqlOk) {
        outcome = session->last();
        return nullptr;
    }
    outcome = Success();
    return session;
}

}  // namespace sql
