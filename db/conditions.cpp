/*
 * Reads, inserts, updates and deletes the conditions of a register in two tables, zag_uvjeti and
 * st_uvjeti. Readers append trimmed records to the caller's list; writes run through a Writer,
 * whose Finish gives the result. For st_uvjeti some columns hold NULL where the record holds an
 * empty text or zero, so the SELECT converts with COALESCE and the writes convert back with
 * NULLIF. The add-or-update functions first look for the key with ChooseInsert, leave if that
 * fails, and then insert or update, giving 2 instead of 1 after an update.
 */
#include "db/conditions.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// The columns of st_uvjeti that hold NULL for an empty text or a zero number (the two times are
// NULL when empty by their kind).
bool NullableText(std::string_view name) {
    // Both the SELECT and the INSERT ask this function, so a name entered here changes reading and
    // writing together. The UPDATE in QDbAddUpdateStUvj spells out its own NULLIF calls and must
    // be kept in step by hand.
    for (std::string_view n : {"ident_sifra", "sif_gr", "sif_nacina_grup", "vrijednost", "sif_pod", "dan_u_tjednu",
                               "klient_tip_p", "sif_vrste_popusta"}) {
        if (n == name) {
            return true;
        }
    }
    return false;
}
// Zero and NULL are the same to the callers: a 0 is stored as NULL and comes back as 0.
bool NullableNumber(std::string_view name) {
    return name == "sif_gr_pon" || name == "sif_nom";
}

// SELECT of every st_uvjeti column, the nullable ones as empty texts and zeros.
std::string LineConditionSelect(const char* tail) {
    std::string out = "SELECT ";
    bool first = true;
    // The columns follow the order of kLineConditionFields, the same table that ReadLineConditions
    // passes for filling the record. sif_gr, for example, becomes COALESCE(sif_gr, ''), while
    // sif_vrste stays a plain name.
    for (const sql::Field& f : kLineConditionFields) {
        out += first ? "" : ", ";
        first = false;
        if (NullableText(f.name)) {
            out += "COALESCE(" + std::string(f.name) + ", '')";
        } else if (NullableNumber(f.name)) {
            out += "COALESCE(" + std::string(f.name) + ", 0)";
        } else {
            out += f.name;
        }
    }
    return out + " FROM st_uvjeti " + tail;
}

// INSERT of every st_uvjeti column but id, the nullable ones through NULLIF.
const std::string& LineConditionInsert() {
    // The text is built on the first call and kept for the life of the program, so the returned
    // reference and its c_str stay valid.
    static const std::string text = [] {
        std::string values;
        int n = 0;
        for (const sql::Field& f : kLineConditionFields) {
            // id is passed over before the counter moves, so the parameters run without a gap and
            // match the values from BindAll, which leaves out id too. Counting it would shift each
            // later value by one column.
            if (std::string_view(f.name) == "id") {
                continue;
            }
            const std::string p = "@p" + std::to_string(++n);
            values += (n == 1 ? "" : ", ");
            if (NullableText(f.name)) {
                values += "NULLIF(" + p + ", '')";
            } else if (NullableNumber(f.name)) {
                values += "NULLIF(" + p + ", 0)";
            } else {
                values += p;
            }
        }
        // ColumnList leaves out the same id, which keeps the column names level with the values
        // built above.
        return "INSERT INTO st_uvjeti (" + sql::ColumnList(kLineConditionFields, "id") + ") VALUES (" + values + ")";
    }();
    return text;
}

int ReadHeaderConditions(const dbaccess::ReadSpec& spec, ListAnchor* list, const char* registerCode, char* errmsg) {
    return dbaccess::ReadList<HeaderConditionRec>(spec, kHeaderConditionFields, list, {Key(registerCode)}, errmsg,
                                                  [](HeaderConditionRec& r) {
                                                      db::TrimTextFields(kHeaderConditionFields, &r,
                                                                         db::TrimBlanksAndTabs);
                                                      return dbaccess::RowAction::Append;
                                                  });
}

void TrimBothSides(char* text) {
    StrTrim(text, 0);
}

// All text fields lose their trailing blanks and tabs. With trimCodes the six codes named below
// also go through TrimBothSides; sif_vrste and sif_partnera are not among them.
int ReadLineConditions(const dbaccess::ReadSpec& spec, ListAnchor* list, const char* registerCode, bool trimCodes,
                       char* errmsg) {
    return dbaccess::ReadList<LineConditionRec>(
        spec, kLineConditionFields, list, {Key(registerCode)}, errmsg, [trimCodes](LineConditionRec& r) {
            db::TrimTextFields(kLineConditionFields, &r, db::TrimBlanksAndTabs);
            if (trimCodes) {
                for (char* code : {r.ident_sifra, r.sif_kalk_elem, r.sif_gr, r.sif_nacina_grup, r.sif_pod,
                                   r.dan_u_tjednu}) {
                    TrimBothSides(code);
                }
            }
            return dbaccess::RowAction::Append;
        });
}

// The id is the only host value, so the statement passed in must use just @p1.
int DeleteById(const char* name, const char* sql, const char* errorText, DbConnection* conn, int32_t id,
               char* errmsg) {
    dbaccess::Writer w({.name = name, .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn, errmsg);
    w.Run(sql, {sql::In(id)}, errorText);
    return w.Finish();
}

// The existence test of an add-or-update: true for the insert (no row). A failed test ends the
// operation with its text before anything is written; a code of exactly -1 counts as a row.
bool ChooseInsert(const char* sql, dbaccess::HostList keys, const char* name, bool* failed, char* errmsg) {
    int32_t id = 0;
    // The selected id is not used; only the code matters. kSqlNoRow leads to the insert, 0 to the
    // update, and a code below -1 sets the failed flag.
    const int32_t code = SqlExec(sql, keys, dbaccess::HostList{sql::Out(id)});
    *failed = code < -1;
    if (*failed) {
        std::snprintf(errmsg, kErrMsgSize, "Error Select at %s", name);
    }
    // After a failed test this is false as well, which would look like an existing row, so callers
    // must check the failed flag before they use the result.
    return code == sql::kSqlNoRow;
}

}  // namespace

// The statement has no ORDER BY, so callers cannot count on an order of the rows; QDbGetZagUv
// reads the same conditions sorted.
int QDbGetZagUvjeti(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql = "/* zag_uvj_cursor nohold */ " +
                                   sql::SelectSql("zag_uvjeti", kHeaderConditionFields, "WHERE sifra_blagajne = @p1");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetZagUvjeti",
        .cursor = "zag_uvj_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zag_uvj_cursor :\n %s",
    };
    return ReadHeaderConditions(spec, list, registerCode, errmsg);
}

int QDbGetZagUv(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* zaguv_cursor nohold */ " +
        sql::SelectSql("zag_uvjeti", kHeaderConditionFields,
                       "WHERE sifra_blagajne = @p1 ORDER BY sif_vrste, sif_partnera, sif_kalk_elem, "
                       "vrijednost_kalk_elem");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetZagUv",
        .cursor = "zaguv_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zaguv_cursor :\n %s",
    };
    return ReadHeaderConditions(spec, list, registerCode, errmsg);
}

// Inserts without looking for a row with the same key; QDbAddUpdateZagUvj is the one that looks
// first. The id of the record is not written.
int QDbSaveZagUvjeti(DbConnection* conn, const HeaderConditionRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("zag_uvjeti", kHeaderConditionFields);
    dbaccess::Writer w({.name = "QDbSaveZagUvjeti",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveZagUvjeti()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(insertSql.c_str(), sql::BindAll(kHeaderConditionFields, rec, "id"), "Error  SQL INSERT zag_uvjeti \n %s");
    return w.Finish();
}

// A condition is identified by register, sif_vrste and sif_partnera. Gives 0 when the lookup
// fails, 2 after a successful update, and otherwise the result of the Writer, 1 for a successful
// insert.
int QDbAddUpdateZagUvj(DbConnection* conn, const HeaderConditionRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("zag_uvjeti", kHeaderConditionFields);
    bool failed = false;
    const bool insert = ChooseInsert(
        "SELECT id FROM zag_uvjeti WHERE sifra_blagajne = @p1 AND sif_vrste = @p2 AND sif_partnera = @p3",
        {Key(rec->sifra_blagajne), Key(rec->sif_vrste), Key(rec->sif_partnera)}, "QDbAddUpdateZagUvj", &failed,
        errmsg);
    // Leaves before the Writer is set up, so the error text from ChooseInsert is what the caller
    // sees.
    if (failed) {
        return 0;
    }
    dbaccess::Writer w({.name = "QDbAddUpdateZagUvj",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbAddUpdateZagUvj()  Error insert UPDATE transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    if (insert) {
        w.Run(insertSql.c_str(), sql::BindAll(kHeaderConditionFields, rec, "id"),
              "Error  SQL INSERT zag_uvjeti \n %s");
    } else {
        // Only the calculation element, its value and the two dates change. The condition repeats
        // the three keys of the lookup, so the update reaches the row that the lookup found.
        w.Run("UPDATE zag_uvjeti SET sif_kalk_elem = @p1, vrijednost_kalk_elem = @p2, datum_aktiviranja = @p3, "
              "datum_deaktiviranja = @p4 WHERE sifra_blagajne = @p5 AND sif_vrste = @p6 AND sif_partnera = @p7",
              {sql::In(rec->sif_kalk_elem), sql::In(rec->vrijednost_kalk_elem), sql::InDate(rec->datum_aktiviranja),
               sql::InDate(rec->datum_deaktiviranja), Key(rec->sifra_blagajne), Key(rec->sif_vrste),
               Key(rec->sif_partnera)},
              "Error  SQL INSERT zag_uvjeti \n %s");
    }
    const int result = w.Finish();
    // Only a result of 1 is turned into 2; a failed update keeps the result of Finish, so the
    // caller can still tell it from a success.
    return result == 1 && !insert ? 2 : result;
}

int QDbDeleteZu(DbConnection* conn, int32_t id, char* errmsg) {
    return DeleteById("QDbDeleteZu", "DELETE FROM zag_uvjeti WHERE id = @p1", "Error  SQL DELETE zag_uvjeti :\n %s",
                      conn, id, errmsg);
}

// Unsorted, and the codes lose only trailing blanks and tabs; QDbGetUvjetiSt gives the same rows
// sorted and with six codes trimmed on both sides.
int QDbGetStUvjeti(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql = "/* st_uv_cursor nohold */ " + LineConditionSelect("WHERE sifra_blagajne = @p1");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetStUvjeti",
        .cursor = "st_uv_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading st_uvjeti_cursor :\n %s",
    };
    return ReadLineConditions(spec, list, registerCode, false, errmsg);
}

int QDbGetUvjetiSt(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* uv_st_cursor nohold */ " +
        LineConditionSelect("WHERE sifra_blagajne = @p1 ORDER BY sif_vrste, sif_partnera, sif_kalk_elem, "
                            "vrijednost_kalk_elem");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetUvjetiSt",
        .cursor = "uv_st_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading uv_st_cursor :\n %s",
    };
    return ReadLineConditions(spec, list, registerCode, true, errmsg);
}

// A plain insert without a lookup. An empty ident_sifra or a zero sif_nom in the record is stored
// as NULL by the shared INSERT text.
int QDbSaveStUvjeti(DbConnection* conn, const LineConditionRec* rec, char* errmsg) {
    dbaccess::Writer w({.name = "QDbSaveStUvjeti",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveStUvjeti()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(LineConditionInsert().c_str(), sql::BindAll(kLineConditionFields, rec, "id"),
          "Error  SQL INSERT st_uvjeti \n %s");
    return w.Finish();
}

// The key has five columns, two of which may be NULL. Since NULL never equals '' in SQL, both are
// compared through COALESCE; without it a condition with no ident_sifra would not be found again,
// and each save would add another row.
int QDbAddUpdateStUvj(DbConnection* conn, const LineConditionRec* rec, char* errmsg) {
    bool failed = false;
    const bool insert = ChooseInsert(
        "SELECT id FROM st_uvjeti WHERE sifra_blagajne = @p1 AND sif_vrste = @p2 AND sif_partnera = @p3 "
        "AND COALESCE(ident_sifra, '') COLLATE brovan_ci = @p4 AND COALESCE(dan_u_tjednu, '') COLLATE brovan_ci = @p5",
        {Key(rec->sifra_blagajne), Key(rec->sif_vrste), Key(rec->sif_partnera), Key(rec->ident_sifra),
         Key(rec->dan_u_tjednu)},
        "QDbAddUpdateStUvj", &failed, errmsg);
    if (failed) {
        return 0;
    }
    dbaccess::Writer w({.name = "QDbAddUpdateStUvj",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbAddUpdateStUvj()  Error insert UPDATE transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    if (insert) {
        w.Run(LineConditionInsert().c_str(), sql::BindAll(kLineConditionFields, rec, "id"),
              "Error  SQL INSERT st_uvjeti \n %s");
    } else {
        // Nine values are set and five keys follow as @p10 to @p14. dan_u_tjednu is bound twice,
        // as the new value @p5 and as the key @p14; because the row already matches it under the
        // collation, a different day leads to an insert and not to a change of this row. Columns
        // not named in the SET part, such as sif_nom or vrijednost, keep their stored values.
        w.Run("UPDATE st_uvjeti SET sif_kalk_elem = @p1, vrijednost_kalk_elem = @p2, sif_gr = NULLIF(@p3, ''), "
              "sif_pod = NULLIF(@p4, ''), dan_u_tjednu = NULLIF(@p5, ''), od_vremena = @p6, do_vremena = @p7, "
              "datum_aktiviranja = @p8, datum_deaktiviranja = @p9 "
              "WHERE sifra_blagajne = @p10 AND sif_vrste = @p11 AND sif_partnera = @p12 "
              "AND COALESCE(ident_sifra, '') COLLATE brovan_ci = @p13 "
              "AND COALESCE(dan_u_tjednu, '') COLLATE brovan_ci = @p14",
              {sql::In(rec->sif_kalk_elem), sql::In(rec->vrijednost_kalk_elem), sql::In(rec->sif_gr),
               sql::In(rec->sif_pod), sql::In(rec->dan_u_tjednu), sql::InTime(rec->od_vremena),
               sql::InTime(rec->do_vremena), sql::InDate(rec->datum_aktiviranja),
               sql::InDate(rec->datum_deaktiviranja), Key(rec->sifra_blagajne), Key(rec->sif_vrste),
               Key(rec->sif_partnera), Key(rec->ident_sifra), Key(rec->dan_u_tjednu)},
              "Error  SQL UPDATE st_uvjeti \n %s");
    }
    const int result = w.Finish();
    // As for the header conditions, 1 means inserted and 2 updated.
    return result == 1 && !insert ? 2 : result;
}

int QDbDeleteSu(DbConnection* conn, int32_t id, char* errmsg) {
    return DeleteById("QDbDeleteSu", "DELETE FROM st_uvjeti WHERE id = @p1", "Error  SQL DELETE st_uvjeti :\n %s",
                      conn, id, errmsg);
}
