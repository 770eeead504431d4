#include "common/db_admin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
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
    size_t n = name != nullptr ? std::strlen(name) : 0;
    if (n == 0 || n > 63) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool StartsWithPrefix(const char* name) {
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
    return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

void RemoveSqliteFiles(const fs::path& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(fs::path(path.string() + suffix), ignored);
    }
}

// The connection's engine (the statement layer's settings of the record; the record is not changed).
bool SpecOf(const DbConnection* conn, sql::ConnectSpec* spec) {
    DbConnection copy = *conn;
    return SqlBuildConnectSpec(&copy, g_registrySettings.DefSqlPassword, g_registrySettings.ConnectSuffix, spec);
}

sql::Engine CurrentEngine() {
    sql::Session* session = SqlCurrentSession();
    return session != nullptr ? session->engine() : sql::Engine::Sqlite;
}

fs::path DataFolder(const sql::ConnectSpec& spec) {
    return spec.dataFolder.empty() ? fs::path(".") : fs::path(spec.dataFolder);
}

// Creates the database on a fresh session of it; on failure the session is closed before the
// caller removes what was created.
bool CreateOn(sql::ConnectSpec spec, const char* name, const DatabaseCreator& create, std::string* error) {
    spec.database = name;
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session = sql::Connect(spec, outcome);
    if (session == nullptr) {
        *error = outcome.message;
        return false;
    }
    return create(*session, error);
}

int AttachSqlite(const sql::ConnectSpec& spec, const char* name, const DatabaseCreator& create, char* errmsg,
                 int* created) {
    const fs::path path = DataFolder(spec) / name;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        return 1;
    }
    std::string error;
    if (!CreateOn(spec, name, create, &error)) {
        RemoveSqliteFiles(path);
        CreateFailed(errmsg, error);
        return 0;
    }
    *created = 1;
    return 1;
}

int AttachPostgres(DbConnection* conn, const char* name, const DatabaseCreator& create, char* errmsg, int* created) {
    sql::ConnectSpec spec;
    SpecOf(conn, &spec);
    std::snprintf(conn->database, sizeof conn->database, "%s", kPostgresMaintenanceDb);
    if (conn->connected == 0 && SqlConnect(conn) == 0) {
        TraceWrite("Error SqlAtachInstallDb %s", conn->host);
        std::snprintf(errmsg, kErrMsgSize, "%s", SqlLastMessage());
        sql::Utf8FixTail(errmsg);
        return 0;
    }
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
    if (dbaccess::ReadRow(lookup, {sql::Out(found)}, {sql::In(wanted)}, lookupError, dbaccess::NoRow::Fails) == 1) {
        StrTrim(found, 0);
        if (std::strcmp(found, name) == 0) {
            return 1;
        }
        std::snprintf(errmsg, kErrMsgSize, "Error readin from master table ???");
        return 0;
    }
    if (SqlLastCode != sql::kSqlNoRow) {
        return 0;
    }
    const std::string quoted = QuoteIdentifier(name);
    if (SqlExecImmediate("CREATE DATABASE " + quoted) < 0) {
        CreateFailed(errmsg, SqlLastMessage());
        return 0;
    }
    std::string error;
    if (!CreateOn(spec, name, create, &error)) {
        // A database left without its tables would pass for an installed one at the next start.
        SqlExecImmediate("DROP DATABASE " + quoted);
        CreateFailed(errmsg, error);
        return 0;
    }
    *created = 1;
    return 1;
}

int ListSqliteDatabases(const sql::ConnectSpec& spec, ListAnchor* list, char* errmsg) {
    std::error_code ec;
    fs::directory_iterator it(DataFolder(spec), ec);
    if (ec) {
        std::snprintf(errmsg, kErrMsgSize, "Error reading base name:\n %s", ec.message().c_str());
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : it) {
        std::string file = entry.path().filename().string();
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
    return dbaccess::ReadList<DatabaseNameRec>(spec, kDatabaseNameFields, list, {}, errmsg, [](DatabaseNameRec& rec) {
        return StartsWithPrefix(rec.name) ? dbaccess::RowAction::Append : dbaccess::RowAction::Skip;
    });
}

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
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string NewDatabaseName(int year) {
    char name[32];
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
    created = created != nullptr ? created : &createdLocal;
    *created = 0;
    errmsg[0] = '\0';
    if (!ValidDatabaseName(name)) {
        CreateFailed(errmsg, "the name may hold only letters, digits and '_' (at most 63)");
        return 0;
    }
    sql::ConnectSpec spec;
    if (!SpecOf(conn, &spec)) {
        CreateFailed(errmsg, "unknown database engine");
        return 0;
    }
    if (spec.engine == sql::Engine::Postgres) {
        return AttachPostgres(conn, name, create, errmsg, created);
    }
    return AttachSqlite(spec, name, create, errmsg, created);
}

std::string FirstStartMessage(const InitialAccessCodes& codes, bool created) {
    std::string text = "Baza je uspješno kreirana, nakon izlaska ponovno pokreni program !!!\n";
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
    ListClear(list);
    if (CurrentEngine() == sql::Engine::Postgres) {
        return ListPostgresDatabases(list, errmsg);
    }
    sql::ConnectSpec spec;
    SpecOf(conn, &spec);
    return ListSqliteDatabases(spec, list, errmsg);
}

int QDbVersion(DbConnection*, const char* version, const char* description) {
    TraceWrite("QDbVersion(), Upit verzije baze = %s", version != nullptr ? version : "");
    char stored[32] = "";
    char storedText[32] = "";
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
    if (std::strcmp(stored, version != nullptr ? version : "") != 0) {
        return 0;
    }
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
    if (dbaccess::ReadList<SizeRow>(spec, kSizeRowFields, nullptr, {}, text, [&](SizeRow& row) {
            if (row.sizeKb > limitKb) {
                std::snprintf(text, kErrMsgSize, "Databese: %s size warning (%d Kb) !!!", conn->database,
                              static_cast<int>(row.sizeKb));
                sql::Utf8FixTail(text);
                result = 0;
            }
            return dbaccess::RowAction::Skip;
        }) == 0) {
        return 0;
    }
    return result;
}
