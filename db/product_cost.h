#pragma once
// The purchase-cost state of products (price-list rows of a cost centre that are no trade goods
// and have no recipe mark): the lists with their stored state, the recipe components of one
// article, and the writer of a computed state.
//
// The product rows are grouped by register, article, name, unit, computation date, note, tax
// rates and fee columns; marza, prodajna and tecaj_valute_dva are the means of the group. With all
// 0 a list of more than 50 rows ends after 51 with a marker row ("<break>" in sifra_mjesta_troska).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"

int QDbGetProizvodMt(DbConnection* conn, ListAnchor* list, const char* costCentre, int32_t all, char* errmsg);
// The products whose code (byCode non-zero) or name begins with the text; % and _ keep their
// pattern meaning.
int QDbGetProizvodTra(DbConnection* conn, ListAnchor* list, const char* searchText, int32_t byCode,
                      const char* costCentre, int32_t all, char* errmsg);
// The recipe lines (RecipeLineRec) of the article in the version with a share other than 0.
int QDbGetNormKompArt(DbConnection* conn, ListAnchor* list, const char* articleCode, int32_t version,
                      const char* costCentre, char* errmsg);
// Stores marza, opis_popusta, knjizio_arhiva and tecaj_valute_dva on every row of the register's
// article in the cost centre; without a transaction of its own. No row changed is no failure.
int QDbSaveNormNabavna(DbConnection* conn, const ItemRec* product, const char* costCentre, char* errmsg);
// QDbSaveNormNabavna for every product row of the list (the marker row left out), in one
// transaction.
int QDbSaveNormNabavnaList(DbConnection* conn, ListAnchor* products, const char* costCentre, char* errmsg);
