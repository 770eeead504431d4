#pragma once
// The statement layer's own table in every database: what the database holds of the layer's rules
// (the text order its indexes were built under, the SQL functions' version) and of its callers'
// (the schema's index revision), one row a rule. Its key compares bytes, so that reading it never
// depends on the order it keeps the version of. README.md lists the rows and their writers.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/outcome.h"
#include "platform/sql/session.h"
#include "platform/sql/text.h"

namespace sql {

inline std::string UpkeepTableSql(Engine engine) {
    if (engine == Engine::Postgres) {
        return "CREATE TABLE IF NOT EXISTS sql_upkeep (name text COLLATE \"C\" PRIMARY KEY, version text NOT NULL)";
    }
    return "CREATE TABLE IF NOT EXISTS sql_upkeep (name TEXT PRIMARY KEY, version TEXT NOT NULL)";
}

// The version a row holds, as an SQL expression: '' when there is none.
std::string UpkeepVersionSql(std::string_view name);
// The one statement that writes a row of sql_upkeep: the row's name and its version as an SQL
// expression (a bound @pN, or one the server works out). With `from` ("FROM ... WHERE ...") the
// expression reads those rows and the row is written only when they hold one; it must end in a
// WHERE, since SQLite takes an ON after a FROM for a join's.
std::string UpkeepRowSql(std::string_view name, std::string_view version, std::string_view from = {});
// Writes the row with this version, bound.
int32_t WriteUpkeepRow(Session& session, std::string_view name, const std::string& version);

// Opens the transaction of a renewal: begun, on PostgreSQL the schema's lock taken (UpkeepLockSql),
// then the table made. `readAgain` reads inside it what the caller compares, since another
// program's connect may have renewed meanwhile. false with the failure in *failure, its message
// led by the step, and the transaction this began rolled back.
bool BeginUpkeep(Session& session, const std::function<bool(Outcome* failure)>& readAgain, Outcome* failure);

// PostgreSQL: taken inside the transaction of a connect that renews a part (the functions, the
// text indexes, the schema's indexes), so that connects which find the same old version renew it one after another. One
// lock a schema: the functions, the collation and the table are the schema's own, and the lock is
// there before the table is.
inline const char* UpkeepLockSql() {
    return "SELECT pg_advisory_xact_lock(730691654, hashtext(current_schema()))";
}

// PostgreSQL: the identity of the order the server sorts by, from SQL expressions of the
// collation's actual version (the server's ICU orders the indexes there) and of the collation, whose
// object id ties the stored identity to the collation it speaks for (ReadPostgresUpkeep).
inline constexpr char kTextOrderCollationTie[] = "; collation ";
inline std::string PostgresTextOrderIdentitySql(const std::string& actualVersion, const std::string& collation) {
    return "'rule " + std::to_string(kCollationRuleVersion) + "; server collation ' || " + actualVersion + " || '" +
           kTextOrderCollationTie + "' || CAST(CAST(" + collation + " AS oid) AS text)";
}

// PostgreSQL: what a connect compares, read in one statement.
struct PostgresUpkeep {
    bool programs = false;        // the schema holds the programs' collation (otherwise its creation does the rest)
    std::string schema;           // quoted
    std::string storedFunctions;  // the rows of sql_upkeep, "" when none
    std::string storedTextOrder;  // as it speaks for the collation there (ReadPostgresUpkeep)
    std::string functions;        // the version the functions found there have (PortableSqlVersion and round's id)
    std::string textOrder;        // the identity of the order the server sorts by now
    bool versionStale = false;    // the collation's recorded version is not its actual one
    bool mayRefresh = false;      // the user owns the collation (read when versionStale)
    std::string serverMark;       // this server's start and the collation's recorded version
    bool checkedHere = false;     // the actual version was checked under that mark (function_upkeep.cpp)
};

// Outside a transaction a database without sql_upkeep reads as none stored; inside one the caller
// has made the table. A stored text order tied to another collation (one made anew since: a restore,
// which replaces the collation only with every table that uses it) reads as the running order: the
// indexes there were all built after the collation, under the server's ICU when the collation's
// recorded version is its actual one (versionStale).
bool ReadPostgresUpkeep(Session& session, PostgresUpkeep* found, Outcome* failure);

// After a read that found the database current: records that this server found the collation's
// recorded version to be its actual one, so that later connects need not ask ICU. A failure is
// left to the next connect.
void RecordCollationChecked(Session& session, const PostgresUpkeep& found);

// Nothing to renew: the usual connect ends with the read above.
inline bool FunctionsCurrent(const PostgresUpkeep& u) {
    return !u.programs || u.storedFunctions == u.functions;
}
inline bool TextOrderCurrent(const PostgresUpkeep& u) {
    return !u.programs || (u.storedTextOrder == u.textOrder && !u.versionStale);
}

// PostgreSQL: the usual connect's one look, sent with the session's settings. A connect that found
// (or made) everything current records it as the schema's function sql_upkeep_mark(): this
// server's start, the functions' version with round(x, n)'s object id, the text order's rule and the
// caller's own mark (ConnectSpec::upkeepMark). A later connect of the same server that reads the
// same mark has nothing to check: the server's ICU stays as it started, any restore or older
// program that makes the functions anew gives round another id or its own version, and a
// database without the function (an older program's, a new one) is looked at in full.
std::string UpkeepMarkProbeSql();
// The probe's row names everything current for a caller whose own mark is `callerMark`.
bool UpkeepMarkCurrent(const std::vector<std::string>& probeRow, const std::string& callerMark);
// After a connect that found or made everything current; a failure (a user who may not create
// functions there) is left to the next connect, which looks in full again.
void RecordUpkeepMark(Session& session, const std::string& callerMark);

// PostgreSQL: a new database's statements that record its text order, to run after the programs'
// collation is made and before any index uses it (every index then is built under the running
// order, so its first connect rebuilds nothing). A schema whose indexes use the collation already
// gets no record.
std::string PostgresNewTextOrderSql();

}  // namespace sql
