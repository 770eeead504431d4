// The connect's upkeep of the SQL functions a PostgreSQL database holds: their version kept in
// sql_upkeep and the whole set renewed when a database holds another one. Apart from the functions'
// registration, which the loadable SQLite extension builds too.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sql/portable_functions.h"
#include "platform/sql/session.h"
#include "platform/sql/upkeep.h"

namespace sql {

std::string PortableSqlVersion() {
    // FNV-1a of the statements: any change of a body is a new version, with nothing to remember.
    uint64_t hash = 14695981039346656037ull;
    for (char c : PostgresPortableSqlDdl()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

namespace {

// The version row holds the statements' version and the object id of round(x, n) as they were
// made: a restore that drops and creates the functions again (pg_restore --clean of a backup taken
// before the table, which leaves the table as it was) makes a new id and so another version.
constexpr char kMadeRoundId[] =
    "CAST(CAST(to_regprocedure('round(double precision, integer)') AS oid) AS TEXT)";

}  // namespace

std::string PostgresPortableSqlSetup() {
    return UpkeepTableSql(Engine::Postgres) + ";\n" + PostgresPortableSqlDdl() +
           "INSERT INTO sql_upkeep (name, version) VALUES ('functions', '" + PortableSqlVersion() + "/' || " +
           kMadeRoundId + ") ON CONFLICT (name) DO UPDATE SET version = EXCLUDED.version;\n";
}

bool KeepPortableSqlCurrent(Session& session, Outcome& outcome) {
    outcome = Success();
    if (session.engine() != Engine::Postgres) {
        return true;
    }
    // A database without the collation is none of the programs' yet (a new one, the server's
    // maintenance database): its creation makes the functions.
    // The version found, and the one the current functions would have there.
    const auto stored = [&](bool* program, std::string* version, std::string* current) {
        int32_t collations = 0;
        int32_t upkeep = 0;
        char made[24] = "";
        HostVar found[] = {Out(collations), Out(upkeep), Out(made)};
        if (session.Execute(std::string("SELECT CAST(COUNT(*) AS INTEGER), CASE WHEN to_regclass('sql_upkeep') IS "
                                        "NULL THEN 0 ELSE 1 END, ") +
                                kMadeRoundId +
                                " FROM pg_collation WHERE collname = 'brovan_ci' AND collnamespace = "
                                "CAST(current_schema() AS regnamespace)",
                            {}, found) != kSqlOk) {
            return false;
        }
        *program = collations > 0;
        *current = PortableSqlVersion() + "/" + made;
        version->clear();
        if (!*program || upkeep == 0) {
            return true;
        }
        char text[64] = "";
        HostVar row[] = {Out(text)};
        const int32_t code = session.Execute("SELECT version FROM sql_upkeep WHERE name = 'functions'", {}, row);
        *version = code == kSqlOk ? text : "";
        return code == kSqlOk || code == kSqlNoRow;
    };
    const auto failed = [&](const char* step) {
        outcome = session.last();
        outcome.message = std::string("The SQL functions of the database cannot be renewed (") + step +
                          "): " + outcome.message;
        while (session.transactionDepth() > 0) {
            session.Rollback();
        }
        return false;
    };
    bool program = false;
    std::string version;
    std::string current;
    if (!stored(&program, &version, &current)) {
        return failed("read");
    }
    if (!program || version == current) {
        return true;
    }
    // Connects that find the same old version renew it one after another; the later ones find it
    // done.
    if (session.Begin() != kSqlOk) {
        return failed("begin");
    }
    if (session.Execute(UpkeepLockSql()) != kSqlOk) {
        return failed("lock");
    }
    if (!stored(&program, &version, &current)) {
        return failed("read");
    }
    if (version != current && session.ExecuteImmediate(PostgresPortableSqlSetup()) != kSqlOk) {
        return failed("create");
    }
    if (session.Commit() != kSqlOk) {
        return failed("commit");
    }
    return true;
}

}  // namespace sql
