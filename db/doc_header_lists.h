#pragma once
// The header lists of the document list dialogs: one family of cursor readers over glava_dokumenta
// and komponente_glava that differ only in their table, key, document kinds, optional flag, search
// and order.
//
// - register documents of one register: orders (ZAK, IRP, IRI, GPI; with the all-documents flag),
//   wholesale documents (PON, IRP, IRI) and day closings (ZAK of a year);
// - documents of one cost centre and year: component documents (komponente_glava: DKP, DKI) and
//   goods receipts (glava_dokumenta: DRP, DRI).
//
// Each order has a plain reader and a search reader (QDScan...): a number or partner search
// lists the rows whose number or partner name begins with the text ("%" and "_" keep their
// pattern meaning); a date search those whose date, as "dd.mm.yyyy", equals the text. The number
// readers of register documents take the five-character prefix (kind and two digits of the year)
// from the caller; the others build the prefixes of their kinds from the year, of which only the
// last two digits count. Keys and search texts are bound whole: a text longer than its column
// finds nothing rather than something else.
//
// Every reader appends one trimmed DocHeaderRec per row to the list (never clearing it) and
// returns 1, or 0 with "Error <cursor> :\n <server message>" in errmsg (kErrMsgSize bytes).
// allDocs 0 lists only the orders without a mark in text_dva; non-zero every order.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

// Orders of a register.
int QDGetLstTemGlNal(DbConnection* conn, ListAnchor* out, int32_t allDocs, const char* prefix, const char* reg,
                     char* errmsg);
// The same statement for the report program: ReportDocHeaderRec rows, no trace lines.
int ReadLstTemGlNalReport(ListAnchor* out, int32_t allDocs, const char* prefix, const char* reg, char* errmsg);
int QDScanLstTemGlNal(DbConnection* conn, ListAnchor* out, int32_t allDocs, const char* prefix,
                      const char* numberText, const char* reg, char* errmsg);
int QDGetLstDatGlNal(DbConnection* conn, ListAnchor* out, int32_t year, int32_t allDocs, const char* reg,
                     char* errmsg);
int QDScanLstDatGlNal(DbConnection* conn, ListAnchor* out, int32_t year, int32_t allDocs, const char* dateText,
                      const char* reg, char* errmsg);
int QDGetLstParGlNal(DbConnection* conn, ListAnchor* out, int32_t year, int32_t allDocs, const char* reg,
                     char* errmsg);
int QDScanLstParGlNal(DbConnection* conn, ListAnchor* out, int32_t year, int32_t allDocs,
                      const char* partnerText, const char* reg, char* errmsg);

// Wholesale invoices and offers of a register.
int QDGetLstTemGlVel(DbConnection* conn, ListAnchor* out, const char* prefix, const char* reg, char* errmsg);
int QDScanLstTemGlVel(DbConnection* conn, ListAnchor* out, const char* prefix, const char* numberText,
                      const char* reg, char* errmsg);
int QDGetLstDatGlVel(DbConnection* conn, ListAnchor* out, int32_t year, const char* reg, char* errmsg);
int QDScanLstDatGlVel(DbConnection* conn, ListAnchor* out, int32_t year, const char* dateText, const char* reg,
                      char* errmsg);
int QDGetLstParGlVel(DbConnection* conn, ListAnchor* out, int32_t year, const char* reg, char* errmsg);
int QDScanLstParGlVel(DbConnection* conn, ListAnchor* out, int32_t year, const char* partnerText,
                      const char* reg, char* errmsg);

// Day closings of a register, highest number first.
int QDGetLstZeGlAuto(DbConnection* conn, ListAnchor* out, const char* prefix, const char* reg, char* errmsg);
int QDScanLstZeGlAuto(DbConnection* conn, ListAnchor* out, const char* prefix, const char* numberText,
                      const char* reg, char* errmsg);

// Component documents of a cost centre and year.
int QDGetListGlaKomp(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstTemGlKom(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);
int QDGetLstParGlKom(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstParGlKom(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);
int QDGetLstDatGlKom(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstDatGlKom(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);

// Goods receipts (calculations) of a cost centre and year.
int QDGetLstTemGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstTemGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);
int QDGetLstParGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstParGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);
int QDGetLstDatGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg);
int QDScanLstDatGlRob(DbConnection* conn, ListAnchor* out, int32_t year, const char* searchText,
                      const char* costCentre, char* errmsg);
