/*
 * Keeps the numbered recipe versions of a cost centre in normativi_arhivski_broj and checks or
 * deletes the rows that refer to them in normativi and komponente_stavke. A version is identified
 * by cost centre and arhivski_broj, the number recipe lines carry. Counts and lookups run first;
 * the changes then go through a dbaccess::Writer, whose Run calls belong to one transaction that
 * Finish ends. ServerDateToday supplies the date here and for saved recipe lines.
 */
#include "db/recipe_versions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/text.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// Shared by QDbInsertFirst and QDbSaveNormtId. The id is left out of the inserted columns and
// handed back by the statement, so callers bind the fields without "id" and supply one output for
// it.
const std::string& VersionInsert() {
    static const std::string text =
        sql::InsertSql("normativi_arhivski_broj", kRecipeVersionFields, "id", "id");
    return text;
}

}  // namespace

void TrimRecipeVersionRec(RecipeVersionRec* rec) {
    db::TrimTextFields(kRecipeVersionFields, rec, db::TrimLineEndAndBlanks);
}

// Cannot fail: when the server does not answer the query, the date last read into g_serverDateTime
// is used. The array reference makes the compiler reject buffers of another size than 16.
void ServerDateToday(DbConnection* conn, char (&outDate)[16]) {
    ServerDateTime now{};
    StrCopyBounded(outDate, SqlGetDateTime(conn, &now) == 1 ? now.dateText : g_serverDateTime.dateText);
}

int QDbGetNormId(DbConnection*, ListAnchor* list, const char* costCentre, char* errmsg) {
    // Descending id puts the version inserted last at the head of the rows.
    static const std::string sql =
        "/* norm_id_cursor nohold */ " + sql::SelectSql("normativi_arhivski_broj", kRecipeVersionFields,
                                                        "WHERE mjesto_troska = @p1 ORDER BY id DESC");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetNormId",
        .cursor = "norm_id_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading norm_id_cursor :\n %s",
    };
    return dbaccess::ReadList<RecipeVersionRec>(spec, kRecipeVersionFields, list, {Key(costCentre)}, errmsg,
                                                [](RecipeVersionRec& r) {
                                                    TrimRecipeVersionRec(&r);
                                                    return dbaccess::RowAction::Append;
                                                });
}

// Meant for a cost centre without versions: the number is fixed at 1 and no highest number is
// looked up, so where version 1 exists the unique number makes the insert fail.
int QDbInsertFirst(DbConnection* conn, ListAnchor* list, const char* costCentre, char* errmsg) {
    // Zero-initialised, so the members not set below, such as status, text_1 and number_1, are
    // stored empty or 0.
    RecipeVersionRec rec{};
    dbaccess::CopyKey(rec.mjesto_troska, costCentre);
    rec.arhivski_broj = 1;
    StrCopyBounded(rec.opis, "Automatski kreiran");
    ServerDateToday(conn, rec.datum_vrijeme);
    StrCopyBounded(rec.operater_id, g_currentOperator.id_radnika);
    StrCopyBounded(rec.operater_ime, g_currentOperator.ime);
    rec.aktivan = 1;
    rec.promjenjiv = 1;

    dbaccess::Writer w({.name = "QDbInsertFirst",
                        .endFailTrace = "QDbInsertFirst()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // The new row's own id, inside the transaction (the highest id of the table after the commit
    // may be another client's).
    w.Run(VersionInsert().c_str(), sql::BindAll(kRecipeVersionFields, &rec, "id"),
          "Error  SQL SAVE QDbInsertFirst \n %s", {sql::Out(rec.id)});
    const int result = w.Finish();
    // Appended only after the transaction has succeeded, so the list does not show a version that
    // was not stored; by then rec.id holds the new row's id.
    if (result == 1) {
        ListAppendCopy(list, &rec, sizeof rec);
    }
    return result;
}

// Works on the caller's record: number_1, and for a new version arhivski_broj, are overwritten
// before the transaction and keep their new values when the save fails.
int QDbSaveNormtId(DbConnection* conn, RecipeVersionRec* rec, int32_t isNew, char* errmsg) {
    errmsg[0] = '\0';
    // The line count; a count that cannot be read counts 0 and the save goes on.
    const int32_t lines = dbaccess::ReadCount(
        "SELECT COUNT(*) FROM normativi WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2",
        {sql::In(rec->arhivski_broj), Key(rec->mjesto_troska)});
    // A failed count is negative and becomes 0. For a new version the lines counted are those of
    // the number the record came with, since the next number is assigned only below.
    rec->number_1 = lines > 0 ? lines : 0;

    if (isNew != 0) {
        // Read as text so that an empty result needs no case of its own: strtol turns "" into 0
        // and the version becomes 1, while "7" gives 8.
        char highest[32] = "";
        const int32_t code =
            SqlExec("SELECT MAX(arhivski_broj) FROM normativi_arhivski_broj WHERE mjesto_troska = @p1",
                    dbaccess::HostList{Key(rec->mjesto_troska)}, dbaccess::HostList{sql::Out(highest)});
        // Without the highest number no new one can be given, so the save ends before the writer
        // exists and nothing is written.
        if (code < 0) {
            dbaccess::SetError(errmsg, "Error  SQL SELECT QDbSaveNormtId \n %s");
            return 0;
        }
        rec->arhivski_broj = static_cast<int32_t>(std::strtol(highest, nullptr, 10)) + 1;
    }

    dbaccess::Writer w({.name = "QDbSaveNormtId",
                        .endFailTrace = "QDbSaveNormtId()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    auto column = [rec](std::string_view name) {
        return dbaccess::BindColumn(kRecipeVersionFields, rec, name);
    };
    if (isNew != 0) {
        // Its own id from the INSERT; the unique number per cost centre stops a second client that
        // numbered the same version meanwhile.
        int32_t id = 0;
        // The id goes into a local first, so a failed INSERT leaves rec->id as the caller had it.
        w.Run(VersionInsert().c_str(), sql::BindAll(kRecipeVersionFields, rec, "id"),
              "Error  SQL INSERT QDbSaveNormtId \n %s", {sql::Out(id)});
        if (w.ok()) {
            rec->id = id;
        }
    } else {
        // The row is found by cost centre and number, not by rec->id, so these two cannot be
        // changed by an update. A version that does not exist fails.
        w.Run(
            "UPDATE normativi_arhivski_broj SET opis = @p1, number_1 = @p2, text_1 = @p3, datum_vrijeme = "
            "@p4, "
            "operater_id = @p5, operater_ime = @p6, status = @p7, aktivan = @p8, promjenjiv = @p9 "
            "WHERE mjesto_troska = @p10 AND arhivski_broj = @p11",
            {column("opis"), column("number_1"), column("text_1"), column("datum_vrijeme"),
             column("operater_id"), column("operater_ime"), column("status"), column("aktivan"),
             column("promjenjiv"), Key(rec->mjesto_troska), sql::In(rec->arhivski_broj)},
            "Error  SQL UPDATE QDbSaveNormtId \n %s");
    }
    // Runs in the same transaction as the save, so the switch happens together with it or not at
    // all. With versions 1 and 2 of one status, saving 2 as active sets 1 to inactive. Rows are
    // optional because a sole version has no others. Saving with aktivan 0 touches no other
    // version.
    if (rec->aktivan != 0) {
        // One active version per cost centre and status.
        w.Run(
            "UPDATE normativi_arhivski_broj SET aktivan = 0 "
            "WHERE mjesto_troska = @p1 AND status = @p2 AND arhivski_broj <> @p3",
            {Key(rec->mjesto_troska), Key(rec->status), sql::In(rec->arhivski_broj)},
            isNew != 0 ? "Error  SQL INSERT->UPDATE  QDbSaveNormtId \n %s"
                       : "Error  SQL UPDATE->UPDATE  QDbSaveNormtId \n %s",
            {}, dbaccess::Rows::Optional);
    }
    return w.Finish();
}

// Returns 1 when the version is not in use. 0 means either that it is in use or that the count
// failed; errmsg tells which.
int QDbCheckNormUporaba(DbConnection*, int32_t number, const char* costCentre, char* errmsg) {
    errmsg[0] = '\0';
    // Items of day closings and issues; receiving documents do not count.
    const int32_t count = dbaccess::ReadCount(
        "SELECT COUNT(*) FROM komponente_stavke WHERE aktivna = @p1 AND sifra_mjesta_troska = @p2 "
        "AND STRLEFT(broj_ulaza, 3) COLLATE brovan_ci IN ('ZAK', 'IRP', 'IRI', 'GPI')",
        {sql::In(number), Key(costCentre)});
    if (count < 0) {
        std::snprintf(errmsg, kErrMsgSize, "Error  SQL COUNT(*) QDbCheckNormUporaba \n %s", SqlErrorText);
        // snprintf may cut the text in the middle of a multi-byte character at kErrMsgSize; this
        // repairs the end.
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    if (count > 0) {
        std::snprintf(errmsg, kErrMsgSize, "Error - postoji uporaba od stavki=%d za normativ ID=%d, MT=%s",
                      count, number, costCentre != nullptr ? costCentre : "");
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    return 1;
}

// Does not test whether the version is in use; QDbCheckNormUporaba answers that and has to be
// called beforehand.
int QDbDeleteNorm(DbConnection* conn, int32_t number, const char* costCentre, int32_t withVersion,
                  char* errmsg) {
    dbaccess::Writer w({.name = "QDbDeleteNorm", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // Here the version row must exist, otherwise the call fails. The lines below are optional,
    // because a version may have none. With withVersion 0 the version stays and only loses its
    // lines.
    if (withVersion != 0) {
        w.Run("DELETE FROM normativi_arhivski_broj WHERE mjesto_troska = @p1 AND arhivski_broj = @p2",
              {Key(costCentre), sql::In(number)},
              "Error  DELETE normativi_arhivski_broj QDbDeleteNorm \n %s");
    }
    w.Run("DELETE FROM normativi WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2",
          {sql::In(number), Key(costCentre)}, "Error SQL DELETE QDbDeleteNorm :\n %s", {},
          dbaccess::Rows::Optional);
    return w.Finish();
}

int QDbGetIfMtActiv(DbConnection*, const char* costCentre, const char* status, int32_t* outNumber,
                    char* errmsg) {
    errmsg[0] = '\0';
    int32_t number = 0;
    const int32_t code = SqlExec(
        "SELECT COALESCE(arhivski_broj, 0) FROM normativi_arhivski_broj "
        "WHERE mjesto_troska = @p1 AND status = @p2 AND aktivan = 1 ORDER BY id",
        dbaccess::HostList{Key(costCentre), Key(status)}, dbaccess::HostList{sql::Out(number)});
    // A cost centre without an active version of this status counts as a failure: outNumber
    // becomes -1. A stored NULL number is turned into 0 by COALESCE and returns 1, so the two
    // cases stay distinct.
    if (code < 0 || code == sql::kSqlNoRow) {
        *outNumber = -1;
        std::snprintf(errmsg, kErrMsgSize, "Error  QDbGetIfMtActiv (QDbNormId ?), MT=%s  \n %s",
                      costCentre != nullptr ? costCentre : "", SqlErrorText);
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    *outNumber = number;
    return 1;
}

// Despite its form as a question this deletes: the component items of the document at the register
// are removed. 1 means that none are left, whether or not there were any.
int QDbIfNalHaveBef(DbConnection* conn, const char* documentNumber, const char* registerCode, char* errmsg) {
    errmsg[0] = '\0';
    const int32_t count = dbaccess::ReadCount(
        "SELECT COUNT(*) FROM komponente_stavke WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2",
        {Key(registerCode), Key(documentNumber)});
    if (count < 0) {
        std::snprintf(errmsg, kErrMsgSize, "Error  SQL COUNT(*) QDbIfNalHaveBef \n %s", SqlErrorText);
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    // The early return is needed because the DELETE below fails when it finds no rows.
    if (count == 0) {
        return 1;
    }
    dbaccess::Writer w({.name = "QDbIfNalHaveBef", .enterTrace = "", .exitTrace = ""}, conn, errmsg);
    w.Run("DELETE FROM komponente_stavke WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2",
          {Key(registerCode), Key(documentNumber)}, "Error SQL DELETE QDbIfNalHaveBef :\n %s");
    return w.Finish();
}
