#pragma once
// The lines of one component document (komponente_stavke) or goods document (stavke_dokumenata):
// every column, in line order (prioritet_popusta), and the deletion of one line by its id.
//
// The readers append one trimmed ItemRec per line to the list (never clearing it) and return 1,
// or 0 with "Error reading <cursor> :\n ..." when the cursor cannot be opened. Document number and
// cost centre are bound whole.
//
// The deletes run in their own transaction unless the caller owns one; a line that does not
// exist fails. On success errmsg holds the function's name.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

int QDbGetKompStavke(DbConnection* conn, ListAnchor* out, const char* documentNumber, const char* costCentre,
                     char* errmsg);
int QDbGetKalkStavke(DbConnection* conn, ListAnchor* out, const char* documentNumber, const char* costCentre,
                     char* errmsg);

int QDbDelUlaStKomp(DbConnection* conn, int32_t lineId, char* errmsg);
int QDbDelUlaStKalk(DbConnection* conn, int32_t lineId, char* errmsg);
