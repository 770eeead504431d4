#pragma once
// Price-list rows of a register (cjenici) as the import from the central system stores them, and
// the price-list codes a register carries.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"

// Inserts the row (insert non-zero; priceListCode is not read), or rewrites every column of the
// rows of the record's register with its code and the price-list code (codes compared without
// trailing blanks, bound whole). Nothing is read back. No row to rewrite fails.
int QDbSaveCjenik(DbConnection* conn, const ItemRec* row, int32_t insert, const char* priceListCode, char* errmsg);

// One TextRowRec per price-list code of the register, by code: the register as passed in code,
// the price-list code in code2 (cut to its 9 characters), the number of its rows in number.
int QDbGetBlgCjenici(DbConnection* conn, ListAnchor* out, const char* registerCode, char* errmsg);
