#pragma once
// Helpers of the state readers (stock states, product cost): grouped list rows that carry the
// caller's cost centre, the row-limit marker in sifra_mjesta_troska, and the key under which a
// code of a grouped sum is matched to a list node.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/list.h"
#include "db/item_row.h"

namespace db {

// True for the marker row that ends a limited list.
bool IsBreakRow(const char* costCentre);

// A code as the database compares it (the collation's grouping key, trailing tabs trimmed too):
// codes the database takes for equal have one key. Bytes, not text.
std::string CodeKey(const char* code);

// The entry trace "<name>()" (result null) or the exit trace "<name>(), ok = <result>".
void TraceName(const char* name, const int* result);

// Reads grouped item rows (ItemRec, or the report program's ReportItemRec) whose select list ends
// with a cost-centre column (the marker's field): every row gets the argument's cost centre and
// aktivna 1 and is trimmed.
template <class Rec = ItemRec>
int ReadStateList(const dbaccess::ReadSpec& spec, sql::Fields fields, ListAnchor* list, dbaccess::HostList params,
                  const char* costCentre, int32_t all, char* errmsg) {
    return dbaccess::ReadList<Rec>(
        spec, fields, list, params, errmsg,
        [&](Rec& r) {
            if (!IsBreakRow(r.sifra_mjesta_troska)) {
                dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
                r.aktivna = 1;
                TrimItemRec(&r);
            }
            return dbaccess::RowAction::Append;
        },
        all);
}

// The summed quantity and the quantity-weighted mean of a price column of grouped lines (the summed
// value itself where the quantities sum to 0), both sums decimal (sql::ExactSum): the engines add a
// year's lines in other orders, and a value on a half cent must print the same on both.
std::string QuantityAndMeanPrice(const char* price);

// How many host variables one statement that lists many rows' values takes on the current engine.
size_t ValuesPerStatement();
// The same for an INSERT of many rows: on PostgreSQL the engine's limit (each statement costs a
// round trip, its parse and plan); on SQLite, which keeps a statement run again compiled and
// compiles in time that grows with the square of the host variables, a thousand.
size_t InsertValuesPerStatement();
// Inserts rows [0, count) into table's columns ("a, b, c"): by the engine's copy where it has one,
// else many rows a statement (InsertValuesPerStatement host variables at the most). values(i) gives
// the host variables of row i, width of them. Stops at the first statement that fails, as the
// writer does.
void InsertRows(dbaccess::Writer& w, const std::string& table, const std::string& columns, size_t width,
                size_t count, const std::function<std::vector<sql::HostVar>(size_t)>& values, const char* errorText);

// Stores computed values of many rows in one transaction of its own: per chunk of rows one
// "UPDATE <table> SET <set> FROM (VALUES (...), ...) v WHERE <where>", the fixed host variables
// first (@p1, @p2 ...), then each row's values; the tuple's columns are v.column1, v.column2 ...
// (numeric: the value is a double). An UPDATE that meets no row is no failure, unless requiredKey
// names the table's integer key that each row's first value must meet: then a chunk with a key
// that meets no row fails before it is written, with errorText as a single UPDATE that meets none.
struct RowsUpdate {
    const char* name;  // of the writer (trace lines)
    const char* table;
    const char* set;
    const char* where;
    std::vector<bool> numeric;  // per value of a row's tuple
    const char* errorText;      // format with one %s for SqlErrorText
    bool trace = true;          // false: no trace lines of the writer's own (the report program)
    const char* requiredKey = nullptr;
};
int UpdateRows(DbConnection* conn, const RowsUpdate& update, const std::vector<sql::HostVar>& fixed,
               const std::vector<sql::HostVar>& rowValues, char* errmsg);
// UpdateRows over every row of a list but the marker row, a row's tuple as values(row) gives it.
template <class Rec, class ValuesFn>
int UpdateListRows(DbConnection* conn, const RowsUpdate& update, const std::vector<sql::HostVar>& fixed,
                   ListAnchor* list, ValuesFn values, char* errmsg) {
    std::vector<sql::HostVar> rowValues;
    for (auto* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
        if (!IsBreakRow(r->sifra_mjesta_troska)) {
            const std::vector<sql::HostVar> tuple = values(*r);
            rowValues.insert(rowValues.end(), tuple.begin(), tuple.end());
        }
    }
    return UpdateRows(conn, update, fixed, rowValues, errmsg);
}

// The merchandise list of a cost centre (cjenici): code, name, unit, then either the description
// and the recorded quantity or the group, the mean price of the grouped rows and the marker's
// column; condition is what a reader adds after "sifra_mjesta_troska = @p1 AND".
std::string GoodsListSql(const char* comment, bool withGroup, const char* condition);
// The same list unordered and without the comment, for a statement that reads it as a table; the
// mean price is named mean_price, the marker's column marker.
std::string GoodsListSelect(bool withGroup, const char* condition);

}  // namespace db
