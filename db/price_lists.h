#pragma once
// The price lists of the registers (cjenici, ItemRec rows): one row per article of a price list
// (sifra_cjenika) of a register (sifra_blagajne). Reading lists, counts and searches them, looks up
// one active article by code or by barcode, and tests whether a barcode is taken; the barcode
// operations take the price list from the working register's default (DefCjenik).
//
// Writing saves an article: a new row, or its own row together with the columns that every row of
// the article code shares (names, barcode, unit, tax data, group ...) in every price list of every
// register; carries its names to the other registers and to the texts of its touch keys; deletes
// a row.
//
// The list and search readers take an all-rows flag: with 0 they stop after 51 rows and append a
// marker row whose plu is "<break>" and whose other fields are cleared.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"

// ---- reading -----------------------------------------------------------------------------------

// Every article of the register with the given active value, across its price lists, ordered by
// price list, group, subgroup and code (the price-list code trimmed on both sides).
int QDbGetPriceList(DbConnection* conn, ListAnchor* list, int32_t aktivna, const char* registerCode,
                    char* errmsg);
// The number of rows of one price list; negative with errmsg when the count fails.
int QDbCountCjenik(DbConnection* conn, const char* registerCode, const char* priceList, char* errmsg);
// One price list ordered by PLU, active and inactive articles. `flag` has no effect.
int QDbGetZukCjenik(DbConnection* conn, ListAnchor* list, int flag, int allRows, const char* registerCode,
                    const char* priceList, char* errmsg);
// The articles of a price list whose PLU (byPlu non-zero; active and inactive) or name (byPlu 0;
// only those with the given active value) begins with the search text; % and _ are wildcards.
int QDbGetTraCjenik(DbConnection* conn, ListAnchor* list, int32_t aktivna, const char* registerCode,
                    const char* priceList, const char* searchText, int byPlu, int allRows, char* errmsg);
// An active row of the code in any register, read into the record (left as it was when none).
int QDbSifraOtherExist(DbConnection* conn, const char* articleCode, ItemRec* rec, char* errmsg);
// The active row of the code in the register, read into the record (left as it was when none).
int QDbGetCjenikSif(DbConnection* conn, ItemRec* rec, const char* registerCode, const char* articleCode,
                    char* errmsg);
// Appends the dearest article of the default price list that carries the barcode; 0 with
// "Error barcode ... nije nađen" when none does.
int QDbGetBarkod(DbConnection* conn, ListAnchor* list, int32_t aktivna, const char* registerCode,
                 const char* barcode, char* errmsg);
// 1 when no other article of the register's default price list (active or not) carries the
// barcode; 0 with "Roba sa takvim barkodom postoji: <name>" when one does or the test fails.
int QDbBarkodExist(DbConnection* conn, const char* articleCode, const char* registerCode, const char* barcode,
                   char* errmsg);

// ---- writing -----------------------------------------------------------------------------------

// newArticle non-zero: inserts the record (no test: the caller knows it is new). 0: writes every
// column of the record's own row (register, code, price list) and the shared columns into every
// other row of the code; the own row must exist.
int QDbSaveZukCjenik(DbConnection* conn, ItemRec* rec, int32_t newArticle, char* errmsg);
// Writes the names, tax rates, prices and the other columns a calculation sets into the record's
// own row only.
int QDbSaveZukProdajna(DbConnection* conn, ItemRec* rec, char* errmsg);
// Carries the article's names to its rows in every other register and its short name to every
// touch key of the code.
int QDbSaveAllCjeMatr(DbConnection* conn, ItemRec* rec, char* errmsg);
// Deletes one row; its touch keys stay (the caller removes them).
int QDbDelStaCjenik(DbConnection* conn, int32_t id, char* errmsg);
