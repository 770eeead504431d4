#pragma once
// Database helpers around document numbers (kind code, two-digit year, 7-digit serial, 12
// characters): deleting the last document of a series, the supplier-invoice check of component
// receipts, and the list of day closings (kind ZAK) since a date.
//
// The Kalk functions serve the calculations of received trade goods (glava_dokumenta,
// stavke_dokumenata), the Prim functions the component receipts (komponente_glava,
// komponente_stavke). A document may be deleted only when it is the highest number of its series
// in its cost centre and has no lines.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

inline constexpr size_t kDocNumberLength = 12;

// One day closing as the Z-reading check reads it.
struct ZakListRow {
    char sifra_blagajne[11];
    char broj_ulaza[20];
    char datum_promjene[16];  // "dd.mm.yyyy"
};

inline constexpr sql::Field kZakListFields[] = {
    sql::Col<&ZakListRow::sifra_blagajne>("sifra_blagajne"),
    sql::DateCol<&ZakListRow::datum_promjene>("datum_promjene"),
    sql::Col<&ZakListRow::broj_ulaza>("broj_ulaza"),
};

// number: in, any number of the series; out, the highest one. 1 found; 0 for a number that is not
// 12 characters (nothing asked), an empty series, an error or a stored maximum of another length.
int QdbGetLastKalkTem(DbConnection* conn, char (&number)[20], const char* costCentre, char* errmsg);
// 1 when the document has no lines; 0 with "Error postoje stavke n=%d" or an error.
int QdbCheckKalkStavke(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);
// Deletes the document header; a header that is not there fails.
int QdbDeleteKalkTem(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);

int QdbGetLastPrimTem(DbConnection* conn, char (&number)[20], const char* costCentre, char* errmsg);
int QdbCheckPrimStavke(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);
int QdbDeletePrimTem(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);

// 1 when no component receipt of the cost centre carries the supplier invoice number; 0 when one
// does, and also when the database cannot be asked.
int QDbGetKompDocByInvoice(DbConnection* conn, const char* invoiceNumber, const char* costCentre, char* errmsg);
// Whether a component receipt of any cost centre carries the invoice number: 1 none, 2 one does,
// 0 when the database cannot be asked (errmsg).
int QDbKompInvoiceTaken(DbConnection* conn, const char* invoiceNumber, char* errmsg);

// Appends the day closings dated on or after the date ("dd.mm.yyyy"), ordered by register and
// number.
int QDbGetLstZak(DbConnection* conn, ListAnchor* list, const char* date, char* errmsg);
