// The connect's upkeep of the SQL functions a PostgreSQL database holds: their version kept in
// sql_upkeep and the whole set renewed when a database holds another one. Apart from the functions'
// registration, which the loadable SQLite extension builds too.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

constexpr char kFunctionsRow[] = "functions";

// The version row holds the statements' version and the object id of round(x, n) as they were
// made: a restore that drops and creates the functions again (pg_restore --clean of a backup taken
// before the table, which leaves the table as it was) makes a new id and so another version.
constexpr char kMadeRoundId[] =
    "CAST(CAST(to_regprocedure('round(double precision, integer)') AS oid) AS TEXT)";

}  // namespace

std::string PostgresPortableSqlSetup() {
    // The version appended piece by piece: GCC 12 warns of an overlap, wrongly, at "'" + std::string
    // in an optimised build.
    std::string version = "'";
    version.append(PortableSqlVersion()).append("/' || ").append(kMadeRoundId);
    return UpkeepTableSql(Engine::Postgres) + ";\n" + PostgresPortableSqlDdl() + UpkeepRowSql(kFunctionsRow, version) +
           ";\n";
}

namespace {

// One row when the pinned schema holds the programs' collation (found by name through the
// catalog's cache, in the search path: the schema, then pg_catalog, which has none of that name): what the catalog says of it, the version the functions there have, and the
// stored rows.
//
// The collation's actual version is asked of ICU only when this server has not checked it yet:
// asking opens a collator of its own, which costs more than the rest of the statement. The server's
// ICU is loaded when the server starts (its processes are forked from the first, never started
// anew), so while it runs the actual version stays what it was. A connect that asked and found the
// database current records the server's start with the recorded version it found equal
// (row 'collation_checked'); later connects that find the same start and the same recorded version
// take that as the actual one. A server started with another ICU has another start, so its first
// connect asks ICU, and a changed recorded version (a refresh, a restore) is no longer the one
// checked.
constexpr char kCollationChecked[] = "collation_checked";

std::string UpkeepProbeSql(bool withTable) {
    const auto stored = [withTable](const char* row) {
        return withTable ? UpkeepVersionSql(row) : std::string("''");
    };
    return std::string("SELECT CAST(CAST(c.collnamespace AS regnamespace) AS text), CASE WHEN c.collversion = c.actual THEN 0 ELSE 1 END, "
                       "CASE WHEN c.collversion <> c.actual AND pg_has_role(c.collowner, 'USAGE') THEN 1 ELSE 0 END, ") +
           PostgresTextOrderIdentitySql("c.actual", "c.oid") + ", COALESCE(" + kMadeRoundId + ", ''), " + stored(kFunctionsRow) +
           ", " + stored("text_order") +
           ", c.mark, CASE WHEN c.checked = c.mark THEN 1 ELSE 0 END FROM (SELECT f.*, CASE WHEN f.checked = f.mark "
           "THEN f.collversion ELSE COALESCE(pg_collation_actual_version(f.oid), '') END AS actual FROM "
           "(SELECT oid, collnamespace, COALESCE(collversion, '') AS collversion, collowner, "
           "CAST(extract(epoch FROM pg_postmaster_start_time()) AS text) || ' ' || COALESCE(collversion, '') AS mark, " +
           stored(kCollationChecked) +
           " AS checked FROM pg_collation WHERE oid = to_regcollation('brovan_ci')) "
           "AS f) AS c";
}

// The stored text order as it speaks for the collation there: one tied to another collation (made
// anew since) reads as the running order, and so does the earlier build's row, which has no tie, of
// the running order.
std::string SpokenTextOrder(const std::string& stored, const std::string& running) {
    const size_t storedTie = stored.rfind(kTextOrderCollationTie);
    const size_t runningTie = running.rfind(kTextOrderCollationTie);
    if (stored.empty() || runningTie == std::string::npos) {
        return stored;
    }
    const bool madeAnew = storedTie != std::string::npos && stored.substr(storedTie) != running.substr(runningTie);
    const bool earlierBuilds = storedTie == std::string::npos && stored == running.substr(0, runningTie);
    return madeAnew || earlierBuilds ? running : stored;
}

}  // namespace

bool ReadPostgresUpkeep(Session& session, PostgresUpkeep* found, Outcome* failure) {
    *found = PostgresUpkeep{};
    char schema[256] = "";
    int32_t stale = 0;
    int32_t owner = 0;
    char textOrder[256] = "";
    char made[24] = "";
    char storedFunctions[256] = "";
    char storedTextOrder[256] = "";
    char mark[128] = "";
    int32_t checked = 0;
    HostVar out[] = {Out(schema),          Out(stale),           Out(owner), Out(textOrder), Out(made),
                     Out(storedFunctions), Out(storedTextOrder), Out(mark),  Out(checked)};
    int32_t code = session.Execute(UpkeepProbeSql(true), {}, out);
    // A database of an older program, the server's maintenance database or a new one: no table yet.
    if (code != kSqlOk && session.transactionDepth() == 0 &&
        session.last().messageNumber == SqlStateNumber("42P01")) {
        code = session.Execute(UpkeepProbeSql(false), {}, out);
    }
    if (code == kSqlNoRow) {
        return true;
    }
    if (code != kSqlOk) {
        *failure = session.last();
        return false;
    }
    found->programs = true;
    found->schema = schema;
    found->storedFunctions = storedFunctions;
    found->functions = PortableSqlVersion() + "/" + made;
    found->textOrder = textOrder;
    found->storedTextOrder = SpokenTextOrder(storedTextOrder, found->textOrder);
    found->versionStale = stale != 0;
    found->mayRefresh = owner != 0;
    found->serverMark = mark;
    found->checkedHere = checked != 0;
    return true;
}

void RecordCollationChecked(Session& session, const PostgresUpkeep& found) {
    if (!found.programs || found.checkedHere) {
        return;
    }
    // Not recorded (a server that only reads, a user who may not write): the next connect asks ICU again.
    WriteUpkeepRow(session, kCollationChecked, found.serverMark);
}

namespace {

constexpr char kServerStart[] = "CAST(extract(epoch FROM pg_postmaster_start_time()) AS text)";

std::string UpkeepMark(const std::string& serverStart, const std::string& roundId, const std::string& callerMark) {
    return serverStart + " functions " + PortableSqlVersion() + "/" + roundId + "; rule " +
           std::to_string(kCollationRuleVersion) + "; " + callerMark;
}

}  // namespace

std::string UpkeepMarkProbeSql() {
    return std::string("SELECT sql_upkeep_mark(), ") + kServerStart + ", COALESCE(" + kMadeRoundId + ", '')";
}

bool UpkeepMarkCurrent(const std::vector<std::string>& probeRow, const std::string& callerMark) {
    return probeRow.size() == 3 && !probeRow[1].empty() && !probeRow[2].empty() &&
           probeRow[0] == UpkeepMark(probeRow[1], probeRow[2], callerMark);
}

void RecordUpkeepMark(Session& session, const std::string& callerMark) {
    if (session.Begin() != kSqlOk) {
        return;
    }
    char start[64] = "";
    char roundId[24] = "";
    char functions[256] = "";
    HostVar out[] = {Out(start), Out(roundId), Out(functions)};
    // Under the schema's lock, as every renewal: two connects replacing the function at once fail.
    // The functions are read again there: another program may have made its own since this
    // connect renewed them, and the mark must not speak for those.
    bool recorded = session.Execute(UpkeepLockSql()) == kSqlOk &&
                    session.Execute(std::string("SELECT ") + kServerStart + ", " + kMadeRoundId + ", " +
                                        UpkeepVersionSql(kFunctionsRow),
                                    {}, out) == kSqlOk &&
                    std::string(functions) == PortableSqlVersion() + "/" + roundId;
    if (recorded) {
        std::string literal = UpkeepMark(start, roundId, callerMark);
        for (size_t at = literal.find('\''); at != std::string::npos; at = literal.find('\'', at + 2)) {
            literal.insert(at, 1, '\'');
        }
        recorded = session.ExecuteImmediate("CREATE OR REPLACE FUNCTION sql_upkeep_mark() RETURNS text LANGUAGE sql "
                                            "IMMUTABLE PARALLEL SAFE AS $mark$ SELECT text '" +
                                            literal + "' $mark$") == kSqlOk;
    }
    if (!recorded || session.Commit() != kSqlOk) {
        while (session.transactionDepth() > 0) {
            session.Rollback();
        }
    }
}

bool KeepPortableSqlCurrent(Session& session, Outcome& outcome) {
    outcome = Success();
    if (session.engine() != Engine::Postgres) {
        return true;
    }
    // The step leads the message (BeginUpkeep's failures name their own).
    const auto failed = [&](const char* step, const Outcome& why) {
        outcome = why;
        outcome.message = std::string("The SQL functions of the database cannot be renewed: ") +
                          (step == nullptr ? "" : std::string(step) + ": ") + outcome.message;
        while (session.transactionDepth() > 0) {
            session.Rollback();
        }
        return false;
    };
    // A database without the collation is none of the programs' yet (a new one, the server's
    // maintenance database): its creation makes the functions.
    PostgresUpkeep found;
    Outcome why;
    if (!ReadPostgresUpkeep(session, &found, &why)) {
        return failed("read", why);
    }
    if (FunctionsCurrent(found)) {
        return true;
    }
    // Connects that find the same old version renew it one after another; the later ones find it
    // done.
    const auto readAgain = [&](Outcome* failure) { return ReadPostgresUpkeep(session, &found, failure); };
    if (!BeginUpkeep(session, readAgain, &why)) {
        return failed(nullptr, why);
    }
    if (!FunctionsCurrent(found) && session.ExecuteImmediate(PostgresPortableSqlSetup()) != kSqlOk) {
        return failed("create", session.last());
    }
    if (session.Commit() != kSqlOk) {
        return failed("commit", session.last());
    }
    return true;
}

}  // namespace sql
