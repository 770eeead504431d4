#include "db/state_lists.h"

#include <algorithm>
#include <cstring>

#include "common/db_core.h"
#include "common/trace.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/record.h"
#include "platform/sql/text.h"

namespace db {

bool IsBreakRow(const char* costCentre) {
    return std::strcmp(costCentre, "<break>") == 0;
}

std::string CodeKey(const char* code) {
    std::string_view text(code);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return sql::CollationKey(text);
}

void TraceName(const char* name, const int* result) {
    if (result == nullptr) {
        TraceWrite("%s()", name);
    } else {
        TraceWrite("%s(), ok = %d", name, *result);
    }
}

size_t ValuesPerStatement() {
    // Each statement passes over its table once, so fewer are faster: PostgreSQL takes up to 65535
    // host variables a statement. SQLite keeps the chunk its benchmarks were measured with, well
    // under its own limit of 32766 numbered host variables.
    return SqlCurrentIsPostgres() ? 60000 : 1500;
}

size_t InsertValuesPerStatement() {
    // PostgreSQL plans a prepared statement for its values its first five runs, in time that grows
    // with its host variables: a report program's fresh connection pays that on every chunk it
    // stores, so a few thousand (its benchmarks' fastest) beat the protocol's limit of 65535. SQLite
    // compiles a statement in time that grows with the square of its host variables, and keeps the
    // statement a writer runs again compiled: a thousand take one compile of a millisecond or so.
    return SqlCurrentIsPostgres() ? 4000 : 1000;
}

void InsertRows(dbaccess::Writer& w, const std::string& table, const std::string& columns, size_t width,
                size_t count, const std::function<std::vector<sql::HostVar>(size_t)>& values, const char* errorText) {
    if (count == 0) {
        return;
    }
    if (SqlCopies()) {
        // One copy: the server parses no statement and plans nothing for the rows' values.
        std::vector<sql::HostVar> all;
        all.reserve(count * width);
        for (size_t i = 0; i < count; ++i) {
            const std::vector<sql::HostVar> row = values(i);
            all.insert(all.end(), row.begin(), row.end());
        }
        w.Copy(table, columns, width, all, errorText);
        return;
    }
    const std::string head = "INSERT INTO " + table + " (" + columns + ") VALUES ";
    const size_t rowsPerStatement = std::max<size_t>(1, InsertValuesPerStatement() / width);
    for (size_t first = 0; first < count && w.ok(); first += rowsPerStatement) {
        const size_t end = std::min(count, first + rowsPerStatement);
        std::string sql = head;
        std::vector<sql::HostVar> params;
        for (size_t i = first; i < end; ++i) {
            sql += (i == first ? "(" : ", (") +
                   sql::ParamList(static_cast<int>(width), static_cast<int>(params.size()) + 1) + ")";
            const std::vector<sql::HostVar> row = values(i);
            params.insert(params.end(), row.begin(), row.end());
        }
        w.Run(sql.c_str(), params, errorText);
    }
}

namespace {

// Whether the first value of every row of the chunk is a key of the table: a count of those that
// meet none, by one statement.
bool EveryKeyMeetsARow(const RowsUpdate& update, const std::vector<sql::HostVar>& rowValues, size_t first,
                       size_t end) {
    std::string sql = "SELECT COUNT(*) FROM (VALUES ";
    std::vector<sql::HostVar> keys;
    for (size_t i = first; i < end; i += update.numeric.size()) {
        keys.push_back(rowValues[i]);
        sql += (keys.size() == 1 ? "(CAST(@p" : ", (CAST(@p") + std::to_string(keys.size()) + " AS INTEGER))";
    }
    sql += std::string(") k WHERE NOT EXISTS (SELECT 1 FROM ") + update.table + " WHERE " + update.requiredKey +
           " = k.column1)";
    return dbaccess::ReadCount(sql.c_str(), keys) == 0;
}

}  // namespace

int UpdateRows(DbConnection* conn, const RowsUpdate& update, const std::vector<sql::HostVar>& fixed,
               const std::vector<sql::HostVar>& rowValues, char* errmsg) {
    const size_t width = update.numeric.size();
    const size_t chunk = std::max<size_t>(1, (ValuesPerStatement() - fixed.size()) / width) * width;
    dbaccess::Writer w({.name = update.name, .trace = update.trace}, conn, errmsg);
    for (size_t first = 0; first < rowValues.size() && w.ok(); first += chunk) {
        const size_t end = std::min(rowValues.size(), first + chunk);
        if (update.requiredKey != nullptr && !EveryKeyMeetsARow(update, rowValues, first, end)) {
            char text[kErrMsgSize];
            dbaccess::FormatError(text, update.errorText, SqlErrorText);
            w.Fail(text);
            break;
        }
        std::string sql = std::string("UPDATE ") + update.table + " SET " + update.set + " FROM (VALUES ";
        std::vector<sql::HostVar> params(fixed);
        for (size_t i = first; i < end; ++i) {
            const size_t column = (i - first) % width;
            const std::string param = "@p" + std::to_string(params.size() + 1);
            sql += column == 0 ? (i == first ? "(" : ", (") : ", ";
            sql += update.numeric[column] ? "CAST(" + param + " AS DOUBLE PRECISION)" : param;
            sql += column + 1 == width ? ")" : "";
            params.push_back(rowValues[i]);
        }
        sql += std::string(") v WHERE ") + update.where;
        w.Run(sql.c_str(), params, update.errorText, {}, dbaccess::Rows::Optional);
    }
    return w.Finish();
}

std::string GoodsListSelect(bool withGroup, const char* condition) {
    const char* columns = withGroup ? "sifra_robe, roba, jedinica_mjere, sif_gr"
                                    : "sifra_robe, roba, jedinica_mjere, opis_sif_nom, ulazna_kolicina";
    return std::string("SELECT ") + columns +
           ", SUM(prodajna)/COUNT(*) AS mean_price, MIN(sifra_mjesta_troska) AS marker FROM cjenici WHERE "
           "sifra_mjesta_troska = @p1 AND " +
           condition + " GROUP BY " + columns;
}

std::string GoodsListSql(const char* comment, bool withGroup, const char* condition) {
    return std::string("/* ") + comment + " nohold */ " + GoodsListSelect(withGroup, condition) +
           " ORDER BY sifra_robe";
}

std::string QuantityAndMeanPrice(const char* price) {
    return sql::ExactSum("kolicina") + ", " + sql::ExactMean("kolicina", price);
}

}  // namespace db
