/*
 * Reads and writes packages, their components and the price-list rows that belong to them. Each
 * list read trims a row and then appends it to the caller's list; each write opens a
 * dbaccess::Writer, runs its statements and returns what Finish gives. A new package takes its id
 * from QDbNextPakArtId, the caller puts it into the record for QDbSavePakArtikli, and the
 * components must carry the same id in id_paketni_art. Register code and package id belong
 * together as the key, because an id is unique only within its register.
 */
#include "db/packages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// The writers of this area: own name in errmsg, no trace lines; a statement that finds no row
// passes unless a writer says otherwise.
dbaccess::WriteSpec Quiet(const char* name) {
    return {.name = name,
            .nameInErrmsg = true,
            .beginFailTrace = "",
            .endFailTrace = "",
            .enterTrace = "",
            .exitTrace = ""};
}

// Runs one statement in a writer of its own. Since Rows::Optional lets a statement without a
// matching row pass, a result of 1 does not prove that a row was changed.
int RunOne(const char* name, const char* sql, dbaccess::HostList params, const char* errorText,
           DbConnection* conn, char* errmsg) {
    dbaccess::Writer w(Quiet(name), conn, errmsg);
    w.Run(sql, params, errorText, {}, dbaccess::Rows::Optional);
    return w.Finish();
}

}  // namespace

void TrimPackageArticleRec(PackageArticleRec* rec) {
    db::TrimTextFields(kPackageArticleFields, rec, db::TrimLineEndAndBlanks);
}

void TrimPackageComponentRec(PackageComponentRec* rec) {
    db::TrimTextFields(kPackageComponentFields, rec, db::TrimLineEndAndBlanks);
}

// The ids "10", "A1" and "9" come back as 9, 10, A1: the CASE gives 0 to numbers and 1 to the
// rest, then the value decides, and the plain id settles ties between ids of equal value.
int QDbGetPakArtikli(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    // Numeric order ("9" before "10"); ids that are no number after them.
    static const std::string sql =
        "/* paket_art_cursor nohold */ " +
        sql::SelectSql(
            "paketni_art", kPackageArticleFields,
            "WHERE sifra_blagajne = @p1 ORDER BY CASE WHEN DIGITS_VALUE(id) IS NULL THEN 1 ELSE 0 END, "
            "DIGITS_VALUE(id), id");
    // The spec keeps a bare pointer into sql, so that string must be static too and be built
    // before the spec.
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetPakArtikli",
        .cursor = "paket_art_cursor",
        .sql = sql.c_str(),
        .errorText = "Error paket_art_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    return dbaccess::ReadList<PackageArticleRec>(spec, kPackageArticleFields, list, {Key(registerCode)},
                                                 errmsg, [](PackageArticleRec& r) {
                                                     TrimPackageArticleRec(&r);
                                                     return dbaccess::RowAction::Append;
                                                 });
}

// Both keys are needed: the id alone would also bring components of another register's package
// with the same number. Components with the same article code have no fixed order among
// themselves.
int QDbGetPakArtSast(DbConnection*, ListAnchor* list, const char* registerCode, const char* packageId,
                     char* errmsg) {
    static const std::string sql =
        "/* sastav_art_cursor nohold */ " +
        sql::SelectSql("paketni_art_sast", kPackageComponentFields,
                       "WHERE sifra_blagajne = @p1 AND id_paketni_art = @p2 ORDER BY sifra");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetPakArtSast",
        .cursor = "sastav_art_cursor",
        .sql = sql.c_str(),
        .errorText = "Error sastav_art_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    return dbaccess::ReadList<PackageComponentRec>(spec, kPackageComponentFields, list,
                                                   {Key(registerCode), Key(packageId)}, errmsg,
                                                   [](PackageComponentRec& r) {
                                                       TrimPackageComponentRec(&r);
                                                       return dbaccess::RowAction::Append;
                                                   });
}

// Only computes the id and writes nothing; the number is taken once QDbSavePakArtikli has inserted
// the package.
int QDbNextPakArtId(DbConnection*, const char* registerCode, char (&outId)[40], char* errmsg) {
    static const dbaccess::RowSpec spec{
        .name = "QDbNextPakArtId",
        .sql = "SELECT MAX(DIGITS_VALUE(id)) FROM paketni_art WHERE sifra_blagajne = @p1",
        .errorText = "Error :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // Emptied first, so that a failed read leaves no old id in the caller's buffer.
    outId[0] = '\0';
    // The numeric maximum: in text order "9" stands above "10", which would come back every time.
    char highest[32] = "";
    if (dbaccess::ReadRow(spec, {sql::Out(highest)}, {Key(registerCode)}, errmsg,
                          dbaccess::NoRow::Succeeds) == 0) {
        return 0;
    }
    // strtoll reads an empty text as 0, which is how a register without numeric ids starts at "1";
    // a highest id of "10" gives "11".
    std::snprintf(outId, sizeof outId, "%lld", std::strtoll(highest, nullptr, 10) + 1);
    return 1;
}

int QDbSavePakArtikli(DbConnection* conn, const PackageArticleRec* rec, char* errmsg) {
    // Every column, the id included: the package's id is given, not numbered by the server.
    static const std::string sql = sql::InsertSql("paketni_art", kPackageArticleFields, "");
    dbaccess::Writer w({.name = "QDbSavePakArtikli",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSavePakArtikli()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // BindAll binds every field here, id included, to match the column list of the INSERT built
    // above.
    w.Run(sql.c_str(), sql::BindAll(kPackageArticleFields, rec), "Error  SQL INSERT QDbSavePakArtikli \n %s");
    return w.Finish();
}

int QDbSavePakArtSast(DbConnection* conn, const PackageComponentRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("paketni_art_sast", kPackageComponentFields);
    dbaccess::Writer w(Quiet("QDbSavePakArtSast"), conn, errmsg);
    // The id is left out of the bindings because the server numbers the row. Statement and
    // bindings must skip the same column: id stands first in the field table, so a mismatch would
    // shift every value by one column.
    w.Run(sql.c_str(), sql::BindAll(kPackageComponentFields, rec, "id"),
          "Error  SQL INSERT QDbSavePakArtSast \n %s");
    return w.Finish();
}

// Only the four columns in the SET are written; ps, mt, aktivan, the price in double_1 and the
// other columns keep their stored values. The name is bound through the field table, so the length
// declared there applies to it.
int QDbUpdatePackArt(DbConnection* conn, const PackageArticleRec* rec, char* errmsg) {
    // Found by its id, so that a changed article code is written too.
    return RunOne("QDbUpdatePackArt",
                  "UPDATE paketni_art SET sifra = @p1, naziv = @p2, datum_aktivnosti_od = @p3, "
                  "datum_aktivnosti_do = @p4 WHERE sifra_blagajne = @p5 AND id = @p6",
                  {sql::In(rec->sifra), dbaccess::BindColumn(kPackageArticleFields, rec, "naziv"),
                   sql::InDate(rec->datum_aktivnosti_od), sql::InDate(rec->datum_aktivnosti_do),
                   Key(rec->sifra_blagajne), Key(rec->id)},
                  "Error SQL UPDATE QDbUpdatePackArt :\n %s", conn, errmsg);
}

// Register and package id must match as well as the component's id. A record in which either was
// changed finds no row, changes nothing and still gives 1.
int QDbUpdateSastPak(DbConnection* conn, const PackageComponentRec* rec, char* errmsg) {
    // Found by the component's own id, so that a changed article code is written too.
    return RunOne("QDbUpdateSastPak",
                  "UPDATE paketni_art_sast SET sifra = @p1, naziv = @p2, kolicina = @p3, cijena = @p4 "
                  "WHERE id = @p5 AND sifra_blagajne = @p6 AND id_paketni_art = @p7",
                  {sql::In(rec->sifra), dbaccess::BindColumn(kPackageComponentFields, rec, "naziv"),
                   sql::In(rec->kolicina), sql::In(rec->cijena), sql::In(rec->id), Key(rec->sifra_blagajne),
                   Key(rec->id_paketni_art)},
                  "Error SQL UPDATE QDbUpdateSastPak :\n %s", conn, errmsg);
}

// Here the article code is the key and not a new value, so one call renames the article in all
// packages of the register that contain it.
int QDbUpdateSast(DbConnection* conn, const PackageComponentRec* rec, char* errmsg) {
    return RunOne("QDbUpdateSast",
                  "UPDATE paketni_art_sast SET naziv = @p1 WHERE sifra = @p2 AND sifra_blagajne = @p3",
                  {dbaccess::BindColumn(kPackageComponentFields, rec, "naziv"), Key(rec->sifra),
                   Key(rec->sifra_blagajne)},
                  "Error SQL UPDATE QDbUpdateSast :\n %s", conn, errmsg);
}

// Touches the price list only; the price kept in the package's own row (double_1) stays as it was.
int QDbSavePacketPrice(DbConnection* conn, const char* articleCode, const char* registerCode, double price,
                       char* errmsg) {
    return RunOne("QDbSavePacketPrice",
                  "UPDATE cjenici SET prodajna = @p1 WHERE sifra_blagajne = @p2 AND sifra_robe = @p3",
                  {sql::In(price), Key(registerCode), Key(articleCode)},
                  "Error SQL UPDATE QDbSavePacketPrice :\n %s", conn, errmsg);
}

// Price-list rows and the package are found by article code, the components by package id, so the
// caller must pass a code and an id of the same package. The three deletes share one writer, and
// each may find nothing: a package without components or without a price can still be deleted.
int QDbDelPaketArt(DbConnection* conn, const char* articleCode, const char* registerCode,
                   const char* packageId, char* errmsg) {
    dbaccess::Writer w(Quiet("QDbDelPaketArt"), conn, errmsg);
    w.Run("DELETE FROM cjenici WHERE sifra_blagajne = @p1 AND sifra_robe = @p2",
          {Key(registerCode), Key(articleCode)}, "Error SQL DELETE cjenici QDbDelPaketArt :\n %s", {},
          dbaccess::Rows::Optional);
    w.Run("DELETE FROM paketni_art WHERE sifra_blagajne = @p1 AND sifra = @p2",
          {Key(registerCode), Key(articleCode)}, "Error SQL DELETE paketni_art QDbDelPaketArt :\n %s", {},
          dbaccess::Rows::Optional);
    w.Run("DELETE FROM paketni_art_sast WHERE sifra_blagajne = @p1 AND id_paketni_art = @p2",
          {Key(registerCode), Key(packageId)}, "Error SQL DELETE paketni_art_sast QDbDelPaketArt :\n %s", {},
          dbaccess::Rows::Optional);
    return w.Finish();
}

// Removes every component row of the package with this article code. The package itself and its
// price-list row stay, even when this was the last component.
int QDbDelSastav(DbConnection* conn, const char* articleCode, const char* registerCode, const char* packageId,
                 char* errmsg) {
    return RunOne(
        "QDbDelSastav",
        "DELETE FROM paketni_art_sast WHERE sifra_blagajne = @p1 AND id_paketni_art = @p2 AND sifra = @p3",
        {Key(registerCode), Key(packageId), Key(articleCode)},
        "Error SQL DELETE paketni_art_sast QDbDelSastav :\n %s", conn, errmsg);
}
