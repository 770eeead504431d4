#pragma once
// What the text order's rebuild and renames (text_order.cpp) say differently on SQLite and
// PostgreSQL: the catalogue reads, the name of a row, a table read without its indexes, an index
// rebuilt. One object an engine.

#include <string>
#include <string_view>

#include "platform/sql/session.h"

namespace sql {

class TextOrderEngine {
public:
    virtual ~TextOrderEngine() = default;

    // Every index that uses the collation, one row each: its name as REINDEX takes it, its table,
    // '1' when unique, what Predicate reads, the table's rows as the server estimates them.
    virtual const char* CollatedIndexesSql() const = 0;
    // The predicate of a partial index from that column, "" for another index.
    virtual std::string Predicate(const std::string& column) const = 0;
    // SQLite keeps no estimate of a table's rows: they are counted.
    virtual bool EstimatesRows() const = 0;

    // The key columns of the index named @p1 in key order: the column's name, and what the key
    // adds to it, empty for an expression.
    virtual const char* KeyColumnsSql() const = 0;
    // A key column as the index spells it, from such a row; and bare, its collation stripped.
    virtual std::string KeyColumn(const std::string& name, const std::string& added) const = 0;
    virtual std::string BareColumn(const std::string& spelled) const = 0;
    // The number of columns @p2 of the table @p1 (0 for a table the database does not have).
    virtual const char* HasColumnSql() const = 0;

    // A row's own id in a statement, and a bound text as one.
    virtual const char* RowId() const = 0;
    virtual std::string BoundRowId(std::string_view parameter) const = 0;
    // Whether MIN() takes the row id (PostgreSQL before 14 has no MIN of a ctid).
    virtual bool MinOfRowId() const = 0;
    // What follows a table's name so that the statement reads it without its indexes ("" where
    // the transaction's plans do: ReadWithoutIndexes).
    virtual const char* NotIndexed() const = 0;
    // The transaction's statements read the tables without their indexes, or with them again.
    virtual int32_t ReadWithoutIndexes(Session& s, bool without) const = 0;

    // Around the renames of rows under indexes of the old order, whose entries those indexes
    // cannot find: the statements (none for "") and their step's name.
    virtual std::string RenamesBeginSql() const = 0;
    virtual std::string RenamesEndSql() const = 0;
    virtual const char* RenamesStep() const = 0;

    virtual std::string ReindexSql(const std::string& index) const = 0;
    // A text expression's bytes, compared byte for byte.
    virtual std::string Bytes(const std::string& expression) const = 0;
};

const TextOrderEngine& TextOrderEngineOf(const Session& s);

}  // namespace sql
