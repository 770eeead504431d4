#pragma once
// Writers of whole document headers and of their totals, each in its own transaction unless the
// connection's caller-owns-transaction flag is set (then the caller commits or rolls back).
//
// Insert: adds the header with every column of the record and puts the new row's id (given by the
// database inside the writer's transaction) into the record's id; nothing else of the record
// changes. An id that does not come back fails with "Error <name>  get MAX(id) :\n ...". A number
// that its series holds already is refused by the table: nothing is inserted, the error text is
// the insert's, and SqlLastCode keeps the engine's unique-key code (sql::IsUniqueViolation), so
// the caller can draw the next number and try again.
//
// Save: rewrites every column of the header found by its id, then copies the header's
// datum_promjene, sifra_partnera and dnevnik (as dnevnik_knjizenja) onto the document's lines:
// those with its broj_ulaza under its cost centre (component documents, calculations) or its
// register (orders, wholesale documents). A header that is not found fails; a document without
// lines saves.

#include "common/db_connection.h"
#include "db/doc_header.h"

// Component documents: komponente_glava, lines komponente_stavke by cost centre.
int QDbInsTemPrimk(DbConnection* conn, DocHeaderRec* header, char* errmsg);
int QDbSavTemPrimk(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
// Calculations: glava_dokumenta, lines stavke_dokumenata by cost centre.
int QDbInsTemKalk(DbConnection* conn, DocHeaderRec* header, char* errmsg);
int QDbSavTemKalk(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
// Orders: glava_dokumenta, lines by register.
int QDbInsTemNalog(DbConnection* conn, DocHeaderRec* header, char* errmsg);
int QDbSavTemNalog(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
// Wholesale documents: glava_dokumenta, lines by register.
int QDbInsTemFakt(DbConnection* conn, DocHeaderRec* header, char* errmsg);
int QDbSavTemTrg(DbConnection* conn, const DocHeaderRec* header, char* errmsg);

// Totals of a header found by its id: dnevnik, the fourteen totals vri_nabave ... vri_priznati_iznis,
// text_jedan, dec_jedan and promjenjivost, as the record holds them. A header that is not found
// fails.
// Component documents (komponente_glava).
int QDbSetChanged(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
// Calculations and wholesale documents (glava_dokumenta), also maticni_id_podkupca (the charge of
// the purchase inventory book).
int QDbSetKalkChange(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
int QDbSetVeleChange(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
// As QDbSetVeleChange, and moves the document to the record's cost centre.
int QDbSetVeleValue(DbConnection* conn, const DocHeaderRec* header, char* errmsg);
