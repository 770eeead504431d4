/*
 * Small helpers for registers' data access: two writer frames, an existence test, a SET clause
 * builder and a runner for single statements.
 */
#include "db/master_data.h"

#include "common/db_core.h"
#include "db/record_fields.h"

namespace db {

dbaccess::WriteSpec NamedWriter(const char* name) {
    return {.name = name, .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""};
}

dbaccess::WriteSpec QuietWriter(const char* name) {
    return {.name = name,
            .nameInErrmsg = true,
            .beginFailTrace = "",
            .endFailTrace = "",
            .enterTrace = "",
            .exitTrace = ""};
}

// The selected value only needs somewhere to land; the answer comes from the return code alone.
bool RowPresent(const char* sql, dbaccess::HostList keys) {
    int32_t one = 0;
    const sql::HostVar out[] = {sql::Out(one)};
    return SqlExec(sql, keys, out) != sql::kSqlNoRow;
}

// With firstParam 3, two fields take @p3 and @p4, so a WHERE behind them must start at @p5. No
// fields give an empty text.
std::string SetClause(sql::Fields fields, int firstParam) {
    std::string text;
    for (const sql::Field& f : fields) {
        text += (text.empty() ? "" : ", ") + std::string(f.name) + " = @p" + std::to_string(firstParam++);
    }
    return text;
}

int RunAlone(const char* sql, dbaccess::HostList params, const char* errorText, char* errmsg) {
    const int32_t code = SqlExec(sql, params);
    if (code < 0 || code == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, errorText);
        return 0;
    }
    return 1;
}

}  // namespace db
