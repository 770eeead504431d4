#pragma once
// The copy of a whole document to another cost centre in one transaction: the new header, all its
// lines in list order, and the mark of the source header(s) of that number and cost centre:
// broj_fakture := the given link, vezni_dokument := "MS ->" followed by its characters 6 to 20
// (also when it was empty or NULL). A source whose vezni_dokument begins with 'M' (transferred
// already, also by another client since it was read) is not marked and fails the copy. Either all three are stored or nothing is (in the writer's own
// transaction; with the caller-owns-transaction flag the caller rolls back). No id is read back.
//
// Source number, source cost centre and the link are bound whole: a text longer than its column
// finds no source or is refused, never cut. A new number that its series holds already leaves the
// engine's unique-key code in SqlLastCode (sql::IsUniqueViolation), so the caller can draw again.

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"

// Component documents: komponente_glava and komponente_stavke.
int QDbInsAllTemPrimk(DbConnection* conn, const DocHeaderRec* header, const ListAnchor* lines,
                      const char* sourceNumber, const char* sourceCostCentre, const char* sourceLink, char* errmsg);
// Goods documents: glava_dokumenta and stavke_dokumenata.
int QDbInsAllTemKalk(DbConnection* conn, const DocHeaderRec* header, const ListAnchor* lines,
                     const char* sourceNumber, const char* sourceCostCentre, const char* sourceLink, char* errmsg);
