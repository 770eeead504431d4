#pragma once
// Writers of document lines: component documents (komponente_stavke) and goods documents
// (stavke_dokumenata). Each runs in its own transaction unless the connection's
// caller-owns-transaction flag is set; then it neither begins, commits nor rolls back, so a caller
// can put several of them (a whole renumbering, a booking) into one transaction of its own.
// On success errmsg holds the function's name; every statement that meets no row fails.

#include <cstdint>

#include "common/db_connection.h"
#include "db/item_row.h"

// Insert a line with every column of the record; the record's id receives the new line's id (given
// by the database inside the writer's transaction), whatever it held. A missing id fails with
// "Error SQL INSERTA <name> :\n ...".
int QDbSavKomStavke(DbConnection* conn, ItemRec* line, char* errmsg);
int QDbInsKalkStavke(DbConnection* conn, ItemRec* line, char* errmsg);

// Rewrite every column of the line found by the record's id.
int QDbUpdateKomStav(DbConnection* conn, const ItemRec* line, char* errmsg);
int QDbUpdateKalkStav(DbConnection* conn, const ItemRec* line, char* errmsg);

// Set the position (prioritet_popusta) of one line.
int QDbUpdateOrder(DbConnection* conn, int32_t lineId, int32_t position, char* errmsg);
int QDbUpdateKalkOrder(DbConnection* conn, int32_t lineId, int32_t position, char* errmsg);

// Stamp the journal number (dnevnik_knjizenja) on every line of a document, active or not: by
// number and cost centre, or (QDbSetDnevnikStKalkBlg) by number and register. Number and code are
// bound whole. A document without such lines fails.
int QDbSetDnevnikStKalk(DbConnection* conn, const char* documentNumber, const char* costCentre, int32_t journal,
                        char* errmsg);
int QDbSetDnevnikStKalkBlg(DbConnection* conn, const char* documentNumber, const char* registerCode,
                           int32_t journal, char* errmsg);
int QDbSetDnevnikStKomp(DbConnection* conn, const char* documentNumber, const char* costCentre, int32_t journal,
                        char* errmsg);
