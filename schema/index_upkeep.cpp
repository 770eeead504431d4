// The indexes a database made by an earlier program lacks, added at its connect.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sql/upkeep.h"
#include "schema/schema.h"

namespace schema {
namespace {

// The indexes each revision added or changed, by name: their statements are the tables' own.
struct AddedIndex {
    int32_t revision;
    const char* name;
    bool changed;  // made anew: an earlier revision has it with another definition
};
constexpr AddedIndex kAddedIndexes[] = {
    {1, "iz_placanja_arhiva_operater", false},
    {1, "stavke_dokumenata_mt_godina", false},
    {1, "nivelacije_stavke_mt_godina", false},
    {1, "knjiga_popisa_nabave_mt_godina", false},
    {1, "stavke_dokumenata_prodaja", true},
    {2, "stavke_dokumenata_mt_godina", true},
    {3, "stavke_dokumenata_mt_godina", true},
    {3, "cjenici_mt", false},
    {4, "stavke_dokumenata_artikl_grupa", false},
};

struct Pending {
    const TableDef* table;
    std::string name;
    std::string drop;  // empty for an index that is only added
    std::string statement;
    std::string after;  // joint statistics: the table analysed, so that the planner has them at once
    uint64_t rows = 0;
};

// The table's statement that makes the index or the joint statistics of that name, or nullptr.
const char* StatementOf(const TableDef& table, const char* name, bool* statistics) {
    for (const char* statement : table.indexes) {
        for (const std::string& head :
             {std::string("CREATE INDEX ") + name + " ON ", kCreateStatistics + std::string(name) + " "}) {
            if (std::strncmp(statement, head.c_str(), head.size()) == 0) {
                *statistics = head.starts_with(kCreateStatistics);
                return statement;
            }
        }
    }
    return nullptr;
}

bool IsStatistics(const char* name) {
    bool statistics = false;
    for (const TableDef* t : AllTables()) {
        if (StatementOf(*t, name, &statistics) != nullptr) {
            return statistics;
        }
    }
    return false;
}

// PostgreSQL: the indexes the revisions added or changed, as the server spells them now, in one
// digest. The revision is stored with it, since a restore (pg_restore --clean of a backup taken
// before) makes the tables and their indexes anew as the backup has them and leaves sql_upkeep as
// it was: a revision holds only while the indexes it speaks for are the ones it was recorded with.
// A backup that holds sql_upkeep holds the digest of its own indexes, so its restore keeps them.
std::string IndexDigestSql() {
    // Joint statistics are left out: a restore makes them with the tables, and a database of the
    // revisions before keeps its digest, so that its indexes are not made anew for them.
    std::string names;
    for (const AddedIndex& added : kAddedIndexes) {
        if (!IsStatistics(added.name)) {
            names += std::string(names.empty() ? "'" : ", '") + added.name + "'";
        }
    }
    return "md5(COALESCE((SELECT string_agg(COALESCE(pg_get_indexdef(to_regclass(n)), n || ' missing'), '; ' "
           "ORDER BY n) FROM (SELECT DISTINCT unnest(ARRAY[" +
           names + "]) AS n) AS a), ''))";
}

constexpr char kIndexDigest[] = "; indexes ";
constexpr char kRevisionRow[] = "schema_indexes";

std::string ReadRevisionSql(sql::Engine engine) {
    if (engine == sql::Engine::Postgres) {
        return "SELECT " + sql::UpkeepVersionSql(kRevisionRow) + ", " + IndexDigestSql();
    }
    return std::string("SELECT version, '' FROM sql_upkeep WHERE name = '") + kRevisionRow + "'";
}

std::string WriteRevisionSql(sql::Engine engine) {
    const std::string version = engine == sql::Engine::Postgres
                                    ? std::string("@p1 || '") + kIndexDigest + "' || " + IndexDigestSql()
                                    : std::string("@p1");
    return sql::UpkeepRowSql(kRevisionRow, version);
}

// The stored revision; 0 for none (a database of the programs before the row, or no upkeep table
// yet) and, on PostgreSQL, for one whose indexes are not those it was recorded with (or recorded
// by an earlier program without them). false on a failure other than a missing table.
bool ReadRevision(sql::Session& s, int32_t* revision) {
    char stored[128] = "";
    char digest[64] = "";
    sql::HostVar out[] = {sql::Out(stored), sql::Out(digest)};
    const int32_t code = s.Execute(ReadRevisionSql(s.engine()), {}, out);
    *revision = code == sql::kSqlOk ? std::atoi(stored) : 0;
    if (s.engine() == sql::Engine::Postgres && std::to_string(*revision) + kIndexDigest + digest != stored) {
        *revision = 0;
    }
    return code == sql::kSqlOk || code == sql::kSqlNoRow;
}

// The statements of the indexes added or changed after `revision`; an added one is made only where
// it is missing (an administrator may have made it by hand), a changed one is made anew.
std::vector<Pending> PendingIndexes(int32_t revision, sql::Engine engine) {
    std::vector<Pending> pending;
    for (const AddedIndex& added : kAddedIndexes) {
        if (added.revision <= revision) {
            continue;
        }
        // An index changed again later is made once, as the latest revision has it.
        const auto later = [&](const AddedIndex& other) {
            return other.revision > added.revision && std::strcmp(other.name, added.name) == 0;
        };
        if (std::any_of(std::begin(kAddedIndexes), std::end(kAddedIndexes), later)) {
            continue;
        }
        for (const TableDef* t : AllTables()) {
            bool statistics = false;
            const char* made = StatementOf(*t, added.name, &statistics);
            if (made == nullptr || IndexSql(engine, made).empty()) {
                continue;
            }
            const char* kind = statistics ? "STATISTICS " : "INDEX ";
            const char* create = statistics ? kCreateStatistics : "CREATE INDEX ";
            pending.push_back({t, added.name,
                               added.changed ? std::string("DROP ") + kind + "IF EXISTS " + added.name : "",
                               IndexSql(engine, std::string("CREATE ") + kind + "IF NOT EXISTS " +
                                                    (made + std::strlen(create))),
                               statistics ? std::string("ANALYZE ") + t->name : ""});
        }
    }
    return pending;
}

// Rows weigh the progress only: PostgreSQL's estimate, SQLite's count. Their sum.
uint64_t WeighRows(sql::Session& session, std::vector<Pending>* pending) {
    uint64_t total = 0;
    for (Pending& p : *pending) {
        const std::string count =
            session.engine() == sql::Engine::Postgres
                ? std::string("SELECT CAST(GREATEST(reltuples, 0) AS double precision) FROM pg_class WHERE oid = "
                              "to_regclass('") + p.table->name + "')"
                : std::string("SELECT CAST(COUNT(*) AS REAL) FROM ") + p.table->name;
        double rows = 0;
        sql::HostVar out[] = {sql::Out(rows)};
        if (session.Execute(count, {}, out) == sql::kSqlOk && rows > 0) {
            p.rows = static_cast<uint64_t>(rows);
        }
        total += p.rows;
    }
    return total;
}

// A database the programs made (its version table): an empty one, or another's, is left to its
// creation.
bool HoldsTheSchema(sql::Session& s) {
    int32_t found = 0;
    sql::HostVar out[] = {sql::Out(found)};
    const char* probe = s.engine() == sql::Engine::Postgres
                            ? "SELECT CASE WHEN to_regclass('data_base_version') IS NULL THEN 0 ELSE 1 END"
                            : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'data_base_version'";
    return s.Execute(probe, {}, out) == sql::kSqlOk && found != 0;
}

}  // namespace

// Names the revision and the form of its row: a mark the previous build left (its row without
// the indexes' digest) is never taken for this build's.
std::string IndexUpkeepMark() {
    return "schema indexes " + std::to_string(kIndexRevision) + " with digest";
}

bool RecordIndexRevision(sql::Session& session) {
    char revision[16];
    std::snprintf(revision, sizeof revision, "%d", kIndexRevision);
    sql::HostVar in[] = {sql::In(revision)};
    return session.ExecuteImmediate(sql::UpkeepTableSql(session.engine())) == sql::kSqlOk &&
           session.Execute(WriteRevisionSql(session.engine()), in) == sql::kSqlOk;
}

bool PlanIndexUpkeep(sql::Session& session, sql::UpkeepPlan* plan, sql::Outcome* error) {
    *plan = {};
    int32_t revision = 0;
    if (!ReadRevision(session, &revision)) {
        *error = session.last();
        return false;
    }
    if (revision >= kIndexRevision || !HoldsTheSchema(session)) {
        return true;
    }
    std::vector<Pending> pending = PendingIndexes(revision, session.engine());
    plan->rows = WeighRows(session, &pending);
    for (const Pending& p : pending) {
        if (!p.drop.empty()) {
            plan->remade.push_back(p.name);
        }
    }
    return true;
}

bool KeepIndexesCurrent(sql::Session& session, const IndexProgress& progress, sql::Outcome* error) {
    int32_t revision = 0;
    if ((ReadRevision(session, &revision) && revision >= kIndexRevision) || !HoldsTheSchema(session)) {
        return true;
    }
    auto failed = [&](const std::string& step) {
        *error = session.last();
        error->message = "indexes: " + step + ": " + error->message;
        if (session.transactionDepth() > 0) {
            session.Rollback();
        }
        return false;
    };
    // Connects that find the same old revision add the indexes one after another; the second finds
    // the revision recorded.
    const auto readAgain = [&](sql::Outcome* why) {
        if (ReadRevision(session, &revision)) {
            return true;
        }
        *why = session.last();
        return false;
    };
    if (!sql::BeginUpkeep(session, readAgain, error)) {
        error->message = "indexes: " + error->message;
        return false;
    }
    std::vector<Pending> pending = PendingIndexes(revision, session.engine());
    const uint64_t total = progress ? WeighRows(session, &pending) : 0;
    uint64_t done = 0;
    for (const Pending& p : pending) {
        // The whole is told once, after the commit: an index of an empty table, or the commit of
        // the big ones, still works when every row is counted.
        if (progress && done < total) {
            progress(done, total);
        }
        if ((!p.drop.empty() && session.ExecuteImmediate(p.drop) != sql::kSqlOk) ||
            session.ExecuteImmediate(p.statement) != sql::kSqlOk ||
            (!p.after.empty() && session.ExecuteImmediate(p.after) != sql::kSqlOk)) {
            return failed(p.statement);
        }
        done += p.rows;
    }
    if (!RecordIndexRevision(session)) {
        return failed("sql_upkeep");
    }
    if (session.Commit() != sql::kSqlOk) {
        return failed("COMMIT");
    }
    if (progress && !pending.empty()) {
        progress(total, total);
    }
    return true;
}

}  // namespace schema
