#include "platform/sql/text_order.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/sql/engines.h"
#include "platform/sql/text.h"
#include "platform/sql/text_order_engine.h"
#include "platform/sql/upkeep.h"

namespace sql {
namespace {

constexpr char kStoredRow[] = "text_order";

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query of up to kColumns text columns; the failure in *failure.
constexpr size_t kColumns = 8;
bool ReadRows(Session& s, std::string_view text, Params in, size_t columns, Rows* rows, Outcome* failure) {
    rows->clear();
    if (s.Open("text_order", text, in) != kSqlOk) {
        *failure = s.last();
        return false;
    }
    char cells[kColumns][1024];
    std::vector<HostVar> out;
    for (size_t i = 0; i < columns && i < kColumns; ++i) {
        out.push_back(Text(cells[i]));
    }
    int32_t code = kSqlOk;
    while ((code = s.Fetch("text_order", out)) == kSqlOk) {
        std::vector<std::string>& row = rows->emplace_back();
        for (size_t i = 0; i < out.size(); ++i) {
            row.emplace_back(cells[i]);
        }
    }
    *failure = s.last();
    s.Close("text_order");
    return code == kSqlNoRow;
}

// What the database says of its order now.
struct Probe {
    bool inUse = true;        // PostgreSQL: the schema has the collation
    std::string stored;       // the identity stored, "" when none
    std::string running;      // the identity of the order the session sorts by
    bool versionStale = false;  // PostgreSQL: the collation's recorded version is not its actual one
    bool mayRefresh = true;     // PostgreSQL: the user owns the collation
    std::string collation;      // PostgreSQL: the collation's qualified name
    std::string schema;         // PostgreSQL: its schema
};

bool ReadStored(Session& s, std::string* stored) {
    char version[256] = "";
    HostVar out[] = {Text(version)};
    const int32_t code = s.Execute("SELECT " + UpkeepVersionSql(kStoredRow), {}, out);
    *stored = code == kSqlOk ? version : "";
    return code == kSqlOk || code == kSqlNoRow;
}

bool ReadProbe(Session& s, Probe* probe, Outcome* failure) {
    *probe = Probe{};
    if (s.engine() != Engine::Postgres) {
        probe->running = TextOrderIdentity();
        // No table yet reads as no identity.
        ReadStored(s, &probe->stored);
        return true;
    }
    PostgresUpkeep found;
    if (!ReadPostgresUpkeep(s, &found, failure)) {
        return false;
    }
    probe->inUse = found.programs;
    probe->stored = found.storedTextOrder;
    probe->running = found.textOrder;
    probe->versionStale = found.versionStale;
    probe->mayRefresh = found.mayRefresh;
    probe->schema = found.schema;
    probe->collation = found.schema + ".brovan_ci";
    return true;
}

bool UpToDate(const Probe& p) {
    return !p.inUse || (p.stored == p.running && !p.versionStale);
}

struct Index {
    std::string name;   // as REINDEX takes it
    std::string table;  // plain name
    bool unique = false;
    std::string predicate;  // of a partial index, "" otherwise
    uint64_t rows = 0;
};

bool CollatedIndexes(Session& s, const TextOrderProgress& progress, std::vector<Index>* indexes, Outcome* failure) {
    indexes->clear();
    Rows rows;
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    if (!ReadRows(s, engine.CollatedIndexesSql(), {}, 5, &rows, failure)) {
        return false;
    }
    std::map<std::string, uint64_t> counted;
    for (const std::vector<std::string>& r : rows) {
        Index index{r[0], r[1], r[2] == "1", engine.Predicate(r[3]),
                    static_cast<uint64_t>(std::strtoull(r[4].c_str(), nullptr, 10))};
        // Rows weigh the progress only; SQLite keeps no estimate, so its tables are counted.
        if (!engine.EstimatesRows() && progress) {
            auto [it, added] = counted.try_emplace(index.table, 0);
            if (added) {
                int32_t n = 0;
                HostVar out[] = {Out(n)};
                if (s.Execute("SELECT COUNT(*) FROM " + QuotedName(index.table), {}, out) != kSqlOk) {
                    *failure = s.last();
                    return false;
                }
                it->second = static_cast<uint64_t>(n);
            }
            index.rows = it->second;
        }
        indexes->push_back(std::move(index));
    }
    return true;
}

// The key columns of a unique index, or none when one of them is an expression (left to the
// rebuild to judge).
bool KeyColumns(Session& s, const Index& index, std::vector<std::string>* columns, Outcome* failure) {
    columns->clear();
    Rows rows;
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    char name[512];
    CopyText(name, sizeof name, index.name, sizeof name);
    HostVar in[] = {In(name)};
    if (!ReadRows(s, engine.KeyColumnsSql(), in, 2, &rows, failure)) {
        return false;
    }
    for (const std::vector<std::string>& r : rows) {
        if (r[1].empty()) {
            columns->clear();
            return true;
        }
        columns->push_back(engine.KeyColumn(r[0], r[1]));
    }
    return true;
}

std::string Unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            out += text[i];
            if (text[i] == '"') {
                ++i;
            }
        }
        return out;
    }
    return text;
}

// Whether the table has the column (false for a table the database does not have: one of a later
// program).
bool HasColumn(Session& s, const std::string& table, const std::string& column, bool* has, Outcome* failure) {
    char names[2][512];
    CopyText(names[0], sizeof names[0], table, sizeof names[0]);
    CopyText(names[1], sizeof names[1], column, sizeof names[1]);
    HostVar in[] = {In(names[0]), In(names[1])};
    int32_t n = 0;
    HostVar out[] = {Out(n)};
    if (s.Execute(TextOrderEngineOf(s).HasColumnSql(), in, out) != kSqlOk) {
        *failure = s.last();
        return false;
    }
    *has = n > 0;
    return true;
}

// The groups of rows of a unique index that the running order takes for equal, read from the
// table alone (the index is what cannot be trusted).
bool IndexCollisions(Session& s, const Index& index, std::vector<Collision>* found, Outcome* failure) {
    std::vector<std::string> columns;
    if (!KeyColumns(s, index, &columns, failure)) {
        return false;
    }
    if (columns.empty() || columns.size() + 2 > kColumns) {
        return true;
    }
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    // The order the rows were added in: PostgreSQL's ctid is where a row stands now, which an
    // update moves.
    bool hasId = false;
    if (!HasColumn(s, index.table, "id", &hasId, failure)) {
        return false;
    }
    std::string keys;
    std::string where;
    std::string values;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string bare = engine.BareColumn(columns[i]);
        keys += (i == 0 ? "" : ", ") + columns[i];
        where += (i == 0 ? " WHERE " : " AND ") + bare + " IS NOT NULL";
        values += ", CAST(" + bare + " AS TEXT) AS c" + std::to_string(i);
    }
    if (!index.predicate.empty()) {
        where += " AND (" + index.predicate + ")";
    }
    std::string outer = "SELECT CAST(r AS TEXT) AS row_text, CAST(g AS TEXT) AS group_text";
    for (size_t i = 0; i < columns.size(); ++i) {
        outer += ", c" + std::to_string(i);
    }
    const std::string row = engine.RowId();
    const std::string added = hasId ? "id" : row;
    // A group is named by its first row, over the same window as the count: the table is sorted
    // once. (PostgreSQL before 14 has no MIN of a ctid.)
    const std::string group = hasId || engine.MinOfRowId()
                                  ? "MIN(" + added + ") OVER (PARTITION BY " + keys + ")"
                                  : "dense_rank() OVER (ORDER BY " + keys + ")";
    const std::string sql = outer + " FROM (SELECT " + row + " AS r, " + added + " AS added, " + group +
                            " AS g, COUNT(*) OVER (PARTITION BY " + keys + ") AS n" + values + " FROM " +
                            QuotedName(index.table) + engine.NotIndexed() + where +
                            ") AS x WHERE n > 1 ORDER BY x.g, x.added";
    Rows rows;
    if (!ReadRows(s, sql, {}, columns.size() + 2, &rows, failure)) {
        return false;
    }
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        while (end < rows.size() && rows[end][1] == rows[first][1]) {
            ++end;
        }
        // The column whose texts differ within the group names the codes; the others name the key.
        size_t column = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            bool differs = false;
            for (size_t r = first; r < end; ++r) {
                differs = differs || rows[r][2 + c] != rows[first][2 + c];
            }
            if (differs) {
                column = c;
                break;
            }
        }
        Collision collision{index.table, Unquoted(engine.BareColumn(columns[column])), {}, {}};
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c != column) {
                collision.key.push_back({Unquoted(engine.BareColumn(columns[c])), rows[first][2 + c]});
            }
        }
        for (size_t r = first; r < end; ++r) {
            collision.rows.push_back({rows[r][0], rows[r][2 + column]});
        }
        found->push_back(std::move(collision));
        first = end;
    }
    return true;
}

// The weight of a row in the search for equal codes, against 1 in an index's rebuild.
constexpr uint64_t kSearchWeight = 2;
// SQLite's steps for a row of the search (about 60 with one key column), and how often they tell.
constexpr uint64_t kSearchStepsPerRow = 60;
constexpr int kStepsPerTick = 20000;

// The search for the groups, index by unique index; the progress counts the rows read of its
// share of total.
bool AllCollisions(Session& s, const std::vector<Index>& indexes, std::vector<Collision>* found, Outcome* failure,
                   const TextOrderProgress& progress = {}, uint64_t* done = nullptr, uint64_t total = 0) {
    found->clear();
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    if (engine.ReadWithoutIndexes(s, true) != kSqlOk) {
        *failure = s.last();
        return false;
    }
    for (const Index& index : indexes) {
        if (!index.unique) {
            continue;
        }
        if (progress) {
            progress(*done, total);
        }
        // The one statement of a big table moves the progress by the engine's steps (SQLite; a
        // PostgreSQL session has no step tick), held at the table's share until the search is done.
        uint64_t steps = 0;
        uint64_t within = 0;
        if (progress) {
            s.SetStepTick(kStepsPerTick, [&] {
                steps += kStepsPerTick;
                const uint64_t now =
                    std::min(kSearchWeight * index.rows, kSearchWeight * steps / kSearchStepsPerRow);
                if (now > within) {
                    within = now;
                    progress(*done + within, total);
                }
            });
        }
        const bool searched = IndexCollisions(s, index, found, failure);
        s.SetStepTick(0, {});
        if (!searched) {
            return false;
        }
        if (done != nullptr) {
            *done += kSearchWeight * index.rows;
        }
    }
    if (engine.ReadWithoutIndexes(s, false) != kSqlOk) {
        *failure = s.last();
        return false;
    }
    return true;
}

Outcome CollisionFailure(const std::vector<Collision>& collisions) {
    return Failure(kMsgTextOrderCollision,
                   "šifre koje su u novom redoslijedu teksta jednake stoje odvojeno u jedinstvenom ključu; "
                   "ništa nije mijenjano:\n" +
                       CollisionLines(collisions));
}

Outcome StepFailure(Outcome o, const std::string& step) {
    o.message = step + ": " + o.message;
    if (o.sqlcode >= 0) {
        o = Failure(kMsgConnectFailed, o.message);
    }
    return o;
}

Outcome StepFailure(Session& s, const std::string& step) {
    return StepFailure(s.last(), step);
}

// Inside the caller's transaction: rebuilds the indexes under the running order and stores its
// identity, or fails naming the codes that collide. The indexes of `remade` are dropped instead: the
// connect's later step makes them anew, so each is built once, and should that step fail none of
// them is left of the old order (the next connect's step makes them).
Outcome Rebuild(Session& s, const Probe& probe, const TextOrderProgress& progress,
                const std::vector<std::string>& remade = {}) {
    std::vector<Index> indexes;
    Outcome failure;
    if (!CollatedIndexes(s, progress, &indexes, &failure)) {
        return StepFailure(failure, "text order: indexes");
    }
    const bool pg = s.engine() == Engine::Postgres;
    for (auto it = indexes.begin(); it != indexes.end();) {
        if (std::find(remade.begin(), remade.end(), Unquoted(it->name)) == remade.end()) {
            ++it;
            continue;
        }
        const std::string drop = "DROP INDEX " + (pg ? it->name : QuotedName(it->name));
        if (s.ExecuteImmediate(drop) != kSqlOk) {
            return StepFailure(s, drop);
        }
        it = indexes.erase(it);
    }
    // One progress over the search for equal codes and the rebuild of every index. The search of a
    // unique index (its table sorted by the key, a count and a name for each group) takes about
    // twice the index's rebuild: it weighs twice the rows.
    uint64_t total = 0;
    for (const Index& index : indexes) {
        total += index.rows * (index.unique ? 1 + kSearchWeight : 1);
    }
    uint64_t done = 0;
    std::vector<Collision> collisions;
    if (!AllCollisions(s, indexes, &collisions, &failure, progress, &done, total)) {
        return StepFailure(failure, "text order: codes");
    }
    if (!collisions.empty()) {
        return CollisionFailure(collisions);
    }
    for (const Index& index : indexes) {
        if (progress) {
            progress(done, total);
        }
        const std::string reindex = TextOrderEngineOf(s).ReindexSql(index.name);
        if (s.ExecuteImmediate(reindex) != kSqlOk) {
            return StepFailure(s, reindex);
        }
        done += index.rows;
    }
    if (progress && !indexes.empty()) {
        progress(total, total);
    }
    if (probe.versionStale && s.ExecuteImmediate("ALTER COLLATION " + probe.collation + " REFRESH VERSION") != kSqlOk) {
        return StepFailure(s, "ALTER COLLATION");
    }
    if (WriteUpkeepRow(s, kStoredRow, probe.running) != kSqlOk) {
        return StepFailure(s, "sql_upkeep");
    }
    return Success();
}

// Opens the transaction of a rebuild, the probe read again inside it: another program's connect
// may have rebuilt meanwhile.
bool BeginRebuild(Session& s, Probe* probe, Outcome* failure) {
    if (BeginUpkeep(s, [&](Outcome* why) { return ReadProbe(s, probe, why); }, failure)) {
        return true;
    }
    *failure = StepFailure(*failure, "text order");
    return false;
}

Outcome EndRebuild(Session& s, Outcome outcome) {
    if (outcome.sqlcode != kSqlOk) {
        s.Rollback();
        return outcome;
    }
    if (s.Commit() != kSqlOk) {
        return StepFailure(s, "text order: COMMIT");
    }
    return Success();
}

}  // namespace

std::string PostgresNewTextOrderSql() {
    return UpkeepRowSql(kStoredRow,
                        PostgresTextOrderIdentitySql("COALESCE(pg_collation_actual_version(c.oid), '')", "c.oid"),
                        "FROM pg_collation c WHERE c.oid = to_regcollation(quote_ident(current_schema()) || "
                        "'.brovan_ci') AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE c.oid = ANY (CAST(i.indcollation "
                        "AS oid[])))");
}

std::string TextOrderIdentity() {
    return "rule " + std::to_string(kCollationRuleVersion) + "; ICU collator " + CollatorVersion();
}

bool CodeFits(std::string_view code, size_t maxBytes, size_t maxChars) {
    const size_t bytes = maxBytes == 0 ? code.size() : maxBytes;
    const size_t chars = maxChars == 0 ? code.size() : maxChars;
    return Utf8PrefixBytes(code, bytes, chars) == code.size();
}

std::string CodeLimitText(size_t maxBytes, size_t maxChars) {
    std::string text = "najviše ";
    if (maxChars != 0 && (maxBytes == 0 || maxChars < maxBytes)) {
        text += std::to_string(maxChars) + " znakova";
        if (maxBytes != 0) {
            text += " i " + std::to_string(maxBytes) + " bajtova";
        }
    } else {
        text += std::to_string(maxBytes) + " bajtova";
    }
    return text + " (slovo s kvačicom ili naglaskom zauzima dva bajta ili više)";
}

std::string CodePlace(const std::string& table, const std::string& column, const std::vector<KeyValue>& key) {
    std::string text = table + "." + column;
    for (const KeyValue& k : key) {
        text += ", " + k.column + " " + VisibleText(k.value);
    }
    return text;
}

std::string CollisionLines(const std::vector<Collision>& collisions) {
    std::string text;
    for (const Collision& c : collisions) {
        text += CodePlace(c.table, c.column, c.key) + ":";
        std::string renamed;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            text += (i == 0 ? " " : " = ") + VisibleText(c.rows[i].code);
            renamed += (i <= 1 ? "" : ", ") + (i == 0 ? std::string() : VisibleText(c.rows[i].code));
        }
        text += (c.rows.size() > 2 ? " (novu šifru dobivaju kasnije dodane: " : " (novu šifru dobiva kasnije dodana: ") +
                renamed + ")\n";
    }
    return text;
}

Outcome CheckTextOrder(Session& session, const TextOrderProgress& progress,
                       const std::function<bool(Session&, UpkeepPlan*, Outcome*)>& plan, LaterProgress* later) {
    if (later != nullptr) {
        *later = {};
    }
    Probe probe;
    Outcome failure;
    if (!ReadProbe(session, &probe, &failure)) {
        return failure;
    }
    if (UpToDate(probe)) {
        return Success();
    }
    if (probe.versionStale && !probe.mayRefresh) {
        return Failure(kMsgTextOrderRefused,
                       "the server's collation " + probe.collation +
                           " has another version than the one its indexes were built under, and it belongs to "
                           "another user; its owner or the administrator runs: REINDEX SCHEMA " +
                           probe.schema + "; ALTER COLLATION " + probe.collation + " REFRESH VERSION;");
    }
    if (!BeginRebuild(session, &probe, &failure)) {
        return failure;
    }
    if (UpToDate(probe)) {
        return EndRebuild(session, Success());
    }
    UpkeepPlan planned;
    if (plan && !plan(session, &planned, &failure)) {
        return EndRebuild(session, StepFailure(failure, "text order: the connect's plan"));
    }
    // One scale for the whole connect: the rebuild's rows, then the later step's.
    uint64_t rebuilt = 0;
    TextOrderProgress shared;
    if (progress) {
        shared = [&](uint64_t done, uint64_t total) {
            rebuilt = total;
            progress(done, total + planned.rows);
        };
    }
    Outcome outcome = EndRebuild(session, Rebuild(session, probe, shared, planned.remade));
    if (later != nullptr && outcome.sqlcode == kSqlOk) {
        *later = {rebuilt, rebuilt + planned.rows};
    }
    return outcome;
}

std::unique_ptr<Session> ConnectAsItStands(const ConnectSpec& spec, Outcome& outcome) {
    return ConnectEngine(spec, outcome);
}

bool FindTextOrderCollisions(const ConnectSpec& spec, std::vector<Collision>* found, Outcome& outcome) {
    found->clear();
    std::unique_ptr<Session> s = ConnectEngine(spec, outcome);
    if (s == nullptr) {
        return false;
    }
    std::vector<Index> indexes;
    Outcome failure;
    // Read in a transaction so that PostgreSQL's plan settings stay with it.
    if (s->Begin() != kSqlOk) {
        failure = s->last();
    }
    const bool ok = s->transactionDepth() > 0 && CollatedIndexes(*s, {}, &indexes, &failure) &&
                    AllCollisions(*s, indexes, found, &failure);
    outcome = ok ? Success() : StepFailure(failure, "text order: codes");
    if (s->transactionDepth() > 0) {
        s->Rollback();
    }
    return ok;
}

namespace {

// Whether a row other than the renamed one holds a code equal to newCode in a unique index over the
// column, its other key columns equal to the renamed row's (a register's code is taken only in that
// register). Read without the indexes: they are of the old order.
bool CodeTaken(Session& s, const std::vector<Index>& indexes, const CodeRename& r, bool* taken, Outcome* failure) {
    *taken = false;
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    const std::string table = QuotedName(r.table);
    const std::string row = engine.RowId();
    const std::string rowIn = engine.BoundRowId("@p2");
    for (const Index& index : indexes) {
        if (!index.unique || index.table != r.table) {
            continue;
        }
        std::vector<std::string> columns;
        if (!KeyColumns(s, index, &columns, failure)) {
            return false;
        }
        const bool holdsColumn = std::any_of(columns.begin(), columns.end(), [&](const std::string& c) {
            return Unquoted(engine.BareColumn(c)) == r.column;
        });
        if (!holdsColumn) {
            continue;
        }
        std::string where = " WHERE " + row + " <> " + rowIn;
        for (const std::string& c : columns) {
            const std::string bare = engine.BareColumn(c);
            where += " AND " + c + " = " +
                     (Unquoted(bare) == r.column ? std::string("@p1")
                                                 : "(SELECT o." + bare + " FROM " + table + " AS o WHERE o." + row +
                                                       " = " + rowIn + ")");
        }
        if (!index.predicate.empty()) {
            where += " AND (" + index.predicate + ")";
        }
        char code[1024];
        char rowId[128];
        CopyText(code, sizeof code, r.newCode, sizeof code);
        CopyText(rowId, sizeof rowId, r.rowId, sizeof rowId);
        HostVar in[] = {In(code), In(rowId)};
        int32_t n = 0;
        HostVar out[] = {Out(n)};
        if (s.Execute("SELECT CAST(COUNT(*) AS INTEGER) FROM " + table + engine.NotIndexed() + where, in, out) !=
            kSqlOk) {
            *failure = s.last();
            return false;
        }
        if (n > 0) {
            *taken = true;
            return true;
        }
    }
    return true;
}

// One statement a referring column for all the renames that name it: the rows whose text is the
// old code byte for byte, within the same key columns.
bool CountReferringRows(Session& s, const std::vector<CodeRename>& renames, std::vector<ReferringRows>* referring,
                        Outcome* failure) {
    const TextOrderEngine& engine = TextOrderEngineOf(s);
    std::map<std::string, std::vector<std::pair<size_t, const CodeReference*>>> byColumn;
    for (size_t i = 0; i < renames.size(); ++i) {
        for (const CodeReference& ref : renames[i].references) {
            std::string id = ref.table + "." + ref.column;
            for (const std::string& k : ref.sameKey) {
                id += "," + k;
            }
            byColumn[id].emplace_back(i, &ref);
        }
    }
    for (const auto& [id, uses] : byColumn) {
        // An older database may lack a later program's table or column.
        CodeReference ref;
        bool has = false;
        if (!HasColumn(s, uses.front().second->table, uses.front().second->column, &has, failure)) {
            return false;
        }
        if (!has) {
            continue;
        }
        ref = *uses.front().second;
        ref.sameKey.clear();
        for (const std::string& k : uses.front().second->sameKey) {
            if (!HasColumn(s, ref.table, k, &has, failure)) {
                return false;
            }
            if (has) {
                ref.sameKey.push_back(k);
            }
        }
        std::vector<std::string> values;
        std::string rowsOf;
        for (const auto& [rename, r] : uses) {
            const CodeRename& renamed = renames[rename];
            rowsOf += std::string(rowsOf.empty() ? "" : ", ") + "(CAST(@p" + std::to_string(values.size() + 1) +
                      " AS TEXT), CAST(@p" + std::to_string(values.size() + 2) + " AS TEXT)";
            values.push_back(std::to_string(rename));
            values.push_back(renamed.oldCode);
            for (const std::string& k : ref.sameKey) {
                const auto kv = std::find_if(renamed.key.begin(), renamed.key.end(),
                                             [&](const KeyValue& v) { return v.column == k; });
                rowsOf += ", CAST(@p" + std::to_string(values.size() + 1) + " AS TEXT)";
                values.push_back(kv == renamed.key.end() ? std::string() : kv->value);
            }
            rowsOf += ")";
        }
        std::string names = "n, code";
        std::string on = "x." + QuotedName(ref.column) + " = v.code AND " +
                         engine.Bytes("x." + QuotedName(ref.column)) + " = " + engine.Bytes("v.code");
        for (size_t k = 0; k < ref.sameKey.size(); ++k) {
            names += ", k" + std::to_string(k);
            on += " AND x." + QuotedName(ref.sameKey[k]) + " = v.k" + std::to_string(k);
        }
        std::vector<HostVar> in;
        for (const std::string& v : values) {
            in.push_back(InText(v.c_str(), static_cast<uint32_t>(v.size() + 1)));
        }
        Rows rows;
        if (!ReadRows(s,
                      "WITH v(" + names + ") AS (VALUES " + rowsOf + ") SELECT v.n, CAST(COUNT(*) AS TEXT) FROM v JOIN " +
                          QuotedName(ref.table) + " AS x ON " + on + " GROUP BY v.n",
                      in, 2, &rows, failure)) {
            return false;
        }
        for (const std::vector<std::string>& r : rows) {
            referring->push_back({static_cast<size_t>(std::strtoull(r[0].c_str(), nullptr, 10)), ref.table,
                                  ref.column, std::strtoull(r[1].c_str(), nullptr, 10)});
        }
    }
    std::sort(referring->begin(), referring->end(), [](const ReferringRows& a, const ReferringRows& b) {
        return std::tie(a.rename, a.table, a.column) < std::tie(b.rename, b.table, b.column);
    });
    return true;
}

}  // namespace

bool RenameCodes(const ConnectSpec& spec, const std::vector<CodeRename>& renames, const TextOrderProgress& progress,
                 Outcome& outcome, std::vector<ReferringRows>* referring) {
    if (referring != nullptr) {
        referring->clear();
    }
    std::unique_ptr<Session> s = ConnectEngine(spec, outcome);
    if (s == nullptr) {
        return false;
    }
    Probe probe;
    if (!BeginRebuild(*s, &probe, &outcome)) {
        return false;
    }
    const TextOrderEngine& engine = TextOrderEngineOf(*s);
    // The rows change under indexes of the old order; the rebuild below makes every index anew from
    // the table.
    auto run = [&]() -> Outcome {
        std::vector<Index> indexes;
        Outcome failure;
        if (!CollatedIndexes(*s, {}, &indexes, &failure)) {
            return StepFailure(failure, "text order: indexes");
        }
        if (s->ExecuteImmediate(engine.RenamesBeginSql()) != kSqlOk) {
            return StepFailure(*s, engine.RenamesStep());
        }
        for (const CodeRename& r : renames) {
            const std::string place = CodePlace(r.table, r.column, r.key) + ": ";
            const std::string shown = VisibleText(r.newCode);
            if (RightTrimBlanks(r.newCode).empty()) {
                return Failure(kMsgTextOrderCollision, place + "nova šifra ne smije biti prazna");
            }
            if (!CodeFits(r.newCode, r.maxBytes, r.maxChars)) {
                return Failure(kMsgTextOrderCollision, place + "šifra " + shown + " je preduga, stupac prima " +
                                                           CodeLimitText(r.maxBytes, r.maxChars));
            }
            bool taken = false;
            if (!CodeTaken(*s, indexes, r, &taken, &failure)) {
                return StepFailure(failure, r.table);
            }
            if (taken) {
                return Failure(kMsgTextOrderCollision, place + "šifra " + shown + " je već zauzeta");
            }
            char code[1024];
            char row[128];
            CopyText(code, sizeof code, r.newCode, sizeof code);
            CopyText(row, sizeof row, r.rowId, sizeof row);
            HostVar in[] = {In(code), In(row)};
            const std::string update = "UPDATE " + QuotedName(r.table) + " SET " + QuotedName(r.column) +
                                       " = @p1 WHERE " + engine.RowId() + " = " + engine.BoundRowId("@p2");
            const int32_t updated = s->Execute(update, in);
            if (updated == kSqlNoRow) {
                return Failure(kMsgTextOrderCollision, place + "redak " + r.rowId + " više ne postoji");
            }
            if (updated != kSqlOk) {
                return StepFailure(*s, r.table);
            }
        }
        const std::string end = engine.RenamesEndSql();
        if (!end.empty() && s->ExecuteImmediate(end) != kSqlOk) {
            return StepFailure(*s, engine.RenamesStep());
        }
        Outcome rebuilt = Rebuild(*s, probe, progress);
        if (rebuilt.sqlcode == kSqlOk && referring != nullptr && !CountReferringRows(*s, renames, referring, &failure)) {
            return StepFailure(failure, "text order: references");
        }
        return rebuilt;
    };
    Outcome result = run();
    if (result.sqlcode != kSqlOk && !engine.RenamesEndSql().empty()) {
        s->ExecuteImmediate(engine.RenamesEndSql());
    }
    outcome = EndRebuild(*s, result);
    return outcome.sqlcode == kSqlOk;
}

}  // namespace sql
