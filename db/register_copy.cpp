/*
 * Replaces one register's rows in a table by a copy of another's, with the SQL generated from a
 * table of data sets. Each entry of that table joins the set's description to its column list, and
 * the count, the copy statement and the bound keys are all derived from it. A copy counts the
 * source, then deletes, inserts and recounts the target inside one transaction. The connection's
 * callerOwnsTransaction flag is set for that stretch and cleared before the commit or rollback.
 */
#include "db/register_copy.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/register_delete.h"
#include "common/trace.h"
#include "db/conditions.h"
#include "db/discounts.h"
#include "db/doc_types.h"
#include "db/item_row.h"
#include "db/key_matrices.h"
#include "db/partners.h"
#include "db/payment_methods.h"
#include "db/void_reasons.h"

namespace {

using dbaccess::Key;

struct CopyTable {
    RegisterCopySet set;
    sql::Fields columns;
};

// The register column must be spelled exactly as in the field list beside it. CopySql compares the
// two names, and without a match the copied rows would keep the source's register.
const CopyTable kCopyTables[] = {
    {{"cjenici", "sifra_blagajne", true}, kItemFields},
    {{"db_config", "conf_broj_blagajne", false}, kConfigRowFields},
    {{"operateri", "sifra_blagajne", false}, kOperatorFields},
    {{"partneri", "sifra_blagajne", false}, kPartnerFields},
    {{"matrice_elem", "sifra_blagajne", true}, kMatrixElemFields},
    {{"nacini_placanja", "sifra_blagajne", false}, kPaymentMethodFields},
    {{"nacini_placanja_osn", "sifra_blagajne", false}, kDefaultPaymentFields},
    {{"dozvoljeni_np_vd", "blagajna", false}, kAllowedPaymentFields},
    {{"slobodni_popusti", "sifra_blagajne", false}, kFreeDiscountFields},
    {{"st_uvjeti", "sifra_blagajne", false}, kLineConditionFields},
    {{"zag_uvjeti", "sifra_blagajne", false}, kHeaderConditionFields},
    {{"dflt_vd", "sifra_blagajne", false}, kDefaultDocTypeFields},
    {{"vrste_dokumenta", "sifra_blagajne", false}, kDocTypeFields},
    {{"razlozi_storna_gr", "sifra_blagajne", false}, kStornoReasonGroupFields},
    {{"razlozi_storna", "sifra_blagajne", false}, kStornoReasonFields},
};

// Returns null for a null or unknown key. Callers build SQL from the entry found here and not from
// the key passed in, so only table names listed above reach a statement.
const CopyTable* FindTable(const char* key) {
    for (const CopyTable& t : kCopyTables) {
        if (key != nullptr && std::string_view(t.set.key) == key) {
            return &t;
        }
    }
    return nullptr;
}

// "WHERE <register> = @p<n> [AND sifra_cjenika = @p<n+1>]": the source's (or target's) rows of the set.
std::string RowsOf(const RegisterCopySet& set, int firstParam) {
    // With firstParam 2, cjenici gives " WHERE sifra_blagajne = @p2 AND sifra_cjenika = @p3",
    // while operateri stops after @p2.
    std::string where = std::string(" WHERE ") + set.registerColumn + " = @p" + std::to_string(firstParam);
    if (set.mainPriceListOnly) {
        where += " AND sifra_cjenika = @p" + std::to_string(firstParam + 1);
    }
    return where;
}

// The values for the parameters of RowsOf, in the same order. Both test mainPriceListOnly, so a
// condition added to one needs its counterpart in the other.
std::vector<sql::HostVar> KeysOf(const RegisterCopySet& set, const char* code) {
    std::vector<sql::HostVar> keys{Key(code)};
    if (set.mainPriceListOnly) {
        keys.push_back(Key(""));
    }
    return keys;
}

// The statement text is made of the table's own column names only; the registers are bound.
std::string CopySql(const CopyTable& t) {
    std::string columns;
    std::string values;
    for (const sql::Field& f : t.columns) {
        if (std::string_view(f.name) == "id") {
            continue;  // the target's rows get ids of their own
        }
        const char* sep = columns.empty() ? "" : ", ";
        columns += sep;
        columns += f.name;
        values += sep;
        // The register column is selected as the constant @p1, the target's code; the other
        // columns are selected under their own names and so arrive unchanged.
        values += std::string_view(f.name) == t.set.registerColumn ? "@p1" : f.name;
    }
    // The source's conditions start at @p2 because @p1 is already taken by the target's code.
    return "INSERT INTO " + std::string(t.set.key) + " (" + columns + ") SELECT " + values + " FROM " + t.set.key +
           RowsOf(t.set, 2);
}

// Callers treat a negative result as a failed read, which keeps it apart from a register with no
// rows (0).
int32_t CountRows(const CopyTable& t, const char* code) {
    const std::string sql = "SELECT COUNT(*) FROM " + std::string(t.set.key) + RowsOf(t.set, 1);
    return dbaccess::ReadCount(sql.c_str(), KeysOf(t.set, code));
}

}  // namespace

std::span<const RegisterCopySet> RegisterCopySets() {
    // Built once, at the first call. The returned span points into this static vector and
    // therefore stays valid for later use.
    static const std::vector<RegisterCopySet> sets = [] {
        std::vector<RegisterCopySet> v;
        for (const CopyTable& t : kCopyTables) {
            v.push_back(t.set);
        }
        return v;
    }();
    return sets;
}

int QDbCopyRegisterSet(DbConnection* conn, const char* key, const char* sourceCode, const char* targetCode,
                       int* read, int* written, char* errmsg) {
    errmsg[0] = '\0';
    *read = 0;
    *written = 0;
    const CopyTable* t = FindTable(key);
    if (t == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, "QDbCopyRegisterSet: unknown data set");
        return 0;
    }
    // Counted before the transaction starts, so a failed read ends the call with nothing to roll
    // back. Zero rows is not an error: the copy goes on and leaves the target's set empty.
    const int32_t sourceRows = CountRows(*t, sourceCode);
    if (sourceRows < 0) {
        dbaccess::SetError(errmsg, "Error reading the source rows :\n %s");
        return 0;
    }
    *read = sourceRows;
    if (SqlBeginTransaction(conn, errmsg) == 0) {
        return 0;
    }
    // The deletion and the insert share this transaction: a failure anywhere rolls back both.
    conn->callerOwnsTransaction = 1;
    int ok = QDbDeleteTable(conn, t->set.key, targetCode, "", errmsg);
    if (ok == 1) {
        // Binding order must follow CopySql: the target as @p1, then the source's keys from @p2.
        std::vector<sql::HostVar> params{Key(targetCode)};
        for (const sql::HostVar& k : KeysOf(t->set, sourceCode)) {
            params.push_back(k);
        }
        const std::string copy = CopySql(*t);
        dbaccess::Writer w({.name = "QDbCopyRegisterSet", .enterTrace = "", .exitTrace = ""}, conn, errmsg);
        w.Run(copy.c_str(), params, "Error INSERT QDbCopyRegisterSet :\n %s", {}, dbaccess::Rows::Optional);
        ok = w.Finish();
    }
    int32_t targetRows = 0;
    if (ok == 1) {
        // Counts what the table really holds for the target instead of repeating the source's
        // count. A failure here still undoes the copy, because the commit comes later.
        targetRows = CountRows(*t, targetCode);
        if (targetRows < 0) {
            dbaccess::SetError(errmsg, "Error reading the target rows :\n %s");
            ok = 0;
        }
    }
    conn->callerOwnsTransaction = 0;
    // Commit and rollback write their messages here, so a rollback cannot overwrite the error
    // already in errmsg. If the commit itself fails, its message is copied to errmsg before the
    // rollback reuses the buffer.
    char text[kErrMsgSize];
    if (ok == 1 && SqlCommit(conn, text) == 1) {
        *written = targetRows;
        return 1;
    }
    if (ok == 1) {
        std::snprintf(errmsg, kErrMsgSize, "%s", text);
    }
    SqlRollback(conn, text);
    return 0;
}
