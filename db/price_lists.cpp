/*
 * Lists, looks up and writes the rows of cjenici, where register, article code and price list
 * together address an article's own row. Reads share one SELECT over the full field table and
 * differ in their conditions, and rows are trimmed before the caller gets them. Saves build their
 * UPDATE texts and bound values from the same column lists, so the order of columns, then keys,
 * must match on both sides. The barcode functions look in the price list named by the global
 * g_registrySettings.DefCjenik, so their answers change with that setting.
 */
#include "db/price_lists.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/master_data.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// Shared by the price-list read and both searches, so the cursor named in the message may not be
// the one that failed.
constexpr char kListErrorText[] = "Error reading zuk_cjenik_cursor :\n %s";

// The tail supplies everything after the table name. The column list comes from kItemFields, the
// same table the reads bind with, so columns and record fields line up.
std::string PriceListSelect(const char* tail) {
    return sql::SelectSql("cjenici", kItemFields, tail);
}

// Has the shape of a ReadList callback; QDbGetPriceList also calls it directly, just for the
// trimming.
dbaccess::RowAction TrimmedRow(ItemRec& rec) {
    db::TrimTextFields(kItemFields, &rec, db::TrimBlanksAndTabs);
    return dbaccess::RowAction::Append;
}

// One active row into the caller's record; nothing of it changes when there is none.
int ReadActiveArticle(const std::string& sql, dbaccess::HostList keys, ItemRec* rec, char* errmsg,
                      void (*trim)(ItemRec*)) {
    // The query writes into this copy, so an error halfway through a row cannot leave the caller
    // with a half-filled record.
    ItemRec row = *rec;
    const int32_t code = SqlExec(sql, keys, sql::BindAll(kItemFields, &row));
    // No row and a database error both give 0; the text from SqlErrorText is what tells them
    // apart.
    if (code < 0 || code == sql::kSqlNoRow) {
        std::snprintf(errmsg, kErrMsgSize, "Error :\n %s", SqlErrorText);
        // The message is cut at kErrMsgSize, which can split a letter of several bytes; this
        // repairs the end of the text.
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    // Trimming comes before the copy back, so the caller's record never holds untrimmed text.
    trim(&row);
    *rec = row;
    return 1;
}

// The columns every row of an article code shares, in field order.
const std::vector<sql::Field>& SharedFields() {
    // clang-format off
    static const std::vector<sql::Field> fields = db::PickFields(kItemFields, {
        "roba", "roba_duzi_naziv", "ean_upc", "datum_promjene", "tip_robe", "sifra_operatera",
        "dnevnik_knjizenja", "jedinica_mjere", "tarifa", "tarifna_grupa", "posto_poreza", "posto_potrosnje",
        "knjizio", "knjizio_arhiva", "prioritet_popusta", "sifra_nacina_placanja", "sifra_vraste_poreza",
        "tip_racuna", "ima_normativ", "opis", "ps", "vaga", "nak_jedinicna_cijena", "nak_broj_komada",
        "sif_pod", "sif_gr", "vrijednost", "sif_nac_gru", "opis_popusta", "grupa_ponude", "sif_nom",
        "opis_sif_nom", "indikator_art", "broj_dodataka", "vrste_popusta",
    });
    // clang-format on
    return fields;
}

// The columns a calculation writes into the article's row, in field order.
const std::vector<sql::Field>& CalculationFields() {
    // clang-format off
    static const std::vector<sql::Field> fields = db::PickFields(kItemFields, {
        "roba", "roba_duzi_naziv", "ean_upc", "datum_promjene", "sifra_objekta", "sifra_mjesta_troska",
        "sifra_cjenika", "tip_robe", "sifra_operatera", "dnevnik_knjizenja", "jedinica_mjere", "broj_decimala",
        "tarifa", "tarifna_grupa", "posto_poreza", "posto_potrosnje", "prodajna", "cijena_dva",
        "cijena_popusta", "kalo", "tara", "knjizio", "knjizio_arhiva", "prioritet_popusta", "ima_normativ",
        "aktivna", "mj_boniranja", "vrijeme", "plu", "sif_pod", "sif_gr", "indikator_art", "broj_dodataka",
        "vrste_popusta",
    });
    // clang-format on
    return fields;
}

// Every column but id.
const std::vector<sql::Field>& RowFields() {
    // Skips the first entry by position, not by name: id must stay first in kItemFields, or this
    // list would drop another column and write id.
    static const std::vector<sql::Field> fields(std::begin(kItemFields) + 1, std::end(kItemFields));
    return fields;
}

// "UPDATE cjenici SET <columns> WHERE <the article's own row>", the keys after the values.
std::string OwnRowUpdate(sql::Fields fields) {
    // The column values take @p1 to @pn and the keys the next three. For the 34 calculation
    // columns that makes @p35 the register, @p36 the article and @p37 the price list.
    const int n = static_cast<int>(fields.size());
    return "UPDATE cjenici SET " + db::SetClause(fields) + " WHERE sifra_blagajne = @p" +
           std::to_string(n + 1) + " AND sifra_robe = @p" + std::to_string(n + 2) +
           " AND sifra_cjenika = @p" + std::to_string(n + 3);
}

// The values of the columns followed by the keys of the record's own row, each bound whole: a long
// price-list code is never cut into the code of another price list.
std::vector<sql::HostVar> OwnRowValues(sql::Fields fields, const ItemRec* rec) {
    // Must be called with the same fields as OwnRowUpdate, since the placeholder numbers depend on
    // their count. Where sifra_cjenika is also among the columns, value and key come from the same
    // record field, so the update does not move the row to another price list.
    std::vector<sql::HostVar> values = sql::BindAll(fields, rec);
    values.push_back(Key(rec->sifra_blagajne));
    values.push_back(Key(rec->sifra_robe));
    values.push_back(Key(rec->sifra_cjenika));
    return values;
}

}  // namespace

// Covers all price lists of the register, grouped by price-list code, and returns just the rows
// whose aktivna equals the argument.
int QDbGetPriceList(DbConnection*, ListAnchor* list, int32_t aktivna, const char* registerCode,
                    char* errmsg) {
    static const std::string sql = PriceListSelect(
        "WHERE sifra_blagajne = @p1 AND aktivna = @p2 ORDER BY sifra_cjenika, sif_gr, sif_pod, sifra_robe");
    static const dbaccess::ReadSpec spec{.name = "QDbGetPriceList",
                                         .cursor = "price_list_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading price_list_cursor :\n %s"};
    return dbaccess::ReadList<ItemRec>(spec, kItemFields, list, {Key(registerCode), sql::In(aktivna)}, errmsg,
                                       [](ItemRec& rec) {
                                           // The result of TrimmedRow is dropped here, because the
                                           // price-list code gets a further trim before the row is
                                           // appended.
                                           TrimmedRow(rec);
                                           StrTrim(rec.sifra_cjenika, 0);
                                           return dbaccess::RowAction::Append;
                                       });
}

// Returns the count itself, not a success flag: 0 is a price list without rows, a negative value a
// failed count with errmsg set. Inactive rows are counted as well.
int QDbCountCjenik(DbConnection*, const char* registerCode, const char* priceList, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbCountCjenik()");
    const int32_t count =
        dbaccess::ReadCount("SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2",
                            {Key(registerCode), Key(priceList)});
    // A failure is not an empty price list: a copy would copy nothing and call it done.
    if (count < 0) {
        dbaccess::SetError(errmsg, "Error select QDbCountCjenik :\n %s");
    }
    return count;
}

// Returns active and inactive rows alike, since the query has no condition on aktivna and the
// first of the two flags is unnamed and unused.
int QDbGetZukCjenik(DbConnection*, ListAnchor* list, int, int allRows, const char* registerCode,
                    const char* priceList, char* errmsg) {
    static const std::string sql =
        PriceListSelect("WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 ORDER BY plu");
    static const dbaccess::ReadSpec spec{.name = "QDbGetZukCjenik",
                                         .cursor = "zuk_cjenik_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = kListErrorText,
                                         .breakColumn = "plu"};
    return dbaccess::ReadList<ItemRec>(spec, kItemFields, list, {Key(registerCode), Key(priceList)}, errmsg,
                                       TrimmedRow, allRows);
}

// Searches one price list by the beginning of plu or of the name. The active flag applies to the
// name search alone; a search by plu also finds inactive articles.
int QDbGetTraCjenik(DbConnection*, ListAnchor* list, int32_t aktivna, const char* registerCode,
                    const char* priceList, const char* searchText, int byPlu, int allRows, char* errmsg) {
    static const std::string byPluSql = PriceListSelect(
        "WHERE sifra_blagajne = @p1 AND LIKE_CI(plu, @p2) AND sifra_cjenika = @p3 ORDER BY plu");
    static const std::string byNameSql = PriceListSelect(
        "WHERE sifra_blagajne = @p1 AND aktivna = @p2 AND LIKE_CI(roba, @p3) AND sifra_cjenika = @p4 ORDER "
        "BY roba");
    static const dbaccess::ReadSpec pluSpec{.name = "QDbGetTraCjenik",
                                            .cursor = "zuk_scjenik_cursor",
                                            .sql = byPluSql.c_str(),
                                            .errorText = kListErrorText,
                                            .enterTrace = "",
                                            .exitTrace = "",
                                            .breakColumn = "plu"};
    static const dbaccess::ReadSpec nameSpec{.name = "QDbGetTraCjenik",
                                             .cursor = "zuk_rcjenik_cursor",
                                             .sql = byNameSql.c_str(),
                                             .errorText = kListErrorText,
                                             .enterTrace = "",
                                             .exitTrace = "",
                                             .breakColumn = "plu"};
    // The trailing % makes it a prefix search: "12" becomes "12%" and finds 12, 120 and 1250. A
    // null text counts as empty and gives "%", which puts no limit on the text.
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    // The two statements number their placeholders differently: the name search has aktivna as
    // @p2, which moves the pattern to @p3 and the price list to @p4.
    if (byPlu != 0) {
        return dbaccess::ReadList<ItemRec>(pluSpec, kItemFields, list,
                                           {Key(registerCode), Key(pattern.c_str()), Key(priceList)}, errmsg,
                                           TrimmedRow, allRows);
    }
    return dbaccess::ReadList<ItemRec>(
        nameSpec, kItemFields, list,
        {Key(registerCode), sql::In(aktivna), Key(pattern.c_str()), Key(priceList)}, errmsg, TrimmedRow,
        allRows);
}

// Looks for the code in all registers and price lists, so the record returned may belong to a
// register other than the caller's.
int QDbSifraOtherExist(DbConnection*, const char* articleCode, ItemRec* rec, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbSifraOtherExist()");
    // Several registers may have the code active; the oldest row answers, the same on every engine.
    static const std::string sql = PriceListSelect("WHERE sifra_robe = @p1 AND aktivna = 1 ORDER BY id");
    // The trim step is passed as a plain function pointer, so this lambda must not capture
    // anything.
    const int result = ReadActiveArticle(sql, {Key(articleCode)}, rec, errmsg, [](ItemRec* r) {
        db::TrimTextFields(kItemFields, r, db::TrimBlanksAndTabs);
    });
    TraceWrite("QDbSifraOtherExist(), ok = %d", result);
    return result;
}

// The same lookup within one register. The price list is not a condition: with the article active
// in several, the row with the lowest id is returned.
int QDbGetCjenikSif(DbConnection*, ItemRec* rec, const char* registerCode, const char* articleCode,
                    char* errmsg) {
    errmsg[0] = '\0';
    static const std::string sql =
        PriceListSelect("WHERE sifra_robe = @p1 AND sifra_blagajne = @p2 AND aktivna = 1 ORDER BY id");
    // The article code is @p1 and the register @p2, the reverse of this function's parameter
    // order.
    return ReadActiveArticle(sql, {Key(articleCode), Key(registerCode)}, rec, errmsg,
                             [](ItemRec* r) { TrimItemRec(r); });
}

// Appends at most one article to the list. The barcode is fixed by the condition, so prodajna DESC
// decides: of two articles at 12.50 and 9.90, the first row read is the one at 12.50.
int QDbGetBarkod(DbConnection*, ListAnchor* list, int32_t aktivna, const char* registerCode,
                 const char* barcode, char* errmsg) {
    static const std::string sql = PriceListSelect(
        "WHERE sifra_blagajne = @p1 AND aktivna = @p2 AND ean_upc = @p3 AND sifra_cjenika = @p4"
        " ORDER BY ean_upc, prodajna DESC");
    static const dbaccess::ReadSpec spec{.name = "QDbGetBarkod",
                                         .cursor = "barcode_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading barcode_cursor :\n %s",
                                         .enterTrace = "",
                                         .exitTrace = ""};
    // ReadList also returns 1 when no row matched, so this flag is what separates an unknown
    // barcode from a hit.
    bool found = false;
    // Among the articles that carry the barcode, the dearest.
    const int result = dbaccess::ReadList<ItemRec>(
        spec, kItemFields, list,
        {Key(registerCode), sql::In(aktivna), Key(barcode), Key(g_registrySettings.DefCjenik)}, errmsg,
        [&](ItemRec& rec) {
            TrimItemRec(&rec);
            // The callback appends the row itself and then answers Stop, which ends the reading
            // after the first and dearest row.
            ListAppendCopy(list, &rec, sizeof rec);
            found = true;
            return dbaccess::RowAction::Stop;
        });
    if (result == 1 && !found) {
        // A null barcode is replaced by empty text, because printing a null pointer with %s is
        // undefined.
        std::snprintf(errmsg, kErrMsgSize, "Error barcode %s nije nađen", barcode != nullptr ? barcode : "");
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    return result;
}

// The result reads opposite to the name: 1 means that no other article of the register has the
// barcode in the default price list, 0 that one does, with its name in errmsg. The article's own
// code is excluded, so saving it again with its own barcode is not refused.
int QDbBarkodExist(DbConnection*, const char* articleCode, const char* registerCode, const char* barcode,
                   char* errmsg) {
    errmsg[0] = '\0';
    char name[64] = "";
    const sql::HostVar out[] = {sql::Out(name)};
    // Inactive articles count too.
    const int32_t code = SqlExec(
        "SELECT roba FROM cjenici WHERE sifra_blagajne = @p1 AND sifra_robe <> @p2 AND ean_upc = @p3"
        " AND sifra_cjenika = @p4",
        dbaccess::HostList{Key(registerCode), Key(articleCode), Key(barcode),
                           Key(g_registrySettings.DefCjenik)},
        out);
    if (code >= sql::kSqlNoRow) {
        return 1;
    }
    StrTrimBy(name, "A");
    std::snprintf(errmsg, kErrMsgSize, "Roba sa takvim barkodom postoji: %s", name);
    sql::Utf8FixTail(errmsg);
    return 0;
}

// A new article is one insert and touches no other row. A change writes the full own row, then
// copies the 35 shared columns to the other rows of the code. Saving article 100 in price list 1
// of register A also changes its name and tax columns in price list 2 and in register B, while
// prodajna, plu and aktivna there stay as they are.
int QDbSaveZukCjenik(DbConnection* conn, ItemRec* rec, int32_t newArticle, char* errmsg) {
    constexpr char kUpdateError[] = "Error SQL UPDATE QDbSaveZukCjenik :\n %s";
    dbaccess::Writer w(db::QuietWriter("QDbSaveZukCjenik"), conn, errmsg);
    if (newArticle != 0) {
        static const std::string insert = sql::InsertSql("cjenici", kItemFields);
        w.Run(insert.c_str(), sql::BindAll(kItemFields, rec, "id"),
              "Error SQL INSERTA QDbSaveZukCjenik :\n %s");
        return w.Finish();
    }
    static const std::string ownRow = OwnRowUpdate(RowFields());
    w.Run(ownRow.c_str(), OwnRowValues(RowFields(), rec), kUpdateError);
    // The other rows of the code: other price lists of the register and every other register.
    const std::vector<sql::Field>& shared = SharedFields();
    const int n = static_cast<int>(shared.size());
    // NOT around the pair leaves out just the own row. Two separate <> conditions joined by AND
    // would also skip the register's other price lists and the same price list in other registers.
    static const std::string otherRows = "UPDATE cjenici SET " + db::SetClause(shared) +
                                         " WHERE sifra_robe = @p" + std::to_string(n + 1) +
                                         " AND NOT (sifra_blagajne = @p" + std::to_string(n + 2) +
                                         " AND sifra_cjenika = @p" + std::to_string(n + 3) + ")";
    // The key order differs from OwnRowValues: here the article code comes first, as @p36, then
    // register and price list.
    std::vector<sql::HostVar> values = sql::BindAll(shared, rec);
    values.push_back(Key(rec->sifra_robe));
    values.push_back(Key(rec->sifra_blagajne));
    values.push_back(Key(rec->sifra_cjenika));
    // Rows::Optional, because an article kept in a single row has no others to update, and that is
    // no failure.
    w.Run(otherRows.c_str(), values, kUpdateError, {}, dbaccess::Rows::Optional);
    return w.Finish();
}

// Writes the 34 calculation columns into the own row and spreads nothing to other registers or
// price lists. Columns outside that list, such as opis and vaga, keep their stored values.
int QDbSaveZukProdajna(DbConnection* conn, ItemRec* rec, char* errmsg) {
    static const std::string update = OwnRowUpdate(CalculationFields());
    dbaccess::Writer w(db::NamedWriter("QDbSaveZukProdajna"), conn, errmsg);
    w.Run(update.c_str(), OwnRowValues(CalculationFields(), rec),
          "Error SQL UPDATE QDbSaveZukProdajna :\n %s");
    return w.Finish();
}

// Carries the article's names to the other registers and its short name to matrice_elem. The rows
// of the record's own register are left out in all its price lists.
int QDbSaveAllCjeMatr(DbConnection* conn, ItemRec* rec, char* errmsg) {
    dbaccess::Writer w(db::NamedWriter("QDbSaveAllCjeMatr"), conn, errmsg);
    w.Run(
        "UPDATE cjenici SET roba = @p1, roba_duzi_naziv = @p2 WHERE sifra_robe = @p3 AND sifra_blagajne <> "
        "@p4",
        {sql::In(rec->roba), sql::In(rec->roba_duzi_naziv), Key(rec->sifra_robe), Key(rec->sifra_blagajne)},
        "Error SQL UPDATE QDbSaveAllCjeMatr :\n %s", {}, dbaccess::Rows::Optional);
    // This update has no register condition: elements with the article's code get the new name
    // wherever they are. Having none is accepted, as in the update above.
    w.Run("UPDATE matrice_elem SET opis = @p1 WHERE ident_sifra = @p2",
          {sql::In(rec->roba), Key(rec->sifra_robe)}, "Error  SQL UPDATE QDbSaveAllCjeMatr \n %s", {},
          dbaccess::Rows::Optional);
    return w.Finish();
}

// The id names a single row, so the article stays in its other price lists and registers. Active
// rows are deleted too, as there is no condition on aktivna.
int QDbDelStaCjenik(DbConnection* conn, int32_t id, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelStaCjenik", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    w.Run("DELETE FROM cjenici WHERE id = @p1", {sql::In(id)}, "Error SQL DELETE :\n %s");
    return w.Finish();
}
