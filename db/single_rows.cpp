/*
 * Reads single rows. The two readers by id share ReadById, which a RowByIdDef tells the table,
 * cursor and names to use, and which reports a missing id as a failure with its own text. The tax
 * rate goes another way: QDbGetPdvRate reads one column by code, and QDbGetPdv wraps it for
 * callers that need just a number and can accept 0.0 for a failure.
 */
#include "db/single_rows.h"

#include <string>

#include "common/db_access.h"
#include "common/trace.h"

namespace {

struct RowByIdDef {
    const char* name;
    const char* cursor;
    int statement;
    const char* table;
};

constexpr RowByIdDef kComponentById{"QDbGeIzKompId", "st_kom_cursor", 38, "komponente"};
constexpr RowByIdDef kArticleById{"QDbGeIzCjenId", "st_cje_cursor", 39, "cjenici"};

int ReadById(const RowByIdDef& d, ItemRec* row, int32_t id, char* errmsg) {
    const std::string sql = "/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
                            sql::SelectSql(d.table, kItemFields, "WHERE id = @p1");
    const std::string openError = "Error reading " + std::string(d.cursor) + " :\n %s";
    const dbaccess::ReadSpec spec{d.name, d.cursor, sql.c_str(), openError.c_str(), nullptr, ""};
    // ReadList also returns 1 when no row matched, so this flag is what tells an empty result from
    // a row read.
    bool found = false;
    int ok = dbaccess::ReadList<ItemRec>(spec, kItemFields, nullptr, {sql::In(id)}, errmsg, [&](ItemRec& rec) {
        TrimItemRec(&rec);
        *row = rec;
        found = true;
        return dbaccess::RowAction::Stop;
    });
    // When SqlOpenRetry has reached kOpenAttempts, the text that ReadList left in errmsg stays as
    // it is.
    if (ok == 0 && SqlOpenRetry < dbaccess::kOpenAttempts) {
        // The cursor opened: the FETCH failed.
        dbaccess::SetError(errmsg, ("Error SQL SELECT " + std::string(d.name) + "  :\n %s").c_str());
    } else if (ok == 1 && !found) {
        char text[kErrMsgSize];
        std::snprintf(text, sizeof text, "Error SQL SELECT %s  not found : (id=%d)", d.name, id);
        dbaccess::SetError(errmsg, "%s", text);
        ok = 0;
    }
    TraceWrite("%s(), ok = %d", d.name, ok);
    return ok;
}

}  // namespace

int QDbGeIzKompId(DbConnection*, ItemRec* row, int32_t id, char* errmsg) {
    return ReadById(kComponentById, row, id, errmsg);
}

int QDbGeIzCjenId(DbConnection*, ItemRec* row, int32_t id, char* errmsg) {
    return ReadById(kArticleById, row, id, errmsg);
}

int QDbGetPdvRate(DbConnection*, const char* code, double* rate, char* errmsg) {
    double value = 0.0;
    const dbaccess::RowSpec spec{"QDbGetPdv", "SELECT posto_poreza FROM komponente WHERE sifra_robe = @p1",
                                 "Error reading st_kom_cursor :\n %s", nullptr, ""};
    // The value goes through a local variable, so a failed read leaves the caller's *rate as it
    // was.
    const int ok = dbaccess::ReadRow(spec, {sql::Out(value)}, {dbaccess::Key(code)}, errmsg, dbaccess::NoRow::Fails);
    if (ok == 1) {
        *rate = value;
    }
    return ok;
}

double QDbGetPdv(DbConnection* conn, const char* code, char* errmsg) {
    double rate = 0.0;
    return QDbGetPdvRate(conn, code, &rate, errmsg) == 1 ? rate : 0.0;
}
