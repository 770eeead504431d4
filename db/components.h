#pragma once
// The components (komponente, one row per component code, the columns of ItemRec): the list, the
// search by code or name prefix, the deletion by id and the save of one component.
//
// The readers append trimmed rows (trailing blanks and tabs) and, when allRows is 0, stop after 51
// rows with a row whose sifra_robe is "<break>". Their int argument before it is not read.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"

inline constexpr char kBreakRowCode[] = "<break>";

// Every component, by code.
int QDbGetKomponente(DbConnection* conn, ListAnchor* out, int32_t unused, int32_t allRows, char* errmsg);
// The components whose code (byCode non-zero; by code) or name (by name) begins with the text;
// "%" and "_" keep their pattern meaning.
int QDbGetTraKompon(DbConnection* conn, ListAnchor* out, int32_t unused, const char* searchText, int32_t byCode,
                    int32_t allRows, char* errmsg);
int QDbDelStaKompon(DbConnection* conn, int32_t id, char* errmsg);

// A new component (isNew non-zero) is refused with "Šifra komponente (<code>)već postoji" when its
// code (compared without trailing blanks) exists, and with the count's error text when that count
// fails; the table's unique code stops two clients saving one code at once. An existing component
// is found by its code and takes all 69 values of the record.
int QDbSaveKomponen(DbConnection* conn, const ItemRec* component, int32_t isNew, char* errmsg);
