#pragma once
// The report program's item sums of production orders, retail charges, returns, wholesale issues
// and deliveries: the lines of one document, or of the day closings, wholesale invoices (IRP, IRI)
// and manual orders (GPI) posted within a range of days, summed per cost centre and article.
//
// Rows are ReportItemRec with sifra_mjesta_troska, sifra_robe, roba, kolicina (the sum), prodajna
// (the quantity-weighted average price; the price itself in QDbGetStavPcPkv), posto_poreza,
// posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena and, where a member
// says so, aktivna or sifra_partnera; the members of one document also set broj_ulaza to it.
// Rows come by cost centre and article (then the other grouped columns). Lines of trade goods
// (group beginning with "T"), recipe-marked articles and negative aktivna are left out of the
// sales lines; component lines count whatever they are.
//
// A range takes its first and last posting day as yyyymmdd (both inclusive) and reads the
// documents numbered in the first day's year only ("ZAK24", "IRP24", "IRI24", "GPI24" for a day of
// 2024): the books are kept per work year. Each returns 1, or 0 with "Error reading <cursor> :\n
// %s" in errText (kErrMsgSize bytes); rows read before a FETCH error stay. Keys are bound whole.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// Production-order items, any aktivna from 0, one row per activity (aktivna).
int QDbGetNalogStavkeRpt(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                         char* errText);
int QDbGetStOdDoNal(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                    const char* registerCode, char* errText);
// The same over a cost centre's lines.
int QDbGetStOdDoMt(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                   const char* costCentre, char* errText);
// Production-order items, any aktivna from 0 summed together, one row per partner (sifra_partnera).
int QDbGetStavNalog(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText);
// Production-order items, any aktivna from 0 summed together.
int QDbGetStOdDoNalog(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText);
int QDbGetStPartNalog(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, const char* partner, char* errText);
// Component lines of a document, one row per partner.
int QDbGetKompNalogRpt(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                       char* errText);

// Retail charge: sold and returned lines (aktivna 0 to 101).
int QDbGetStavPkv(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                  char* errText);
// The same, one row per selling price.
int QDbGetStavPcPkv(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText);
// Lines returned to retail (aktivna 101).
int QDbGetPovrPkv(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                  char* errText);
// Lines issued to wholesale (aktivna 102).
int QDbGetVelStavke(DbConnection* conn, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText);
int QDbGetPkvOdDo(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                  const char* registerCode, char* errText);
int QDbGetPkvPovrOdDo(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText);
int QDbGetPkvVeleOdDo(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText);
// The delivery notes of a period: the same rows as QDbGetPkvOdDo.
int QDbGetDostOdDo(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                   const char* registerCode, char* errText);

// The documents (register and number) of a cost centre with lines that QDbGetStOdDoMt counts, as
// TextRowRec lines of text: references "<register>-<number>" joined by ", ", a line closed as
// soon as it is longer than 75 characters, the rest on the last line (also after a FETCH error).
// Error "Error reading DocOdDo_mt_cursor :\n %s".
int QDbGetDocOdDoMt(DbConnection* conn, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                    const char* costCentre, char* errText);

}  // namespace mirvex
