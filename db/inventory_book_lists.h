#pragma once
// Lists of the purchase inventory book: the rows of one cost centre whose numbers belong to one
// year (the kinds DRP, DRI, ZAK, IRP, IRI, PKV, POV of its two digits), all of them or those whose
// number or description begins with a text ("%" and "_" keep their pattern meaning) or whose
// posting date, as "dd.mm.yyyy", equals a text; ordered by posting date and number. The register
// variants (...Pek) also take the rows posted under the register, of any cost centre.
//
// Every reader appends one trimmed InventoryBookRec per row (never clearing the list) and returns
// 1, or 0 with "Error <cursor> :\n <server message>". Keys and texts are bound whole.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

int QDGetLstTemTgKnj(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstTemTgKnj(DbConnection* conn, ListAnchor* out, int32_t year, const char* numberText,
                      const char* costCentre, char* errmsg);
int QDScanLstParTgKnj(DbConnection* conn, ListAnchor* out, int32_t year, const char* descriptionText,
                      const char* costCentre, char* errmsg);
int QDGetLstDatTgKnj(DbConnection* conn, ListAnchor* out, int32_t year, const char* dateText, const char* costCentre,
                     char* errmsg);

int QDGetLstTemTgKnjPek(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre,
                        const char* registerCode, char* errmsg);
int QDScanLstTemTgKnjPek(DbConnection* conn, ListAnchor* out, int32_t year, const char* numberText,
                         const char* costCentre, const char* registerCode, char* errmsg);
int QDScanLstParTgKnjPek(DbConnection* conn, ListAnchor* out, int32_t year, const char* descriptionText,
                         const char* costCentre, const char* registerCode, char* errmsg);
int QDGetLstDatTgKnjPek(DbConnection* conn, ListAnchor* out, int32_t year, const char* dateText,
                        const char* costCentre, const char* registerCode, char* errmsg);

// The book's window and its printouts list the same rows: with joint cost centres (`bJointMt`) the
// book of a shop's cost centre (a code beginning with "6") also takes the rows posted under its
// default register, whatever their cost centre; otherwise only the cost centre's rows.
bool InventoryBookTakesRegisterRows(bool jointCostCentres, const char* costCentre);

// The whole year's book of a cost centre as its window lists it: the register variant when
// InventoryBookTakesRegisterRows, otherwise the cost centre's rows.
int ReadInventoryBookYear(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre,
                          const char* registerCode, bool jointCostCentres, char* errmsg);

// The register's rows of a document number (a day closing) and of its retail charge and return
// (the same number with PKV or POV in place of its kind). A number shorter than three characters
// is refused.
int QDKnjgaPopiPoDocum(DbConnection* conn, ListAnchor* out, const char* number, const char* registerCode,
                       char* errmsg);
