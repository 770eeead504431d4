/*
 * Reads, checks, writes and deletes the keys held in matrice_elem, and looks up article codes and
 * names in cjenici. The two readers that fill the shown keys, QDbGetZukKorjenske for the root bar
 * and QDbGetZukElement for a matrix, share the global MatrixLayout with QDbGetZukMatrice, which
 * picks a current matrix. The root bar has to be read first, because it sets rootShown and the
 * matrix reader takes its row limit from that. For saving a key, QDbWhatMatric tells whether its
 * cell is free or taken, which decides between QDbSaveElemMatrice and QDbUpdatElMatrice.
 */
#include "db/key_matrices.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/matrix_layout.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/master_data.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// Both limits are exclusive: root keys are kept up to row 2 and column 10.
constexpr int kRootRowLimit = 3;
constexpr int kColumnLimit = 11;

// What the readers fetch: the fields from id to status; the validity dates are only written.
sql::Fields ReadFields() {
    // The cut drops the last two entries of kMatrixElemFields, so the two validity dates must stay
    // at its end; a column added after them would shift what is read.
    static const std::vector<sql::Field> fields(std::begin(kMatrixElemFields),
                                                std::end(kMatrixElemFields) - 2);
    return fields;
}

std::string KeySelect(const char* tail) {
    return sql::SelectSql("matrice_elem", ReadFields(), tail);
}

// The keys of one cell; its five parameters, from @p<first>: register, price list, matrix, row,
// column.
std::string CellCondition(int first = 1) {
    // The order of the columns is a contract: each caller binds its values in it. With first = 22
    // the text runs from sifra_blagajne = @p22 to kolona = @p26.
    std::string text;
    for (const char* column : {"sifra_blagajne", "sifra_cjenika", "id_matrice", "redak", "kolona"}) {
        text += (text.empty() ? "" : " AND ") + std::string(column) + " = @p" + std::to_string(first++);
    }
    return text;
}

// Goes over the read fields only, so the validity dates are not touched.
void TrimKey(MatrixElemRec& rec) {
    db::TrimTextFields(ReadFields(), &rec, db::TrimBlanksAndTabs);
}

// A single-row read under the frame's rule: failure (also no row) writes the text, and the outputs
// are left to the caller.
int ReadArticle(const char* name, const char* sql, dbaccess::HostList keys, dbaccess::HostList targets,
                char* errmsg) {
    const dbaccess::RowSpec spec{.name = name, .sql = sql, .errorText = "Error reading roba :\n %s"};
    return dbaccess::ReadRow(spec, targets, keys, errmsg, dbaccess::NoRow::Fails);
}

// A delete of keys outside any transaction of its own, with entry and exit lines.
int DeleteKeys(const char* name, const char* sql, dbaccess::HostList keys, const char* errorText,
               char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("%s()", name);
    const int result = db::RunAlone(sql, keys, errorText, errmsg);
    TraceWrite("%s(), ok = %d", name, result);
    return result;
}

}  // namespace

// Returns 1 when the code is still free in the price list, and 0 both when it is taken and when
// the count fails; only errmsg tells the two apart.
int QDbSifraExist(DbConnection*, const char* articleCode, const char* registerCode, const char* priceList,
                  char* errmsg) {
    errmsg[0] = '\0';
    const int32_t count = dbaccess::ReadCount(
        "SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 AND sifra_robe = "
        "@p3",
        {Key(registerCode), Key(priceList), Key(articleCode)});
    if (count < 0) {
        dbaccess::SetError(errmsg, "Error select QDbSifraExist :\n %s");
        return 0;
    }
    if (count > 0) {
        dbaccess::SetError(errmsg, "Error šifra robe postoji: %s", articleCode != nullptr ? articleCode : "");
        return 0;
    }
    return 1;
}

// Takes keys of every matrix, root or not, without limits on row or column, and does not clear the
// list itself.
int QDbGetMatricElem(DbConnection*, ListAnchor* list, const char* registerCode, const char* priceList,
                     char* errmsg) {
    static const std::string sql =
        KeySelect("WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetMatricElem",
                                         .cursor = "elementi_matr_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading elementi_matr_cursor :\n %s"};
    return dbaccess::ReadList<MatrixElemRec>(spec, ReadFields(), list, {Key(registerCode), Key(priceList)},
                                             errmsg, [](MatrixElemRec& rec) {
                                                 TrimKey(rec);
                                                 return dbaccess::RowAction::Append;
                                             });
}

int QDbGetZukKorjenske(DbConnection*, ListAnchor* list, const char* registerCode, const char* priceList,
                       char* errmsg) {
    static const std::string sql = KeySelect(
        "WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 AND korjenska_matrica = 'DA' ORDER BY redak, "
        "kolona");
    static const dbaccess::ReadSpec spec{.name = "QDbGetZukKorjenske",
                                         .cursor = "zuk_korjen_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading zuk_korjen_cursor :\n %s"};
    bool kept = false;
    return dbaccess::ReadList<MatrixElemRec>(
        spec, ReadFields(), list, {Key(registerCode), Key(priceList)}, errmsg, [&](MatrixElemRec& rec) {
            // Tested before the list is cleared, so a bar whose keys all lie outside the limits
            // leaves the old list and rootShown as they were.
            if (rec.redak >= kRootRowLimit || rec.kolona >= kColumnLimit) {
                return dbaccess::RowAction::Skip;
            }
            if (!kept) {
                // The list shown so far stays until a key of the root bar is there to replace it.
                ListClear(list);
                MatrixLayout.rootShown = 1;
                kept = true;
            }
            TrimKey(rec);
            // The first key of type 2, in row and column order, names the matrix to open. A matrix
            // already chosen is kept, because only a blank id is replaced. If that key's child id
            // is blank, the next key of type 2 gets its turn. TrimKey has run before, so the
            // copied id carries no trailing blanks.
            if (StrIsBlank(MatrixLayout.currentMatrixId) != 0 && rec.tip_elementa == 2) {
                StrCopyBounded(MatrixLayout.currentMatrixId, rec.id_matrice_child);
                StrCopyBounded(MatrixLayout.firstChildId, rec.id_matrice_child);
            }
            MatrixLayout.rootRows = std::max(MatrixLayout.rootRows, rec.redak);
            MatrixLayout.rootColumns = std::max(MatrixLayout.rootColumns, rec.kolona);
            return dbaccess::RowAction::Append;
        });
}

// Picks the non-root matrix with the lowest id: the rows come ordered and the callback stops at
// the first, so no list is needed. Without a match the callback never runs and currentMatrixId
// keeps its value.
int QDbGetZukMatrice(DbConnection*, const char* registerCode, const char* priceList, char* errmsg) {
    struct MatrixRow {
        char id_matrice[40];
    };
    static constexpr sql::Field kFields[] = {sql::Col<&MatrixRow::id_matrice>("id_matrice")};
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetZukMatrice",
        .cursor = "zuk_matrice_cursor",
        .sql =
            "SELECT id_matrice FROM matrice WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2"
            " AND korjenska_matrica <> 'DA' ORDER BY id_matrice",
        .errorText = "Error reading zuk_matrice_cursor :\n %s"};
    return dbaccess::ReadList<MatrixRow>(spec, kFields, nullptr, {Key(registerCode), Key(priceList)}, errmsg,
                                         [](MatrixRow& row) {
                                             StrTrim(row.id_matrice, 1);
                                             StrCopyBounded(MatrixLayout.currentMatrixId, row.id_matrice);
                                             return dbaccess::RowAction::Stop;
                                         });
}

int QDbGetZukElement(DbConnection* conn, ListAnchor* list, const char* matrixId, const char* registerCode,
                     const char* priceList, char* errmsg) {
    // Today's date from the server: the date read last may be from before midnight.
    ServerDateTime now{};
    char today[sizeof now.dateText];
    // When the server can't be asked, the date it gave last is used instead.
    StrCopyBounded(today, SqlGetDateTime(conn, &now) == 1 ? now.dateText : g_serverDateTime.dateText);
    // A last day before this one is no last day at all.
    static const char kNoLastDay[] = "01.02.1901";
    // Exclusive as well: rows 0 to 11 fit with the root bar shown, 0 to 13 without it.
    const int rowLimit = MatrixLayout.rootShown == 1 ? 12 : 14;

    // Both ends count: a key whose last day is today is still read, one that ended yesterday is
    // not. A last day of 01.01.1900 lies before @p6 and so sets no end. The IS NULL tests are
    // needed because a comparison with NULL is not true and would drop keys without dates.
    static const std::string sql = KeySelect(
        "WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 AND id_matrice = @p3 AND korjenska_matrica <> "
        "'DA'"
        " AND (od_datuma IS NULL OR od_datuma <= @p4)"
        " AND (do_datuma IS NULL OR do_datuma >= @p5 OR do_datuma < @p6) ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetZukElement",
                                         .cursor = "zuk_elementi_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading zuk_elementi_cursor :\n %s"};
    bool kept = false;
    const int result = dbaccess::ReadList<MatrixElemRec>(
        spec, ReadFields(), list,
        {Key(registerCode), Key(priceList), Key(matrixId), sql::InDate(today), sql::InDate(today),
         sql::InDate(kNoLastDay)},
        errmsg, [&](MatrixElemRec& rec) {
            if (rec.redak >= rowLimit || rec.kolona >= kColumnLimit) {
                return dbaccess::RowAction::Skip;
            }
            // Size and list are reset only when the first usable key arrives, so a matrix without
            // one leaves the former keys and their size in place.
            if (!kept) {
                MatrixLayout.rows = 0;
                MatrixLayout.columns = 0;
                ListClear(list);
                kept = true;
            }
            // These hold the highest index seen, not a count: keys in rows 0, 3 and 1 leave 3.
            MatrixLayout.rows = std::max(MatrixLayout.rows, rec.redak);
            MatrixLayout.columns = std::max(MatrixLayout.columns, rec.kolona);
            TrimKey(rec);
            return dbaccess::RowAction::Append;
        });
    // Reached when there are no rows, when all lie outside the limits, or when the read fails
    // before the first usable key.
    if (!kept) {
        std::snprintf(errmsg, kErrMsgSize, "%s", "Error - Element data is Empty ");
        return 0;
    }
    return result;
}

// Removes the article's keys from every matrix of the register's price list, the root one
// included; the article's row in cjenici stays.
int QDbDelSifFromMatr(DbConnection*, const char* articleCode, const char* registerCode, const char* priceList,
                      char* errmsg) {
    return DeleteKeys(
        "QDbDelSifFromMatr",
        "DELETE FROM matrice_elem WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 AND ident_sifra = @p3",
        {Key(registerCode), Key(priceList), Key(articleCode)}, "Error delete QDbDelSifFromMatr :\n %s",
        errmsg);
}

int QDbDelKocFromMatr(DbConnection*, const char* matrixId, int32_t row, int32_t column,
                      const char* registerCode, const char* priceList, char* errmsg) {
    static const std::string sql = "DELETE FROM matrice_elem WHERE " + CellCondition();
    // The values follow CellCondition, not the argument list: the matrix id is the first argument
    // but the third value.
    return DeleteKeys("QDbDelKocFromMatr", sql.c_str(),
                      {Key(registerCode), Key(priceList), Key(matrixId), sql::In(row), sql::In(column)},
                      "Error delete QDbDelKocFromMatr :\n %s", errmsg);
}

// Not a pure check, since it can delete. No key gives kCellFree and one gives kCellTaken; with
// three, all are removed and the cell is reported free, so the caller must then insert.
int QDbWhatMatric(DbConnection*, const char* matrixId, int32_t row, int32_t column, const char* registerCode,
                  const char* priceList, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbWhatMatric()");
    const sql::HostVar cell[] = {Key(registerCode), Key(priceList), Key(matrixId), sql::In(row),
                                 sql::In(column)};
    static const std::string count = "SELECT COUNT(*) FROM matrice_elem WHERE " + CellCondition();
    static const std::string remove = "DELETE FROM matrice_elem WHERE " + CellCondition();
    // Count and removal bind the same five values, so they address the same cell.
    const int32_t keys = dbaccess::ReadCount(count.c_str(), sql::Params(cell));
    int result = kCellFree;
    if (keys < 0) {
        dbaccess::SetError(errmsg, "Error select QDbWhatMatric :\n %s");
        result = kCellError;
    } else if (keys == 1) {
        result = kCellTaken;
    } else if (keys > 1) {
        // Several keys in one cell: all go. A removal that fails leaves them, so the caller must
        // not update the cell as if it held one key.
        if (db::RunAlone(remove.c_str(), sql::Params(cell), "Error delete QDbWhatMatric :\n %s", errmsg) ==
            0) {
            result = kCellError;
        }
    }
    TraceWrite("QDbWhatMatric(), ok = %d", result);
    return result;
}

// The cell is found by the record's own values, so this can't move a key: a record with a changed
// row or column addresses another cell.
int QDbUpdatElMatrice(DbConnection* conn, MatrixElemRec* rec, char* errmsg) {
    // Every column but the row's id and its cell.
    static const std::vector<sql::Field> fields = db::PickFields(
        kMatrixElemFields, {"sifra_blagajne", "tip_elementa",     "bp_red",         "bp_green",
                            "bp_blue",        "bf_red",           "bf_green",       "bf_blue",
                            "font",           "stil_fonta",       "velicina_fonta", "korjenska_matrica",
                            "ident_sifra",    "id_matrice_child", "sifra_cjenika",  "opis",
                            "id_matrice_nap", "mj_ispisa",        "status",         "od_datuma",
                            "do_datuma"});
    // The 21 set columns take @p1 to @p21, so the cell's condition starts at @p22. The offset
    // follows the field list's size and needs no change when a column is added.
    static const std::string update = "UPDATE matrice_elem SET " + db::SetClause(fields) + " WHERE " +
                                      CellCondition(static_cast<int>(fields.size()) + 1);
    std::vector<sql::HostVar> values = sql::BindAll(fields, rec);
    // Must name the columns in CellCondition's order, since the values are matched by position.
    for (const char* key : {"sifra_blagajne", "sifra_cjenika", "id_matrice", "redak", "kolona"}) {
        values.push_back(dbaccess::BindColumn(kMatrixElemFields, rec, key));
    }
    dbaccess::Writer w({.name = "QDbUpdatElMatrice",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbUpdatElMatrice()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(update.c_str(), values, "Error  SQL UPDATE QDbUpdatElMatrice \n %s");
    return w.Finish();
}

// Does not look whether the cell is taken; QDbWhatMatric has to be asked first if a cell is to
// hold one key. It uses the full field table, so the validity dates are written too.
int QDbSaveElemMatrice(DbConnection* conn, MatrixElemRec* rec, char* errmsg) {
    static const std::string insert = sql::InsertSql("matrice_elem", kMatrixElemFields);
    dbaccess::Writer w({.name = "QDbSaveElemMatrice",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveElemMatrice()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(insert.c_str(), sql::BindAll(kMatrixElemFields, rec, "id"),
          "Error  SQL INSERT QDbSaveElemMatrice \n %s");
    return w.Finish();
}

// The name is read into a local buffer and copied only on success, so a failed read or an unknown
// code leaves the caller's text unchanged.
int QDbGeRobaIzCjenSif(DbConnection*, const char* articleCode, char (&name)[kArticleNameSize], char* errmsg) {
    char text[kArticleNameSize] = "";
    // Any price list of any register may answer; the oldest row does, the same on every engine.
    if (ReadArticle("QDbGeRobaIzCjenSif", "SELECT roba FROM cjenici WHERE sifra_robe = @p1 ORDER BY id",
                    {Key(articleCode)}, {sql::Out(text)}, errmsg) == 0) {
        return 0;
    }
    StrCopyRTrim(name, text);
    return 1;
}

int QDbGeRobaIzCjenId(DbConnection*, int32_t id, char (&code)[kArticleCodeSize],
                      char (&name)[kArticleNameSize], char* errmsg) {
    char codeText[kArticleCodeSize] = "";
    char text[kArticleNameSize] = "";
    // The targets must stand in the order of the selected columns, code before name; both outputs
    // are set together or not at all.
    if (ReadArticle("QDbGeRobaIzCjenId", "SELECT sifra_robe, roba FROM cjenici WHERE id = @p1", {sql::In(id)},
                    {sql::Out(codeText), sql::Out(text)}, errmsg) == 0) {
        return 0;
    }
    StrCopyRTrim(code, codeText);
    StrCopyRTrim(name, text);
    return 1;
}
