// The two engines of the text order's statements (text_order_engine.h).

#include "platform/sql/text_order_engine.h"

#include <cctype>

#include "platform/sql/engines.h"

namespace sql {
namespace {

// The predicate of a partial index from its CREATE INDEX text: what follows WHERE after the
// column list.
std::string PartialPredicate(const std::string& sql) {
    size_t open = sql.find('(');
    if (open == std::string::npos) {
        return {};
    }
    // The parenthesis that brings the depth back to 0 ends the column list: in "ON t (lower(a))
    // WHERE b > 0" the depth runs 1, 2, 1, 0 and rest becomes " WHERE b > 0".
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            // A doubled quote inside a literal closes and reopens it at once, so parentheses in
            // quoted text stay uncounted.
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            std::string rest = sql.substr(i + 1);
            const size_t start = rest.find_first_not_of(" \t\r\n");
            if (start == std::string::npos || rest.size() - start < 5) {
                return {};
            }
            std::string word = rest.substr(start, 5);
            for (char& w : word) {
                w = static_cast<char>(std::toupper(static_cast<unsigned char>(w)));
            }
            // The predicate keeps the blank after WHERE: " b > 0" in the example above.
            return word == "WHERE" ? rest.substr(start + 5) : std::string();
        }
    }
    return {};
}

class SqliteTextOrder final : public TextOrderEngine {
public:
    const char* CollatedIndexesSql() const override {
        // An index that SQLite makes itself for a UNIQUE or PRIMARY KEY constraint has a NULL sql,
        // turned into '' here. EXISTS gives one row an index however many of its keys match, and
        // key = 1 leaves out the row id that SQLite appends. The last '0' only fills the place of
        // the row estimate.
        return "SELECT il.name, m.name, CAST(il.\"unique\" AS TEXT), COALESCE(x.sql, ''), '0' "
               "FROM sqlite_master AS m JOIN pragma_index_list(m.name) AS il "
               "LEFT JOIN sqlite_master AS x ON x.type = 'index' AND x.name = il.name "
               "WHERE m.type = 'table' AND EXISTS (SELECT 1 FROM pragma_index_xinfo(il.name) AS k "
               "WHERE k.key = 1 AND lower(k.coll) IN ('brovan_ci', 'c')) "
               "ORDER BY 2, 1";
    }
    // The index's CREATE statement.
    std::string Predicate(const std::string& column) const override { return PartialPredicate(column); }
    bool EstimatesRows() const override { return false; }

    const char* KeyColumnsSql() const override {
        // A negative cid stands for the row id or an expression, for which no collation is
        // spelled.
        return "SELECT COALESCE(name, ''), CASE WHEN cid < 0 THEN '' ELSE 'COLLATE \"' || coll || '\"' END "
               "FROM pragma_index_xinfo(@p1) WHERE key = 1 ORDER BY seqno";
    }
    std::string KeyColumn(const std::string& name, const std::string& added) const override {
        return QuotedName(name) + " " + added;
    }
    std::string BareColumn(const std::string& spelled) const override {
        // The cut is at the last " COLLATE ", so a column name that holds those words survives;
        // without a match rfind gives npos and the whole text comes back.
        return spelled.substr(0, spelled.rfind(" COLLATE "));
    }
    const char* HasColumnSql() const override {
        return "SELECT COUNT(*) FROM pragma_table_info(@p1) WHERE name = @p2";
    }

    const char* RowId() const override { return "rowid"; }
    std::string BoundRowId(std::string_view parameter) const override {
        return "CAST(" + std::string(parameter) + " AS INTEGER)";
    }
    bool MinOfRowId() const override { return true; }
    const char* NotIndexed() const override { return " NOT INDEXED"; }
    int32_t ReadWithoutIndexes(Session&, bool) const override { return kSqlOk; }

    // Changing a row deletes its entry from each index; an entry an index of the old order cannot
    // find is taken for damage unless the schema is writable.
    std::string RenamesBeginSql() const override { return "PRAGMA writable_schema = ON"; }
    std::string RenamesEndSql() const override { return "PRAGMA writable_schema = OFF"; }
    const char* RenamesStep() const override { return "writable_schema"; }

    std::string ReindexSql(const std::string& index) const override { return "REINDEX " + QuotedName(index); }
    std::string Bytes(const std::string& expression) const override {
        // SQLite compares blobs with memcmp and applies no collation to them.
        return "CAST(" + expression + " AS BLOB)";
    }
};

class PostgresTextOrder final : public TextOrderEngine {
public:
    const char* CollatedIndexesSql() const override {
        // regclass as text comes quoted, and with its schema where needed, so ReindexSql uses it
        // as it is. reltuples can be -1 for a table never analysed, hence GREATEST; going through
        // bigint makes a million "1000000" rather than "1e+06". Without the collation in the
        // schema the subquery is NULL and no row matches.
        return "SELECT CAST(i.indexrelid::regclass AS text), t.relname, "
               "CASE WHEN i.indisunique THEN '1' ELSE '0' END, COALESCE(pg_get_expr(i.indpred, i.indrelid), ''), "
               "CAST(CAST(GREATEST(t.reltuples, 0) AS bigint) AS text) "
               "FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
               "WHERE (SELECT c.oid FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
               "WHERE c.collname = 'brovan_ci' AND n.nspname = current_schema()) = ANY (i.indcollation::oid[]) "
               "ORDER BY 2, 1";
    }
    // The predicate itself.
    std::string Predicate(const std::string& column) const override { return column; }
    bool EstimatesRows() const override { return true; }

    const char* KeyColumnsSql() const override {
        // An expression has attnum 0, which matches no attribute; LEFT JOIN keeps its row and the
        // second column is ''. Ordinality starts at 1, so n <= indnkeyatts drops the INCLUDE
        // columns that follow the keys.
        return "SELECT quote_ident(COALESCE(a.attname, '')), CASE WHEN k.attnum = 0 THEN '' "
               "ELSE 'column' END FROM pg_index i CROSS JOIN LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY "
               "AS k(attnum, n) LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
               "WHERE i.indexrelid = CAST(@p1 AS regclass) AND k.n <= i.indnkeyatts ORDER BY k.n";
    }
    std::string KeyColumn(const std::string& name, const std::string&) const override { return name; }
    std::string BareColumn(const std::string& spelled) const override { return spelled; }
    const char* HasColumnSql() const override {
        // to_regclass gives NULL for a missing table, where a cast to regclass would raise an
        // error, so the count is 0. quote_ident keeps capitals from being folded.
        return "SELECT CAST(COUNT(*) AS integer) FROM pg_attribute WHERE attrelid = "
               "to_regclass(quote_ident(current_schema()) || '.' || quote_ident(@p1)) "
               "AND attname = @p2 AND NOT attisdropped";
    }

    const char* RowId() const override { return "ctid"; }
    std::string BoundRowId(std::string_view parameter) const override {
        return "CAST(" + std::string(parameter) + " AS tid)";
    }
    bool MinOfRowId() const override { return false; }
    const char* NotIndexed() const override { return ""; }
    int32_t ReadWithoutIndexes(Session& s, bool without) const override {
        return s.ExecuteImmediate(PlansWithoutIndexes(without));
    }

    // The renames look up their rows without the indexes of the old order; the rebuild after them
    // sets the plans again.
    std::string RenamesBeginSql() const override { return PlansWithoutIndexes(true); }
    std::string RenamesEndSql() const override { return {}; }
    const char* RenamesStep() const override { return "SET"; }

    std::string ReindexSql(const std::string& index) const override { return "REINDEX INDEX " + index; }
    std::string Bytes(const std::string& expression) const override {
        return "convert_to(CAST(" + expression + " AS text), 'UTF8')";
    }

private:
    static std::string PlansWithoutIndexes(bool without) {
        const std::string value = without ? "off" : "on";
        // SET LOCAL lasts until the transaction ends, so these must run inside one. The three scan
        // types are switched together, since the planner could still reach an index through one
        // left on.
        return "SET LOCAL enable_indexscan = " + value + "; SET LOCAL enable_indexonlyscan = " + value +
               "; SET LOCAL enable_bitmapscan = " + value;
    }
};

}  // namespace

const TextOrderEngine& TextOrderEngineOf(const Session& s) {
    // Neither object has fields, so sessions can share them, and the returned reference stays
    // valid until the program's statics are destroyed.
    static const SqliteTextOrder sqlite;
    static const PostgresTextOrder postgres;
    if (s.engine() == Engine::Postgres) {
        return postgres;
    }
    return sqlite;
}

}  // namespace sql
