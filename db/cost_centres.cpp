/*
 * Reads, adds and changes rows of mjesto_troska, and takes a register out of the rows that mention
 * it. The full-row SELECT, INSERT and UPDATE texts are built from the same column list that binds
 * the values, so parameter order follows that list. Reads pass through ReadList, whose callback
 * can alter a row and decides whether it is appended. Writes pass through a Writer: Run for a
 * statement, then Finish, whose result becomes the caller's. Both public inserts share one helper
 * and differ in the existence test and the trace texts.
 */
#include "db/cost_centres.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// The text is built on the first call and kept for the life of the program, so the reference and
// its c_str() stay valid for callers.
const std::string& CostCentreInsert() {
    static const std::string text = sql::InsertSql("mjesto_troska", kCostCentreFields);
    return text;
}

// Leaves id out of the bound values. The two firm descriptions of the record are not in
// kCostCentreFields, so whatever they hold is not written.
int InsertCostCentre(const dbaccess::WriteSpec& spec, DbConnection* conn, const CostCentreRec* rec,
                     char* errmsg) {
    dbaccess::Writer w(spec, conn, errmsg);
    w.Run(CostCentreInsert().c_str(), sql::BindAll(kCostCentreFields, rec, "id"),
          "Error  SQL INSERT mjesto_troska \n %s");
    return w.Finish();
}

// The registers of one cost centre as read for the removal of a register.
struct RegisterUseRow {
    // Sized like the same fields of CostCentreRec; a column widened there must be widened here
    // too, or the shortened list would be written back.
    char blg_dflt[11];
    char blg_possible[260];
    char sifra[11];
};
// Same order as the SELECT list of zuk_mtblg_cursor; change both together.
constexpr sql::Field kRegisterUseFields[] = {
    sql::Col<&RegisterUseRow::blg_dflt>("blg_dflt"),
    sql::Col<&RegisterUseRow::blg_possible>("blg_possible"),
    sql::Col<&RegisterUseRow::sifra>("sifra"),
};

}  // namespace

// The connection argument is not used. The LEFT JOIN keeps a cost centre whose firm has no
// poslovni_sub row, and COALESCE turns the missing descriptions into empty texts.
int QDbGetMt(DbConnection*, ListAnchor* list, int32_t, char* errmsg) {
    static const std::string sql = "/* zuk_mt_cursor nohold */ SELECT " +
                                   sql::ColumnList(kCostCentreFields, {}, "a") +
                                   ", COALESCE(b.opis_ps, ''), COALESCE(b.opis_ps2, '') FROM mjesto_troska a "
                                   "LEFT JOIN poslovni_sub b ON a.sif_ps = b.sifra_ps ORDER BY a.sifra";
    // The 21 table columns followed by the two descriptions, in the order of the SELECT above.
    // They are added here and not in kCostCentreFields because that list also builds the INSERT
    // and the UPDATE, and mjesto_troska has no such columns.
    static const std::vector<sql::Field> targets = [] {
        std::vector<sql::Field> all(std::begin(kCostCentreFields), std::end(kCostCentreFields));
        all.push_back(sql::TextCol<&CostCentreRec::opis_ps>("opis_ps", 260));
        all.push_back(sql::TextCol<&CostCentreRec::opis_ps2>("opis_ps2", 260));
        return all;
    }();
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetMt",
        .cursor = "zuk_mt_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zuk_mt_cursor :\n %s",
    };
    // Trims the firm descriptions as well, since targets includes them, and appends each row
    // without a filter.
    return dbaccess::ReadList<CostCentreRec>(spec, targets, list, {}, errmsg, [](CostCentreRec& r) {
        db::TrimTextFields(targets, &r, db::TrimBlanksAndTabs);
        return dbaccess::RowAction::Append;
    });
}

// Looks the code up first and opens the Writer only when no row was found, so a refused code
// starts no write.
int QDbSaveMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg) {
    errmsg[0] = '\0';
    int32_t id = 0;
    // A row found, or a test that failed: no insert. The unique code stops a second client that
    // inserts the same code meanwhile.
    if (SqlExec("SELECT id FROM mjesto_troska WHERE sifra = @p1", dbaccess::HostList{Key(rec->sifra)},
                dbaccess::HostList{sql::Out(id)}) != sql::kSqlNoRow) {
        std::snprintf(errmsg, kErrMsgSize, "%s", "Error šifra mjesta troška ??");
        return 0;
    }
    return InsertCostCentre({.name = "QDbSaveMjestTro",
                             .nameInErrmsg = true,
                             .endFailTrace = "QDbSaveMjestTro()  Error insert SQL transakcion = FALSE",
                             .enterTrace = "",
                             .exitTrace = ""},
                            conn, rec, errmsg);
}

// UpdateSql is told that sifra is the key, so the values must be the remaining columns in list
// order with the key last: 21 columns less id and sifra give 19 values, and the code is the 20th.
int QDbUpdateMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg) {
    static const std::string sql = sql::UpdateSql("mjesto_troska", kCostCentreFields, "sifra");
    std::vector<sql::HostVar> values;
    for (const sql::Field& f : kCostCentreFields) {
        if (std::strcmp(f.name, "id") != 0 && std::strcmp(f.name, "sifra") != 0) {
            values.push_back(f.Bind(rec));
        }
    }
    values.push_back(Key(rec->sifra));
    dbaccess::Writer w({.name = "QDbUpdateMjestTro",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbUpdateMjestTro()  Error update SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(sql.c_str(), values, "Error  SQL UPDATE mjesto_troska \n %s");
    return w.Finish();
}

// Works in two passes: the read collects altered copies of the rows, and the writes start only
// after the read has ended. A failed read therefore leaves the table untouched.
int QDbChBlgAndRemFroMt(DbConnection* conn, const char* registerCode, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbChBlgAndRemFroMt",
        .cursor = "zuk_mtblg_cursor",
        .sql = "/* zuk_mtblg_cursor nohold */ SELECT blg_dflt, blg_possible, sifra FROM mjesto_troska",
        .errorText = "Error reading zuk_mtblg_cursor :\n %s",
        .exitTrace = "",
    };
    char code[11];
    dbaccess::CopyKey(code, registerCode);
    // The rows that mention the register, with the register taken out.
    std::vector<RegisterUseRow> changed;
    // No list is passed, and the callback answers Skip for each row; the rows worth keeping go to
    // changed instead.
    int result = dbaccess::ReadList<RegisterUseRow>(spec, kRegisterUseFields, nullptr, {}, errmsg,
                                                    [&](RegisterUseRow& row) {
                                                        bool change = false;
                                                        // Exact comparison of the whole code: register "1"
                                                        // does not clear a default of "10".
                                                        if (std::strcmp(row.blg_dflt, code) == 0) {
                                                            row.blg_dflt[0] = '\0';
                                                            change = true;
                                                        }
                                                        char word[11];
                                                        StrCopyBounded(word, code);
                                                        // Mode 0 only looks for the word and mode 2 takes it
                                                        // out. Looking first keeps rows without the register
                                                        // out of changed. With register 20, the list "10 20
                                                        // 30" keeps 10 and 30.
                                                        if (WordListEdit(row.blg_possible, word, 0) > 0) {
                                                            WordListEdit(row.blg_possible, word, 2);
                                                            change = true;
                                                        }
                                                        if (change) {
                                                            changed.push_back(row);
                                                        }
                                                        return dbaccess::RowAction::Skip;
                                                    });
    // With nothing to change no Writer is created and the read's 1 is returned, so a register used
    // nowhere counts as success.
    if (result == 1 && !changed.empty()) {
        dbaccess::Writer w({.name = "QDbChBlgAndRemFroMt",
                            .beginFailTrace = "QDbUpdateBlgPossib()  SqlBeginTransaction = FALSE",
                            .endFailTrace = "QDbUpdateBlgPossib()  Error update SQL transakcion = FALSE",
                            .enterTrace = "",
                            .exitTrace = ""},
                           conn, errmsg);
        // One Writer spans the loop, which makes the updates a single transaction. A Writer for
        // each row would let some cost centres lose the register while others keep it.
        for (const RegisterUseRow& row : changed) {
            w.Run("UPDATE mjesto_troska SET blg_dflt = @p1, blg_possible = @p2 WHERE sifra = @p3",
                  {sql::In(row.blg_dflt), sql::In(row.blg_possible), Key(row.sifra)},
                  "Error  SQL UPDATE mjesto_troska \n %s");
        }
        result = w.Finish();
    }
    // Reached on each path, so the trace also shows a failed read or a run that changed nothing.
    TraceWrite("QDbChBlgAndRemFroMt(), ok = %d", result);
    return result;
}

// With no lookup beforehand, a code that already exists is stopped by the unique code in the
// database and reported through the INSERT error text.
int QDbInsMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg) {
    return InsertCostCentre({.name = "QDbInsMjestTro",
                             .nameInErrmsg = true,
                             .beginFailTrace = "",
                             .endFailTrace = "",
                             .enterTrace = "",
                             .exitTrace = ""},
                            conn, rec, errmsg);
}
