/*
 * Stores, lists, numbers and deletes the void reasons of a register, held in two tables: groups,
 * and reasons that carry their group's code. Writes go through a dbaccess::Writer, whose Finish
 * gives the result; the three lists share ReadReasons, which trims a row's texts before appending
 * it. A new code comes from QDbNextRazStorna and is stored by a separate save, so the database's
 * unique keys decide when two callers were given the same one.
 */
#include "db/void_reasons.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// Used by the inserts and updates. With nameInErrmsg a success leaves the function's name in
// errmsg, so a non-empty errmsg is no sign of failure there; the return value is.
dbaccess::WriteSpec Quiet(const char* name) {
    return {.name = name, .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""};
}

// The fields must be the table of the same Rec, since they drive both the reading and the
// trimming.
template <class Rec>
int ReadReasons(const dbaccess::ReadSpec& spec, sql::Fields fields, ListAnchor* list, dbaccess::HostList keys,
                char* errmsg) {
    return dbaccess::ReadList<Rec>(spec, fields, list, keys, errmsg, [fields](Rec& r) {
        db::TrimTextFields(fields, &r, db::TrimLineEndAndBlanks);
        return dbaccess::RowAction::Append;
    });
}

}  // namespace

// The id is left out of the bound values: rec->id plays no part, and the caller does not learn the
// new row's id.
int QDbSaveGrRazStorna(DbConnection* conn, const StornoReasonGroupRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("razlozi_storna_gr", kStornoReasonGroupFields);
    dbaccess::Writer w(Quiet("QDbSaveGrRazStorna"), conn, errmsg);
    w.Run(sql.c_str(), sql::BindAll(kStornoReasonGroupFields, rec, "id"),
          "Error  SQL INSERT razlozi_storna_gr \n %s");
    return w.Finish();
}

int QDbSaveRazloziStorna(DbConnection* conn, const StornoReasonRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("razlozi_storna", kStornoReasonFields);
    dbaccess::Writer w(Quiet("QDbSaveRazloziStorna"), conn, errmsg);
    w.Run(sql.c_str(), sql::BindAll(kStornoReasonFields, rec, "id"), "Error  SQL INSERT razlozi_storna \n %s");
    return w.Finish();
}

int QDbUpdateGRS(DbConnection* conn, const StornoReasonGroupRec* rec, char* errmsg) {
    dbaccess::Writer w(Quiet("QDbUpdateGRS"), conn, errmsg);
    // Values bind by position, so their order must follow @p1 to @p4. Rows::Optional is not
    // passed, and a key that matches no row makes the call return 0.
    w.Run("UPDATE razlozi_storna_gr SET opis = @p1, aktivan = @p2 WHERE sifra_blagajne = @p3 AND sif_grupe = @p4",
          {dbaccess::BindColumn(kStornoReasonGroupFields, rec, "opis"), sql::In(rec->aktivan),
           Key(rec->sifra_blagajne), Key(rec->sif_grupe)},
          "Error  SQL UPDATE razlozi_storna_gr \n %s");
    return w.Finish();
}

int QDbUpdateRS(DbConnection* conn, const StornoReasonRec* rec, char* errmsg) {
    dbaccess::Writer w(Quiet("QDbUpdateRS"), conn, errmsg);
    // The group is part of the key because reason codes restart in each group: 1/1 and 2/1 are
    // different reasons.
    w.Run("UPDATE razlozi_storna SET opis = @p1, aktivan = @p2 "
          "WHERE sifra_blagajne = @p3 AND sif_grupe = @p4 AND sif_razloga = @p5",
          {dbaccess::BindColumn(kStornoReasonFields, rec, "opis"), sql::In(rec->aktivan), Key(rec->sifra_blagajne),
           Key(rec->sif_grupe), Key(rec->sif_razloga)},
          "Error  SQL UPDATE razlozi_storna \n %s");
    return w.Finish();
}

int QDbGetGrRazStorna(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* razgr_storna_cursor nohold */ " +
        sql::SelectSql("razlozi_storna_gr", kStornoReasonGroupFields, "WHERE sifra_blagajne = @p1 ORDER BY opis");
    // Must come after sql, whose c_str() it keeps; both are static, so the pointer stays good for
    // later calls.
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetGrRazStorna",
        .cursor = "razgr_storna_cursor",
        .sql = sql.c_str(),
        .errorText = "Error razgr_storna_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    return ReadReasons<StornoReasonGroupRec>(spec, kStornoReasonGroupFields, list, {Key(registerCode)}, errmsg);
}

// Sorted by description alone, so groups mix: Aparat (1/1), Dupli unos (2/2), Krivi artikl (2/1).
// Inactive reasons are included.
int QDbGetRazloziStorna(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* raz_storna_cursor nohold */ " +
        sql::SelectSql("razlozi_storna", kStornoReasonFields, "WHERE sifra_blagajne = @p1 ORDER BY opis");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetRazloziStorna",
        .cursor = "raz_storna_cursor",
        .sql = sql.c_str(),
        .errorText = "Error raz_storna_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    return ReadReasons<StornoReasonRec>(spec, kStornoReasonFields, list, {Key(registerCode)}, errmsg);
}

int QDbGetRazStornaGr(DbConnection*, ListAnchor* list, const char* registerCode, const char* groupCode,
                      char* errmsg) {
    static const std::string sql =
        "/* razjed_storna_cursor nohold */ " +
        sql::SelectSql("razlozi_storna", kStornoReasonFields,
                       "WHERE sifra_blagajne = @p1 AND sif_grupe = @p2 ORDER BY opis");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetRazStornaGr",
        .cursor = "razjed_storna_cursor",
        .sql = sql.c_str(),
        .errorText = "Error razjed_storna_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    return ReadReasons<StornoReasonRec>(spec, kStornoReasonFields, list, {Key(registerCode), Key(groupCode)},
                                        errmsg);
}

// Computes a code but reserves nothing. A deleted highest code is given out again: with 1, 2 and 3
// stored the result is 4, and once 3 is gone it is 3.
int QDbNextRazStorna(DbConnection*, int32_t groupMode, const char* registerCode, const char* groupCode,
                     char (&outCode)[26], char* errmsg) {
    static const dbaccess::RowSpec groups{
        .name = "QDbNextRazStorna",
        .sql = "SELECT MAX(DIGITS_VALUE(sif_grupe)) FROM razlozi_storna_gr WHERE sifra_blagajne = @p1",
        .errorText = "Error :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    static const dbaccess::RowSpec reasons{
        .name = "QDbNextRazStorna",
        .sql = "SELECT MAX(DIGITS_VALUE(sif_razloga)) FROM razlozi_storna WHERE sifra_blagajne = @p1 "
               "AND sif_grupe = @p2",
        .errorText = "Error :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // Emptied first, so a failed read leaves no stale code with the caller.
    outCode[0] = '\0';
    // The numeric maximum: in text order "9" stands above "10", which would come back every time.
    char highest[32] = "";
    const int ok = groupMode != 0
                       ? dbaccess::ReadRow(groups, {sql::Out(highest)}, {Key(registerCode)}, errmsg,
                                           dbaccess::NoRow::Succeeds)
                       : dbaccess::ReadRow(reasons, {sql::Out(highest)}, {Key(registerCode), Key(groupCode)}, errmsg,
                                           dbaccess::NoRow::Succeeds);
    if (ok == 0) {
        return 0;
    }
    // Without codes highest parses as 0 and the result is "1"; "10" gives "11". A long long has at
    // most 19 digits and a sign, which fits the 26 bytes.
    std::snprintf(outCode, sizeof outCode, "%lld", std::strtoll(highest, nullptr, 10) + 1);
    return 1;
}

// Both statements run on one Writer, so a failure of the second also undoes the first. Each goes
// by its own table's aktivan: an inactive reason is deleted even when its group is active.
int QDbDelRazStorna(DbConnection* conn, const char* registerCode, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelRazStorna", .enterTrace = "", .exitTrace = ""}, conn, errmsg);
    // Nothing inactive to delete is no failure.
    w.Run("DELETE FROM razlozi_storna_gr WHERE sifra_blagajne = @p1 AND aktivan = 0", {Key(registerCode)},
          "Error delete ne aktivnih grupa razloga storna :\n %s", {}, dbaccess::Rows::Optional);
    w.Run("DELETE FROM razlozi_storna WHERE sifra_blagajne = @p1 AND aktivan = 0", {Key(registerCode)},
          "Error delete ne aktivnih razloga storna :\n %s", {}, dbaccess::Rows::Optional);
    return w.Finish();
}
