#pragma once
// Stock states per cost centre: components (the raw materials of recipes, state kept on the recipe
// lines) and merchandise (state kept on the price-list rows), computed from the document lines of
// a year up to an as-of date.
//
// Component on the as-of date: receipts (DKP, DKI) - direct uses (ZAK, IRP, IRI, GPI) - the sum
// over the articles whose recipe uses it of quantity sold x udio_komponente x (1 + kalo / 100).
// Merchandise: receipts (DRP, DRI) - issues (ZAK, IRP, IRI) - daily receipt lines.
// Document kinds carry the year: the first five characters of broj_ulaza (MakeDocPrefix). Date
// bounds are yyyymmdd integers, both inclusive; daily lines compare datum_promjene with 1 January
// of the year and the last day.
//
// The list readers append; with all 0 a list of more than 50 rows ends after 51 with a marker row
// whose sifra_mjesta_troska is "<break>". Codes are bound whole: a code longer than its column
// finds nothing. The state writers run without a transaction, one record at a time.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"

// ---- components ----------------------------------------------------------------------------

// The components of a recipe version (RecipeLineRec: code, name, unit, text_1, number_1), grouped,
// by code; sifra_mjesta_troska is the argument and aktivan 1.
int QDbGetNormKomp(DbConnection* conn, ListAnchor* list, int32_t version, const char* costCentre, int32_t all,
                   char* errmsg);
// The same for the components whose code (byCode non-zero) or name begins with the text.
int QDbGetNormTraKomp(DbConnection* conn, ListAnchor* list, int32_t unused, const char* searchText,
                      int32_t byCode, int32_t version, const char* costCentre, int32_t all, char* errmsg);
// number_1 += received - used. On failure text_1 := "Error reading zaključno stanje !!", number_1 0.
int QDbGetKompPromet(DbConnection* conn, RecipeLineRec* component, int32_t year, const char* costCentre,
                     const char* componentCode, int32_t firstDay, int32_t lastDay, char* errmsg);
// The recipe lines of the version that use the component with a share other than 0, by article.
int QDbGetNormArtikli(DbConnection* conn, ListAnchor* list, const char* componentCode, int32_t version,
                      const char* costCentre, char* errmsg);
// number_1 += sold through documents + sold through daily lines. On failure text_1 :=
// "Error reading ne zaključno stanje !!", number_1 0.
int QDbGetArtProdano(DbConnection* conn, RecipeLineRec* article, int32_t year, const char* costCentre,
                     const char* articleCode, int32_t firstDay, int32_t lastDay, char* errmsg);
// Stores text_1 and number_1 on every recipe line of the component in the version.
int QDbSaveNormArtikli(DbConnection* conn, const RecipeLineRec* component, int32_t version, const char* costCentre,
                       char* errmsg);
// QDbSaveNormArtikli for every component of the list (the marker row left out), in one transaction:
// all are stored or none.
int QDbSaveNormArtikliList(DbConnection* conn, ListAnchor* components, int32_t version, const char* costCentre,
                           char* errmsg);
// 1 when a component document with the number exists in the cost centre, 2 when not, 0 on error.
int QDbCheckFirstInv(DbConnection* conn, const char* documentNumber, const char* costCentre, char* errmsg);

// The state of every component of the list (nodes of QDbGetNormKomp) from one pass of grouped sums
// over the component lines, the document lines and the daily lines: number_1 becomes the base plus
// the state, as QDbGetKompPromet and QDbGetArtProdano over QDbGetNormArtikli give it. On failure the
// nodes are left as they were and the result is 0.
int QDbGetKompStanjeList(DbConnection* conn, ListAnchor* components, int32_t version, int32_t year,
                         const char* costCentre, int32_t firstDay, int32_t lastDay, char* errmsg);

// ---- merchandise ---------------------------------------------------------------------------

// Merchandise (sif_gr "TB...") of the cost centre: sifra_robe, roba, jedinica_mjere, opis_sif_nom,
// ulazna_kolicina and in prodajna the mean price of the grouped rows.
int QDbGetTrgRobaMt(DbConnection* conn, ListAnchor* list, const char* costCentre, int32_t all, char* errmsg);
// Rows of the group (first two characters): sifra_robe, roba, jedinica_mjere, sif_gr, mean prodajna.
int QDbGetTrgRobaGr(DbConnection* conn, ListAnchor* list, const char* costCentre, int32_t all, const char* group,
                    char* errmsg);
int QDbGetTrgTraRobe(DbConnection* conn, ListAnchor* list, const char* searchText, int32_t byCode,
                     const char* costCentre, int32_t all, char* errmsg);
int QDbGetTrgTraRobaGr(DbConnection* conn, ListAnchor* list, const char* searchText, int32_t byCode,
                       const char* costCentre, int32_t all, const char* group, char* errmsg);
// ulazna_kolicina += received - issued - daily. On failure opis_sif_nom :=
// "Error reading stanje trgovačke robe !!", ulazna_kolicina 0.
int QDbGetRobaPromet(DbConnection* conn, ItemRec* article, int32_t year, const char* costCentre,
                     const char* articleCode, int32_t firstDay, int32_t lastDay, char* errmsg);
namespace db {
// The merchandise stock of QDbGetRobaPromet for either item layout: *quantity += received - issued -
// daily, the receipts of excludedDocument left out (nullptr: none); trace false writes no trace line.
// On failure failText := "Error reading stanje trgovačke robe !!" and *quantity := 0.
struct GoodsStockQuery {
    int32_t year;
    const char* costCentre;
    const char* articleCode;
    const char* excludedDocument;
    int32_t firstDay;
    int32_t lastDay;
    bool trace;
};
int AddGoodsStock(const GoodsStockQuery& query, double* quantity, char* failText, size_t failTextSize, char* errmsg);
}  // namespace db
// Stores ulazna_kolicina and opis_sif_nom on every price-list row of the article in the cost centre.
int QDbSaveStanjeRobe(DbConnection* conn, const ItemRec* article, const char* costCentre, char* errmsg);
// QDbSaveStanjeRobe for every article of the list (the marker row left out), in one transaction.
int QDbSaveStanjeRobeList(DbConnection* conn, ListAnchor* articles, const char* costCentre, char* errmsg);
// 1 when a goods document with the number exists in the cost centre, 2 when not, 0 on error.
int QDbCheckTrgFirstInv(DbConnection* conn, const char* documentNumber, const char* costCentre, char* errmsg);
// For every line: sifra_objekta := the cost centre of its merchandise row in the register's price
// list and tarifa empty, or sifra_objekta empty and tarifa "S". One query for the whole list.
int QDbGetRobaMt(DbConnection* conn, ListAnchor* lines, const char* registerCode, char* errmsg);

// The state of every article of the list from one pass of grouped sums: ulazna_kolicina becomes
// the base plus the state, as QDbGetRobaPromet gives it per article. On failure the nodes are left
// as they were and the result is 0.
int QDbGetRobaPrometList(DbConnection* conn, ListAnchor* articles, int32_t year, const char* costCentre,
                         int32_t firstDay, int32_t lastDay, char* errmsg);
