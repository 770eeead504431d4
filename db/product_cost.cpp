/*
 * Lists the products of a cost centre out of the price-list rows, reads the recipe components of
 * one article, and writes computed cost columns back. Both product lists take their statement from
 * ProductSql and their columns from ProductFields, so those two have to stay in step. The
 * component lines go to CalcNormNabavna, which prices them. The two savers write the same four
 * columns, one for a single record and one for a list.
 */
#include "db/product_cost.h"

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"

namespace {

using dbaccess::Key;

// Used both as select columns and as the GROUP BY. The stored knjizio_arhiva and opis_popusta
// belong to the group, so an article whose rows hold "ok" in one price list and "Error 12," in
// another comes out as two products.
constexpr char kGrouped[] =
    "sifra_blagajne, sifra_robe, roba, jedinica_mjere, knjizio_arhiva, opis_popusta, posto_poreza, posto_potrosnje,"
    " nak_jedinicna_cijena, nak_broj_komada";

// The search text is pasted in behind the WHERE conditions, so it must be empty or begin with "
// AND". The means divide by COUNT(*): marza 10 and 20 give 15, and a row with NULL still counts in
// the divisor. MIN on the cost centre is there only because that column is not grouped; the WHERE
// has already limited the rows to one centre.
std::string ProductSql(const char* comment, const char* search) {
    return std::string("/* ") + comment + " nohold */ SELECT " + kGrouped +
           ", SUM(marza)/COUNT(*), SUM(prodajna)/COUNT(*), SUM(tecaj_valute_dva)/COUNT(*), MIN(sifra_mjesta_troska)"
           " FROM cjenici WHERE sifra_mjesta_troska = @p1 AND STRLEFT(sif_gr, 1) COLLATE brovan_ci <> 'T' AND"
           " STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'" +
           search + " GROUP BY " + kGrouped + " ORDER BY sifra_robe";
}

// The names stand in the order of ProductSql's select list: ten grouped columns, three means, the
// cost centre. The means therefore land in the record under the names of the plain columns.
sql::Fields ProductFields() {
    static const std::vector<sql::Field> fields = db::PickFields(
        kItemFields, {"sifra_blagajne", "sifra_robe", "roba", "jedinica_mjere", "knjizio_arhiva", "opis_popusta",
                      "posto_poreza", "posto_potrosnje", "nak_jedinicna_cijena", "nak_broj_komada", "marza",
                      "prodajna", "tecaj_valute_dva", "sifra_mjesta_troska"});
    return fields;
}

}  // namespace

int QDbGetProizvodMt(DbConnection*, ListAnchor* list, const char* costCentre, int32_t all, char* errmsg) {
    // The spec points into this string, so both are static and the string is built first.
    static const std::string sql = ProductSql("stanje_nrobe_cursor 106", "");
    static const dbaccess::ReadSpec spec{"QDbGetProizvodMt", "stanje_nrobe_cursor", sql.c_str(),
                                         "Error reading stanje_nrobe_cursor :\n %s", nullptr, nullptr,
                                         "sifra_mjesta_troska"};
    return db::ReadStateList(spec, ProductFields(), list, {Key(costCentre)}, costCentre, all, errmsg);
}

int QDbGetProizvodTra(DbConnection*, ListAnchor* list, const char* searchText, int32_t byCode,
                      const char* costCentre, int32_t all, char* errmsg) {
    // The spec below is chosen anew for each call and only points at these texts, hence static.
    // @p1 remains the cost centre; @p2 is the search pattern.
    static const std::string codeSql = ProductSql("nabavna_sifra_cursor 107", " AND LIKE_CI(sifra_robe, @p2)");
    static const std::string nameSql = ProductSql("nabavna_naziv_cursor 108", " AND LIKE_CI(roba, @p2)");
    constexpr char kText[] = "Error reading nabavna_.._cursor :\n %s";
    // The entry and exit lines carry the name of the merchandise search.
    const dbaccess::ReadSpec spec =
        byCode != 0 ? dbaccess::ReadSpec{"QDbGetTrgTraRobe", "nabavna_sifra_cursor", codeSql.c_str(), kText, nullptr,
                                         nullptr, "sifra_mjesta_troska"}
                    : dbaccess::ReadSpec{"QDbGetTrgTraRobe", "nabavna_naziv_cursor", nameSql.c_str(), kText, nullptr,
                                         nullptr, "sifra_mjesta_troska"};
    // A null or empty text becomes "%", which matches any text; "ka" becomes "ka%".
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return db::ReadStateList(spec, ProductFields(), list, {Key(costCentre), Key(pattern.c_str())}, costCentre, all,
                             errmsg);
}

int QDbGetNormKompArt(DbConnection*, ListAnchor* list, const char* articleCode, int32_t version,
                      const char* costCentre, char* errmsg) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kRecipeLineFields, {"sifra_komponente", "naziv_komponente", "jedinica_mjere_komponente", "udio_komponente", "kalo"});
    // The trace lines carry the name of the recipe-component list.
    static const dbaccess::ReadSpec spec{
        "QDbGetNormKomp", "sifra_komponete_cursor",
        "/* sifra_komponete_cursor 109 nohold */ SELECT sifra_komponente, naziv_komponente, "
        "jedinica_mjere_komponente, udio_komponente, kalo FROM normativi WHERE arhivski_broj = @p1 AND "
        "sifra_mjesta_troska = @p2 AND sifra_artikla = @p3 AND udio_komponente <> 0.0 ORDER BY sifra_artikla, "
        "sifra_komponente",
        "Error reading sifra_komponete_cursor :\n %s"};
    // The values follow the statement's numbering (version, cost centre, article), not the order
    // of the arguments.
    return dbaccess::ReadList<RecipeLineRec>(
        spec, fields, list, {sql::In(version), Key(costCentre), Key(articleCode)}, errmsg, [&](RecipeLineRec& r) {
            // The select leaves out article and cost centre, which are the same for every line, so
            // the arguments supply them. ReadRecipeReceipts later takes the cost centre from the
            // line.
            dbaccess::CopyKey(r.sifra_artikla, articleCode);
            dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
            TrimRecipeLineRec(&r);
            return dbaccess::RowAction::Append;
        });
}

int QDbSaveNormNabavna(DbConnection* conn, const ItemRec* product, const char* costCentre, char* errmsg) {
    dbaccess::Writer w({.name = "QDbSaveNormNabavna", .ownTransaction = false}, conn, errmsg);
    // No price list is named in the condition, so the article's rows in different price lists of
    // the register get the same values, and opis_popusta and knjizio_arhiva no longer split them
    // in ProductSql's grouping.
    w.Run("UPDATE cjenici SET marza = @p1, opis_popusta = @p2, knjizio_arhiva = @p3, tecaj_valute_dva = @p4 "
          "WHERE sifra_mjesta_troska = @p5 AND sifra_blagajne = @p6 AND sifra_robe = @p7",
          {sql::In(product->marza), sql::In(product->opis_popusta), sql::In(product->knjizio_arhiva),
           sql::In(product->tecaj_valute_dva), Key(costCentre), sql::In(product->sifra_blagajne),
           sql::In(product->sifra_robe)},
          "Error  SQL UPDATE  QDbSaveNormNabavna \n %s", {}, dbaccess::Rows::Optional);
    return w.Finish();
}

int QDbSaveNormNabavnaList(DbConnection* conn, ListAnchor* products, const char* costCentre, char* errmsg) {
    // column1 to column6 are the values of the lambda below by position: register and article find
    // the row, the other four are written. The six flags run in the same order and are true for
    // marza and tecaj_valute_dva, so a change of order has to be made in all three places.
    static const db::RowsUpdate update{
        "QDbSaveNormNabavna", "cjenici",
        "marza = v.column3, opis_popusta = v.column4, knjizio_arhiva = v.column5, tecaj_valute_dva = v.column6",
        "cjenici.sifra_mjesta_troska = @p1 AND cjenici.sifra_blagajne = v.column1 AND cjenici.sifra_robe = v.column2",
        {false, false, true, false, false, true}, "Error  SQL UPDATE  QDbSaveNormNabavna \n %s"};
    return db::UpdateListRows<ItemRec>(
        conn, update, {Key(costCentre)}, products,
        [](const ItemRec& p) {
            return std::vector<sql::HostVar>{sql::In(p.sifra_blagajne), sql::In(p.sifra_robe),
                                             sql::In(p.marza),          sql::In(p.opis_popusta),
                                             sql::In(p.knjizio_arhiva), sql::In(p.tecaj_valute_dva)};
        },
        errmsg);
}
