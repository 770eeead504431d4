#pragma once
// Recipe lines (normativi): how much of one component goes into one unit of one article within one
// recipe version of a cost centre. A recipe is the set of lines of one article in one version.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One normativi row.
struct RecipeLineRec {
    int32_t id;
    int32_t arhivski_broj;  // recipe version
    char sifra_mjesta_troska[11];
    char sifra_artikla[17];   // "<break>" in the row-limit marker
    char naziv_artikla[101];  // 50 characters
    char jedinica_mjere_artikla[11];
    char tarifa_knup_artikla[11];
    char sifra_komponente[17];
    char naziv_komponente[101];
    char jedinica_mjere_komponente[11];
    char tarifa_knup_komponente[11];
    double udio_komponente;  // quantity in one unit of the article
    double kalo;             // loss allowance in percent
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    char opis[161];  // 80 characters
    char text_1[51];
    double number_1;
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kRecipeLineFields[] = {
    sql::Col<&RecipeLineRec::id>("id"),
    sql::Col<&RecipeLineRec::arhivski_broj>("arhivski_broj"),
    sql::Col<&RecipeLineRec::sifra_mjesta_troska>("sifra_mjesta_troska"),
    sql::Col<&RecipeLineRec::sifra_artikla>("sifra_artikla"),
    sql::TextCol<&RecipeLineRec::naziv_artikla>("naziv_artikla", 51),
    sql::TextCol<&RecipeLineRec::jedinica_mjere_artikla>("jedinica_mjere_artikla", 6),
    sql::Col<&RecipeLineRec::tarifa_knup_artikla>("tarifa_knup_artikla"),
    sql::Col<&RecipeLineRec::sifra_komponente>("sifra_komponente"),
    sql::TextCol<&RecipeLineRec::naziv_komponente>("naziv_komponente", 51),
    sql::TextCol<&RecipeLineRec::jedinica_mjere_komponente>("jedinica_mjere_komponente", 6),
    sql::Col<&RecipeLineRec::tarifa_knup_komponente>("tarifa_knup_komponente"),
    sql::Col<&RecipeLineRec::udio_komponente>("udio_komponente"),
    sql::Col<&RecipeLineRec::kalo>("kalo"),
    sql::DateCol<&RecipeLineRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&RecipeLineRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&RecipeLineRec::sifra_operatera>("sifra_operatera"),
    sql::TextCol<&RecipeLineRec::opis>("opis", 81),
    sql::Col<&RecipeLineRec::text_1>("text_1"),
    sql::Col<&RecipeLineRec::number_1>("number_1"),
    sql::Col<&RecipeLineRec::promjenjivost>("promjenjivost"),
    sql::Col<&RecipeLineRec::aktivan>("aktivan"),
};

// Every text field: a final line break and the trailing blanks go.
void TrimRecipeLineRec(RecipeLineRec* rec);

// The lines of the version by article code; with all 0 a list of more than 50 rows ends after 51
// with a marker ("<break>" in sifra_artikla). Appends.
int QDbGetNormativi(DbConnection* conn, ListAnchor* list, int32_t number, const char* costCentre, int32_t all,
                    char* errmsg);
// The lines of the version that use the component, by article code. Appends.
int QDbGetKompNorm(DbConnection* conn, ListAnchor* list, int32_t number, const char* costCentre,
                   const char* componentCode, char* errmsg);
// The lines whose article code (byCode nonzero, ordered by code) or name (ordered by name) begins
// with the text, in any case; % and _ in the text keep their meaning. Row limit as QDbGetNormativi.
int QDbGetTraNorm(DbConnection* conn, ListAnchor* list, int32_t number, const char* costCentre,
                  const char* text, int32_t byCode, int32_t all, char* errmsg);
// The recipe of one article in the version, by component code. Appends.
int QDbGetOneNorm(DbConnection* conn, ListAnchor* list, int32_t number, const char* costCentre,
                  const char* articleCode, char* errmsg);
// Every recipe of the version through one statement: the lines by article (db::CodeKey of its
// code), each article's lines by component code in the column's order (as QDbGetOneNorm gives
// one recipe). 0 with the text in errmsg when the reading failed.
using RecipesByArticle = std::map<std::string, std::vector<RecipeLineRec>>;
int ReadRecipesByArticle(DbConnection* conn, int32_t number, const char* costCentre, RecipesByArticle& out,
                         char* errmsg);
// A recipe line with only the columns a recipe cost needs, a third of RecipeLineRec's size: a year's
// costing of a product list holds every line of the version.
struct RecipeCostLine {
    int32_t id;
    int32_t arhivski_broj;
    char sifra_mjesta_troska[11];
    char sifra_artikla[17];
    char sifra_komponente[17];
    char naziv_komponente[101];
    double udio_komponente;
    double kalo;
    // The whole record with these columns, the others empty.
    RecipeLineRec Record() const;
};
using RecipeCostsByArticle = std::map<std::string, std::vector<RecipeCostLine>>;
// As ReadRecipesByArticle, the lines with a share only and only the columns a recipe cost needs: id,
// version, cost centre, article, component code and name, share and loss allowance.
int ReadRecipeCostLines(DbConnection* conn, int32_t number, const char* costCentre, RecipeCostsByArticle& out,
                        char* errmsg);
// isNew nonzero: inserts the line with today's server date in both dates; otherwise updates the
// line with the record's id (last-save date today). After an update the component's and the
// article's names, units and tax groups are carried over to the other lines of the version (after
// the save's own transaction; their outcome does not count).
int QDbSaveNormativi(DbConnection* conn, RecipeLineRec* rec, int32_t isNew, char* errmsg);
// Deletes the line with the id; none fails.
int QDbDelStaNormat(DbConnection* conn, int32_t id, char* errmsg);
