#include "common/db_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/text.h"
#include "platform/process/process.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/sqlite_library.h"
#include "platform/sql/text_order.h"

namespace fs = std::filesystem;

namespace {

BROVAN_SQLITE_CALLS(BROVAN_SQLITE_USING)

std::string TempNameOf(const std::string& path) {
    return path + ".part";
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// A backup holds the whole database: its file is the user's alone, like the database's own, from
// the moment it is created. A file left under the name by a run that was cut short goes first, with
// the journal SQLite may have left beside it (it would be rolled back into the new file).
bool StartPrivateFile(const std::string& path, std::string* error) {
    RemoveSqliteFiles(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

bool RenameInto(const std::string& from, const std::string& to, std::string* error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        *error = "rename " + from + ": " + ec.message();
        RemoveQuietly(from);
        return false;
    }
    return true;
}

// A file given as a backup is read as it stands. Opened immutable, SQLite leaves no -wal or -shm
// file beside it (a read-only open of a database in WAL mode would make both and keep them).
int OpenBackupFile(const std::string& path, sqlite3** db) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#')
            uri += StrPrintf("%%%02X", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    uri += "?immutable=1";
    return sqlite3_open_v2(uri.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

enum class Source { LiveDatabase, BackupFile };

uint64_t PageSize(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int64_t bytes = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        bytes = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

// Pages copied per step of the online backup: the progress moves about every megabyte.
constexpr int kPagesPerStep = 256;

// Copies the database in from into a new file at to with the online backup, telling progress after
// every step. The source is read in one read transaction, so the copy is one moment of the
// database and does not start over when another program writes meanwhile.
bool CopyDatabase(const std::string& from, Source kind, const std::string& to, const BackupProgress& progress,
                  std::string* error) {
    if (const std::string& missing = sql::LoadSqlite(); !missing.empty()) {
        *error = "sqlite: " + missing;
        return false;
    }
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    auto done = [&](bool ok, const std::string& why) {
        if (!ok)
            *error = why;
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
        return ok;
    };
    const int opened = kind == Source::BackupFile ? OpenBackupFile(from, &source)
                                                  : sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK || sql::RegisterSqlitePortableSql(source) != SQLITE_OK)
        return done(false, "sqlite: " + std::string(sqlite3_errmsg(source)) + ": " + from);
    if (!StartPrivateFile(to, error))
        return done(false, *error);
    if (sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sql::RegisterSqlitePortableSql(target) != SQLITE_OK)
        return done(false, "sqlite: " + std::string(sqlite3_errmsg(target)) + ": " + to);
    if (sqlite3_exec(source, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return done(false, "sqlite: " + std::string(sqlite3_errmsg(source)) + ": " + from);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr)
        return done(false, "sqlite: " + std::string(sqlite3_errmsg(target)));
    const uint64_t pageBytes = PageSize(source);
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK)
            sqlite3_sleep(20);
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress) {
            const auto pages = static_cast<uint64_t>(sqlite3_backup_pagecount(backup));
            const auto left = static_cast<uint64_t>(sqlite3_backup_remaining(backup));
            progress((pages - left) * pageBytes, pages * pageBytes);
        }
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return done(false, "sqlite backup: " + std::string(sqlite3_errstr(rc)));
    return done(true, "");
}

// Why a backup that holds the tables in held is not one of this system's, whose tables are named in
// tables; "" when it holds them all. A backup of another system, or a part of ours, would replace
// the database by something the program cannot work on.
std::string MissingTables(const std::set<std::string>& held, std::span<const std::string> tables,
                          const std::string& where) {
    std::string first;
    int missing = 0;
    for (const std::string& table : tables) {
        if (held.count(table) == 0 && missing++ == 0)
            first = table;
    }
    if (missing == 0)
        return std::string();
    std::string why = "the backup lacks tables of the system" + where + ": " + first;
    if (missing > 1)
        why += StrPrintf(" and %d more", missing - 1);
    return why;
}

// A file is a backup of ours when its pages are sound and it holds the system's tables and the
// version row. Its indexes are judged after the copy: a backup taken under another text order has
// them in that order until the copy's connect rebuilds them (RebuiltCopyIsSound).
bool CheckBackupFile(const std::string& path, std::span<const std::string> tables, std::string* error) {
    if (const std::string& missing = sql::LoadSqlite(); !missing.empty()) {
        *error = "sqlite restore: " + path + ": " + missing;
        return false;
    }
    sqlite3* db = nullptr;
    std::string why;
    if (OpenBackupFile(path, &db) != SQLITE_OK || sql::RegisterSqlitePortableSql(db) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
    } else {
        auto firstText = [&](const char* query) -> std::string {
            sqlite3_stmt* st = nullptr;
            std::string value = "?";
            if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                value = text ? reinterpret_cast<const char*>(text) : "";
            } else {
                value = std::string("?") + sqlite3_errmsg(db);
            }
            sqlite3_finalize(st);
            return value;
        };
        auto heldTables = [&] {
            std::set<std::string> held;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st,
                                   nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    held.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
            sqlite3_finalize(st);
            return held;
        };
        const std::string integrity = firstText("PRAGMA quick_check");
        if (integrity != "ok")
            why = "integrity check: " + integrity;
        else if (const std::string missing = MissingTables(heldTables(), tables, ""); !missing.empty())
            why = missing;
        else if (firstText("SELECT COUNT(*) FROM data_base_version") == "0" ||
                 firstText("SELECT COUNT(*) FROM data_base_version")[0] == '?')
            why = "no version row";
    }
    sqlite3_close_v2(db);
    if (why.empty())
        return true;
    *error = "sqlite restore: " + path + ": " + why;
    return false;
}

// The copy of a backup connected as the program connects, so that its text indexes are rebuilt under
// the running order, then checked whole. Codes that the running order takes for equal leave it as
// it is, for the program's next connect to name them (the administrator gives them new codes
// there); the rest of the check then runs without the indexes of those codes.
bool RebuiltCopyIsSound(const std::string& path, const BackupProgress& progress, std::string* error) {
    sql::ConnectSpec spec;
    spec.database = path;
    spec.textOrderProgress = progress;
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session = sql::Connect(spec, outcome);
    const bool collide = session == nullptr && outcome.messageNumber == sql::kMsgTextOrderCollision;
    if (collide)
        session = sql::ConnectAsItStands(spec, outcome);
    if (session == nullptr) {
        *error = "sqlite restore: " + outcome.message;
        return false;
    }
    char result[512] = "";
    sql::HostVar out[] = {sql::Text(result)};
    if (session->Execute(collide ? "PRAGMA quick_check" : "PRAGMA integrity_check", {}, out) != sql::kSqlOk ||
        std::string(result) != "ok") {
        *error = "sqlite restore: integrity check: " + (result[0] != '\0' ? std::string(result) : session->last().message);
        return false;
    }
    return true;
}

class SqliteBackup final : public DatabaseBackup {
public:
    SqliteBackup(std::string path, BackupProgress progress) : path_(std::move(path)), progress_(std::move(progress)) {}

    bool Backup(const std::string& target, std::string* error) override {
        const std::string temp = TempNameOf(target);
        if (!CopyDatabase(path_, Source::LiveDatabase, temp, progress_, error)) {
            RemoveSqliteFiles(temp);
            return false;
        }
        return RenameInto(temp, target, error);
    }

    bool Restore(const std::string& source, std::span<const std::string> tables,
                 std::string* error) override {
        if (!CheckBackupFile(source, tables, error))
            return false;
        const std::string temp = TempNameOf(path_);
        if (!CopyDatabase(source, Source::BackupFile, temp, progress_, error) ||
            !RebuiltCopyIsSound(temp, progress_, error)) {
            RemoveSqliteFiles(temp);
            return false;
        }
        // The old journal files belong to the old database file.
        RemoveQuietly(path_ + "-wal");
        RemoveQuietly(path_ + "-shm");
        return RenameInto(temp, path_, error);
    }

private:
    std::string path_;
    BackupProgress progress_;
};

// The program reads its tables in schema public.
constexpr char kProgramSchema[] = "public";

// What a pg_restore listing holds in the program's schema: the tables, and the tables whose data it
// holds. A line reads "<id>; <oid> <oid> TABLE <schema> <table> <owner>" for a table and "... TABLE
// DATA <schema> <table> <owner>" for its data; lines beginning with ';' are comments.
struct ListedTables {
    std::set<std::string> tables;
    std::set<std::string> data;
};

ListedTables ReadListing(const std::string& listing) {
    ListedTables listed;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::istringstream words(listing.substr(start, end - start));
        start = end + 1;
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        if (w.size() < 6 || w[0][0] == ';' || w[3] != "TABLE")
            continue;
        const bool data = w[4] == "DATA";
        const size_t schema = data ? 5 : 4;
        if (schema + 1 < w.size() && w[schema] == kProgramSchema)
            (data ? listed.data : listed.tables).insert(w[schema + 1]);
    }
    return listed;
}

class PostgresBackup final : public DatabaseBackup {
public:
    PostgresBackup(sql::ConnectSpec spec, BackupProgress progress)
        : spec_(std::move(spec)), progress_(std::move(progress)) {}

    bool Backup(const std::string& target, std::string* error) override {
        const std::string temp = TempNameOf(target);
        std::vector<std::string> args = {"-Fc", "-f", temp};
        // The dump's size is not known ahead: the progress is what stands in the file so far.
        auto written = [&temp] {
            std::error_code ec;
            const uintmax_t size = fs::file_size(temp, ec);
            return ec ? uint64_t{0} : static_cast<uint64_t>(size);
        };
        if (!StartPrivateFile(temp, error) || !Run(HelperProgram::DatabaseDump, args, written, error)) {
            RemoveQuietly(temp);
            return false;
        }
        return RenameInto(temp, target, error);
    }

    bool Restore(const std::string& source, std::span<const std::string> tables,
                 std::string* error) override {
        // The listing reads the file only: no server, no password.
        std::string listing;
        if (!RunHelperAndWait(HelperProgram::DatabaseRestore, {"-l", source}, {}, error, &listing))
            return false;
        const ListedTables listed = ReadListing(listing);
        if (listed.data.count("data_base_version") == 0) {
            *error = "pg_restore: " + source + ": the backup lists no data of data_base_version";
            return false;
        }
        const std::string missing =
            MissingTables(listed.tables, tables, std::string(" in schema ") + kProgramSchema);
        if (!missing.empty()) {
            *error = "pg_restore: " + source + ": " + missing;
            return false;
        }
        return Run(HelperProgram::DatabaseRestore, {"--clean", "--if-exists", "--single-transaction", source},
                   [] { return uint64_t{0}; }, error);
    }

private:
    bool Run(HelperProgram program, const std::vector<std::string>& args, const std::function<uint64_t()>& written,
             std::string* error) {
        std::vector<std::string> argv;
        RunOptions options;
        if (progress_)
            options.whileWaiting = [this, &written] { progress_(written(), 0); };
        if (!spec_.host.empty())
            argv.insert(argv.end(), {"-h", spec_.host});
        if (!spec_.ports.empty())
            argv.insert(argv.end(), {"-p", spec_.ports});
        else if (spec_.port > 0)
            argv.insert(argv.end(), {"-p", std::to_string(spec_.port)});
        if (!spec_.integrated && !spec_.user.empty())
            argv.insert(argv.end(), {"-U", spec_.user});
        // Joined to its option, a database name can never be read as an option of its own.
        argv.insert(argv.end(), {"-w", "--dbname=" + spec_.database});
        argv.insert(argv.end(), args.begin(), args.end());
        if (!spec_.integrated && !spec_.password.empty())
            options.addedEnvironment.push_back("PGPASSWORD=" + spec_.password);
        // Of a host list the tools take the server the programs take, within the same bound.
        if (!spec_.targetSession.empty())
            options.addedEnvironment.push_back("PGTARGETSESSIONATTRS=" + spec_.targetSession);
        if (spec_.connectTimeoutS > 0)
            options.addedEnvironment.push_back("PGCONNECT_TIMEOUT=" + std::to_string(spec_.connectTimeoutS));
        return RunHelperAndWait(program, argv, options, error);
    }

    sql::ConnectSpec spec_;
    BackupProgress progress_;
};

}  // namespace

std::unique_ptr<DatabaseBackup> BackupFor(const DbConnection& conn, BackupProgress progress) {
    sql::ConnectSpec spec;
    // Of a host list, the server the program works on: never a standby, which cannot restore.
    if (!SqlConnectedSpecOf(conn, &spec))
        return nullptr;
    if (spec.engine == sql::Engine::Postgres)
        return std::make_unique<PostgresBackup>(std::move(spec), std::move(progress));
    return std::make_unique<SqliteBackup>(sql::SqliteFilePath(spec), std::move(progress));
}

void RemoveSqliteFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        RemoveQuietly(path + suffix);
}

void RemoveStaleRestore(const DbConnection& conn) {
    sql::ConnectSpec spec;
    if (!SqlConnectSpecOf(conn, &spec) || spec.engine != sql::Engine::Sqlite || spec.database.empty())
        return;
    RemoveSqliteFiles(TempNameOf(sql::SqliteFilePath(spec)));
}
