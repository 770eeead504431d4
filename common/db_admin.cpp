/*
 * Creates, lists and checks the system's databases on two engines: SQLite files in a data folder
 * and PostgreSQL databases on a server. Creation validates the name, then follows the engine's own
 * path: it looks for an existing database, classifies its contents, and either keeps it, refuses
 * it, or removes it and builds a new one by running the caller's creator on a separate session.
 * The PostgreSQL list and the version and size checks run instead on the current session, while
 * the SQLite list reads the folder. Error and warning texts go to the caller's buffer, which must
 * hold kErrMsgSize bytes.
 */
#include "common/db_admin.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "common/db_access.h"
#include "common/db_backup.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/text.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultOperatorCode[] = "47";
constexpr char kDefaultAdministratorCode[] = "M7K48";
// The database a PostgreSQL server always has, on which new databases are looked up and created.
constexpr char kPostgresMaintenanceDb[] = "postgres";

// A name that becomes a file of the data folder or a database of the server: letters, digits and
// underscores only, so that it can never reach another folder.
bool ValidDatabaseName(const char* name) {
    // Null counts as length 0, so it fails the same test as an empty name.
    size_t n = name != nullptr ? std::strlen(name) : 0;
    // 63 bytes is PostgreSQL's limit for an identifier, and with the terminator it just fits the
    // 64-byte name buffers used below.
    if (n == 0 || n > 63) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        // Explicit ranges keep the result independent of the locale. The bytes of a letter such as
        // č fail, and so does a dot, which means no accepted name can equal the temporary name
        // AttachSqlite builds.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool StartsWithPrefix(const char* name) {
    // sizeof counts the terminating zero, so 7 characters are compared: DKOLMAR2024 matches,
    // dkolmar2024 does not.
    return std::strncmp(name, kDatabasePrefix, sizeof kDatabasePrefix - 1) == 0;
}

void CreateFailed(char* errmsg, const std::string& reason) {
    dbaccess::SetError(errmsg, "Error create new data base : %s", reason.c_str());
}

// A file of the data folder that SQLite wrote as a database.
bool IsSqliteDatabaseFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    // The literal is 15 characters plus its terminating zero, exactly the 16 bytes that open a
    // SQLite file. A file that is shorter or could not be opened fails on gcount before its bytes
    // are compared.
    return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

sql::Engine CurrentEngine() {
    // Without a current session SQLite is assumed, so the data folder can be listed before
    // anything is connected.
    sql::Session* session = SqlCurrentSession();
    return session != nullptr ? session->engine() : sql::Engine::Sqlite;
}

fs::path DataFolder(const sql::ConnectSpec& spec) {
    return spec.dataFolder.empty() ? fs::path(".") : fs::path(spec.dataFolder);
}

// Creates the database on a fresh session of it; on failure the session is closed before the
// caller removes what was created.
bool CreateOn(sql::ConnectSpec spec, const std::string& name, const DatabaseCreator& create, std::string* error) {
    // The spec is a copy, so the caller can go on using its own for other databases.
    spec.database = name;
    spec.create = true;
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session = sql::Connect(spec, outcome);
    if (session == nullptr) {
        *error = outcome.message;
        return false;
    }
    // The local session is destroyed on return after success too. AttachSqlite depends on that: it
    // renames the file next, and needs the write-ahead log already folded in.
    return create(*session, error);
}

// What a database of the system's name holds. Only a creation that committed has the version row,
// which comes in the same transaction as every table.
enum class Contents { Complete, Empty, Partial, Unreadable };

// Two queries decide. The version row alone proves Complete; if that query fails, which it also
// does when the table is missing, the tables are counted. The error text is set just for
// Unreadable.
Contents ContentsOf(sql::ConnectSpec spec, const std::string& name, std::string* error) {
    spec.database = name;
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session = sql::Connect(spec, outcome);
    if (session == nullptr) {
        *error = outcome.message;
        return Contents::Unreadable;
    }
    char version[32] = "";
    sql::HostVar versionOut[] = {sql::Out(version)};
    const int32_t found = session->Execute("SELECT verzija FROM data_base_version WHERE id = 1", {}, versionOut);
    if (found == sql::kSqlOk) {
        return Contents::Complete;
    }
    // The version table exists but lacks its row, which already rules out Empty, so no count is
    // needed.
    if (found == sql::kSqlNoRow) {
        return Contents::Partial;
    }
    // Starts at -1 so that a value that was not filled in cannot pass for zero tables, which would
    // let the callers delete the database.
    int32_t tables = -1;
    sql::HostVar tablesOut[] = {sql::Out(tables)};
    // The connect's own table (sql_upkeep, written by every connect) holds none of the system's data.
    const char* count = spec.engine == sql::Engine::Postgres
                            ? "SELECT CAST(COUNT(*) AS INTEGER) FROM information_schema.tables "
                              "WHERE table_schema NOT IN ('pg_catalog', 'information_schema') "
                              "AND table_name <> 'sql_upkeep'"
                            : "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name <> 'sql_upkeep'";
    // sqlite_master lists indexes as well as tables. Its tbl_name column gives the owning table,
    // so an index on sql_upkeep is left out together with it and does not turn an empty database
    // into a Partial one.
    if (session->Execute(count, {}, tablesOut) != sql::kSqlOk) {
        *error = session->last().message;
        return Contents::Unreadable;
    }
    return tables == 0 ? Contents::Empty : Contents::Partial;
}

// A database of the name that is neither empty nor complete may hold someone's data: it is left
// alone and named, for whoever looks after the server.
void RefuseHalfMade(char* errmsg, const std::string& where, Contents contents, const std::string& reason) {
    if (contents == Contents::Partial) {
        std::snprintf(errmsg, kErrMsgSize,
                      "Baza %s nije potpuna (ima tablice, a nema zapisa verzije) i nije obrisana.\n"
                      "Provjerite je ili je uklonite ručno, pa ponovno pokrenite program !!!",
                      where.c_str());
    } else {
        std::snprintf(errmsg, kErrMsgSize, "Baza %s se ne može pročitati i nije obrisana:\n %s", where.c_str(),
                      reason.c_str());
    }
    // snprintf cuts at a byte count, which can fall inside a multi-byte letter such as č, so the
    // end of the text is put right before it is traced or shown.
    sql::Utf8FixTail(errmsg);
    TraceWrite("%s", errmsg);
}

bool SyncFolder(const fs::path& folder) {
    // A rename changes the directory entry, not the file, so the folder itself must be synced for
    // the new name to survive a power loss. A directory can be opened for reading only.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The file appears under its own name only once it is complete: it is built under a name that no
// list of databases shows, then renamed.
int AttachSqlite(const sql::ConnectSpec& spec, const char* name, const DatabaseCreator& create, char* errmsg,
                 int* created) {
    const fs::path folder = DataFolder(spec);
    const fs::path path = folder / name;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // A file without a byte is what a creation cut short before its first page left; a
        // connect refuses it, so it is not opened to be looked at.
        if (fs::file_size(path, ec) != 0) {
            std::string reason;
            const Contents contents = ContentsOf(spec, name, &reason);
            if (contents == Contents::Complete) {
                return 1;
            }
            if (contents != Contents::Empty) {
                RefuseHalfMade(errmsg, path.string(), contents, reason);
                return 0;
            }
        }
        // Reached for a file of zero bytes or one judged Empty. The journal files beside it go as
        // well, since SQLite could otherwise apply them to the new file of the same name.
        RemoveSqliteFiles(path);
    }
    // DKOLMAR2024 is built as .DKOLMAR2024.new; the leading dot fails the prefix test of the list.
    // It lies in the same folder, so the rename stays within one file system and replaces the name
    // in one step.
    const std::string temporary = std::string(".") + name + ".new";
    const fs::path temporaryPath = folder / temporary;
    RemoveSqliteFiles(temporaryPath);  // what a creation that was cut short left
    std::string error;
    if (!CreateOn(spec, temporary, create, &error)) {
        RemoveSqliteFiles(temporaryPath);
        CreateFailed(errmsg, error);
        return 0;
    }
    // The closed session has moved everything from the write-ahead log into the file.
    if (fs::exists(temporaryPath.string() + "-wal", ec) || rename(temporaryPath.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporaryPath.string() + ": " + std::strerror(errno);
        // A -wal file that is still there also leads here: it may hold committed pages, and
        // renaming the main file alone would leave them behind.
        RemoveSqliteFiles(temporaryPath);
        CreateFailed(errmsg, error);
        return 0;
    }
    // The database is already in place under its name, so the result of the sync does not change
    // the outcome.
    SyncFolder(folder);
    *created = 1;
    return 1;
}

// The five-character state is converted to the same numeric form as SqlLastCode. Call it before
// another statement replaces that code.
bool SqlStateIs(const char* sqlstate) { return SqlLastCode == sql::SqlcodeOf(sql::SqlStateNumber(sqlstate)); }

// DROP DATABASE waits a little for the sessions of a start that was cut short: the server ends
// them once it notices their client is gone.
int DropDatabase(const std::string& quoted) {
    // Attempts 0 to 99 are each followed by a 50 ms wait and attempt 100 gives up, so the waits
    // add up to 5 seconds at most.
    for (int attempt = 0;; ++attempt) {
        if (SqlExecImmediate("DROP DATABASE IF EXISTS " + quoted) >= 0) {
            return 1;
        }
        // 55006 means the database is in use, the one failure worth waiting for; others end the
        // loop at once.
        if (!SqlStateIs("55006") || attempt >= 100) {
            return 0;
        }
        SleepMs(50);
    }
}

// Works with two kinds of session: conn stays on the maintenance database for the lookup, CREATE
// and DROP, because PostgreSQL cannot drop the database a session is connected to, while
// ContentsOf and CreateOn open short sessions on the named one.
int AttachPostgres(DbConnection* conn, const char* name, const DatabaseCreator& create, char* errmsg, int* created) {
    sql::ConnectSpec spec;
    // Taken before conn's database name is overwritten below. The result needs no test, as
    // SqlAtachInstallDb has already made the same call successfully.
    SqlConnectSpecOf(*conn, &spec);
    std::snprintf(conn->database, sizeof conn->database, "%s", kPostgresMaintenanceDb);
    if (conn->connected == 0 && SqlConnect(conn) == 0) {
        TraceWrite("Error SqlAtachInstallDb %s", conn->host);
        std::snprintf(errmsg, kErrMsgSize, "%s", SqlLastMessage());
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    // A database name cannot be a bound parameter, so it goes into the statement text. The quotes
    // also keep its case: unquoted, PostgreSQL would fold DKOLMAR2024 to lower case and the exact
    // lookup would not find it again.
    const std::string quoted = QuoteIdentifier(name);
    // A second round follows only when another start created the database meanwhile.
    for (int round = 0; round < 2; ++round) {
        char wanted[64];
        char found[64] = "";
        dbaccess::CopyKey(wanted, name);
        char lookupError[kErrMsgSize];
        static const dbaccess::RowSpec lookup{
            .name = "SqlAtachInstallDb",
            .sql = "  SELECT datname FROM pg_database WHERE datname = @p1 ",
            .errorText = "",
            .enterTrace = "",
            .exitTrace = "",
        };
        // A missing row makes ReadRow fail too, so the else branch uses SqlLastCode to tell an
        // absent database from a real error.
        if (dbaccess::ReadRow(lookup, {sql::Out(found)}, {sql::In(wanted)}, lookupError, dbaccess::NoRow::Fails) ==
            1) {
            StrTrim(found, 0);
            if (std::strcmp(found, name) != 0) {
                std::snprintf(errmsg, kErrMsgSize, "Error readin from master table ???");
                return 0;
            }
            std::string reason;
            // The session this opens is closed before it returns, so it does not hold up the DROP
            // that may follow.
            const Contents contents = ContentsOf(spec, name, &reason);
            if (contents == Contents::Complete) {
                return 1;
            }
            if (contents != Contents::Empty) {
                RefuseHalfMade(errmsg, name, contents, reason);
                return 0;
            }
            // Created by a start that was cut short before its tables were committed.
            if (DropDatabase(quoted) == 0) {
                CreateFailed(errmsg, SqlLastMessage());
                return 0;
            }
        } else if (SqlLastCode != sql::kSqlNoRow) {
            return 0;
        }
        if (SqlExecImmediate("CREATE DATABASE " + quoted) < 0) {
            // Another start's CREATE of the same name finished first (the server reports either).
            if ((SqlStateIs("42P04") || SqlStateIs("23505")) && round == 0) {
                // The next round looks the name up again and judges the other start's database
                // like any existing one.
                continue;
            }
            CreateFailed(errmsg, SqlLastMessage());
            return 0;
        }
        std::string error;
        if (!CreateOn(spec, name, create, &error)) {
            // A database left without its tables would pass for an installed one at the next start.
            DropDatabase(quoted);
            // The text comes from the creation, not from SqlLastMessage, which the DROP has
            // changed by now.
            CreateFailed(errmsg, error);
            return 0;
        }
        *created = 1;
        return 1;
    }
    CreateFailed(errmsg, SqlLastMessage());
    return 0;
}

int ListSqliteDatabases(const sql::ConnectSpec& spec, ListAnchor* list, char* errmsg) {
    std::error_code ec;
    fs::directory_iterator it(DataFolder(spec), ec);
    if (ec) {
        std::snprintf(errmsg, kErrMsgSize, "Error reading base name:\n %s", ec.message().c_str());
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    // Directory order is unspecified, so the names are collected and sorted before they reach the
    // list; with four-digit years that puts the oldest first.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : it) {
        std::string file = entry.path().filename().string();
        // The tests on the name come first and spare opening unrelated files. The length must
        // leave room for the terminator, so a longer name is skipped, not cut. A file such as
        // DKOLMAR2024-wal passes the prefix test but not the header test.
        if (StartsWithPrefix(file.c_str()) && file.size() < sizeof(DatabaseNameRec::name) &&
            entry.is_regular_file(ec) && IsSqliteDatabaseFile(entry.path())) {
            names.push_back(file);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& file : names) {
        DatabaseNameRec rec{};
        StrCopyBounded(rec.name, file);
        ListAppendCopy(list, &rec, sizeof rec);
    }
    return 1;
}

int ListPostgresDatabases(ListAnchor* list, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetBaseNames",
        .cursor = "cursor_dbases",
        .sql = "/* cursor_dbases 14 nohold */ SELECT datname FROM pg_database WHERE datistemplate = FALSE "
               "AND datname <> 'postgres' ORDER BY datname",
        .errorText = "Error reading base name:\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // The prefix is tested per row by the function the folder list uses, so both engines follow
    // one case-sensitive rule.
    return dbaccess::ReadList<DatabaseNameRec>(spec, kDatabaseNameFields, list, {}, errmsg, [](DatabaseNameRec& rec) {
        return StartsWithPrefix(rec.name) ? dbaccess::RowAction::Append : dbaccess::RowAction::Skip;
    });
}

// Takes the two columns of QDbCheckSize's queries in order: the size in kilobytes, then the file
// or database name. The check itself uses just the size.
struct SizeRow {
    int32_t sizeKb;
    char filename[64];
};

constexpr sql::Field kSizeRowFields[] = {
    sql::Col<&SizeRow::sizeKb>("size"),
    sql::Col<&SizeRow::filename>("filename"),
};

}  // namespace

std::string QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        // The quote was already added once, so this adds the second: a"b becomes "a""b". Without
        // the doubling an inner quote would end the identifier early.
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string NewDatabaseName(int year) {
    char name[32];
    // The precision pads with zeros to four digits: 2024 gives DKOLMAR2024 and 987 gives
    // DKOLMAR0987.
    std::snprintf(name, sizeof name, "%s%4.4d", kDatabasePrefix, year);
    return name;
}

InitialAccessCodes InitialAccessCodesFrom(SettingsStore& store) {
    InitialAccessCodes codes{};
    StrCopyBounded(codes.operatorCode, store.GetString("Params", "InitOperCode", kDefaultOperatorCode));
    StrCopyBounded(codes.administratorCode, store.GetString("Params", "InitAdminCode", kDefaultAdministratorCode));
    return codes;
}

int SqlAtachInstallDb(DbConnection* conn, const char* name, const DatabaseCreator& create, char* errmsg,
                      int* created) {
    int createdLocal = 0;
    // Pointing a null argument at a local lets both engine paths write the flag without testing
    // it.
    created = created != nullptr ? created : &createdLocal;
    *created = 0;
    errmsg[0] = '\0';
    // Must come before the engine paths, which join the name to a folder path or put it into SQL
    // text.
    if (!ValidDatabaseName(name)) {
        CreateFailed(errmsg, "the name may hold only letters, digits and '_' (at most 63)");
        return 0;
    }
    sql::ConnectSpec spec;
    if (!SqlConnectSpecOf(*conn, &spec)) {
        CreateFailed(errmsg, "unknown database engine");
        return 0;
    }
    if (spec.engine == sql::Engine::Postgres) {
        return AttachPostgres(conn, name, create, errmsg, created);
    }
    // This path works from the spec alone and leaves conn untouched; the PostgreSQL path opens it.
    return AttachSqlite(spec, name, create, errmsg, created);
}

std::string FirstStartMessage(const InitialAccessCodes& codes, bool created) {
    std::string text = "Baza je uspješno kreirana, nakon izlaska ponovno pokreni program !!!\n";
    // A database that existed before may no longer use the initial codes.
    if (created) {
        text.append("Pristupne šifre su ( ")
            .append(codes.operatorCode)
            .append(" = Operater, ")
            .append(codes.administratorCode)
            .append(" = Administrator )\n");
    }
    return text + "        *** PROVJERITE DATUM I VRIJEME NA RAČUNALU ***";
}

int QDbGetBaseNames(DbConnection* conn, ListAnchor* list, char* errmsg) {
    errmsg[0] = '\0';
    // Cleared before anything can fail, so names from an earlier call do not survive an error.
    ListClear(list);
    // The engine is taken from the current session; conn supplies the data folder in the SQLite
    // case.
    if (CurrentEngine() == sql::Engine::Postgres) {
        return ListPostgresDatabases(list, errmsg);
    }
    sql::ConnectSpec spec;
    SqlConnectSpecOf(*conn, &spec);
    return ListSqliteDatabases(spec, list, errmsg);
}

int QDbVersion(DbConnection*, const char* version, const char* description) {
    TraceWrite("QDbVersion(), Upit verzije baze = %s", version != nullptr ? version : "");
    char stored[32] = "";
    char storedText[32] = "";
    // Receives the read error and is then dropped, since the caller learns just 1 or 0.
    char errmsg[kErrMsgSize];
    static const dbaccess::RowSpec spec{
        .name = "QDbVersion",
        .sql = "  SELECT verzija, opis_verzije FROM data_base_version WHERE id = 1 ",
        .errorText = "",
        .enterTrace = "",
        .exitTrace = "",
    };
    if (dbaccess::ReadRow(spec, {sql::Out(stored), sql::Out(storedText)}, {}, errmsg, dbaccess::NoRow::Fails) == 0) {
        return 0;
    }
    StrTrim(stored, 0);
    StrTrim(storedText, 0);
    // Compared as text, not as a number: a stored 3.10 does not match 3.1. A null version matches
    // an empty stored value.
    if (std::strcmp(stored, version != nullptr ? version : "") != 0) {
        return 0;
    }
    // A null or blank description skips this test, and the version alone decides.
    if (description != nullptr && StrIsSpaces(description) == 0 && std::strcmp(storedText, description) != 0) {
        return 0;
    }
    return 1;
}

int QDbCheckSize(DbConnection* conn, int32_t limitKb, char* text) {
    text[0] = '\0';
    static const dbaccess::ReadSpec kSqlite{
        .name = "QDbCheckSize",
        .cursor = "cursor_size_db",
        .sql = "/* cursor_size_db 44 nohold */ SELECT CAST(p.page_count * s.page_size / 1024 AS INTEGER), d.file "
               "FROM pragma_page_count() p, pragma_page_size() s, pragma_database_list() d WHERE d.name = 'main'",
        .errorText = "Error open cursor_size_db:\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    static const dbaccess::ReadSpec kPostgres{
        .name = "QDbCheckSize",
        .cursor = "cursor_size_db",
        .sql = "/* cursor_size_db 44 nohold */ SELECT CAST(pg_database_size(current_database()) / 1024 AS INTEGER), "
               "CAST(current_database() AS VARCHAR(63))",
        .errorText = "Error open cursor_size_db:\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    int result = 1;
    const dbaccess::ReadSpec& spec = CurrentEngine() == sql::Engine::Postgres ? kPostgres : kSqlite;
    // No list is passed: the callback looks at the row and skips it, carrying its verdict out
    // through result, because ReadList's own return value tells only whether the read worked.
    if (dbaccess::ReadList<SizeRow>(spec, kSizeRowFields, nullptr, {}, text, [&](SizeRow& row) {
            // A size equal to the limit still passes. The queries divide whole numbers, so part of
            // a kilobyte is dropped: 3 pages of 512 bytes count as 1 Kb.
            if (row.sizeKb > limitKb) {
                std::snprintf(text, kErrMsgSize, "Databese: %s size warning (%d Kb) !!!", conn->database,
                              static_cast<int>(row.sizeKb));
                sql::Utf8FixTail(text);
                result = 0;
            }
            return dbaccess::RowAction::Skip;
        }) == 0) {
        // Here text holds the read error; a 0 returned below comes with the size warning instead.
        return 0;
    }
    return result;
}
