#pragma once
// The report program's readers of book rows and document lines: the purchase inventory book of a
// register for the printed book and the retail-charge printouts, and the lines of one document at
// one VAT rate for the VAT recapitulations (one call per head of head_queries.h).
//
// Each appends one trimmed row per line to the list and returns 1, or 0 with its error text in
// errText (kErrMsgSize bytes); rows read before a FETCH error stay in the list. Keys are bound
// whole; the VAT rate is compared exactly with the stored one.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// InventoryBookRec rows posted under the register whose number carries the year's prefix of one of
// the book's kinds (DRP, DRI, ZAK, IRP, IRI, PKV, POV), by booking date, then number. The cost
// centre is taken and not used. Error "Error popisa_pek_cursor :\n %s".
int QDGetLstTemTgKnjPekRpt(DbConnection* conn, ListAnchor* list, int32_t year, const char* costCentre,
                           const char* registerCode, char* errText);

// ReportItemRec lines of a cost centre's document at the rate. Error "Error reading stav_por_cursor :\n %s".
int QDbGetStavPor(DbConnection* conn, ListAnchor* list, const char* number, const char* costCentre,
                  double vatPercent, char* errText);

// ReportItemRec lines of a register's document at the rate that count as sold trade goods: aktivna
// from 0 to 99, no recipe ('D' mark), group beginning with "T" but not "TU", an article code.
// Error "Error reading por_velstav_cursor :\n %s".
int QDbGetPorVelStav(DbConnection* conn, ListAnchor* list, const char* number, const char* registerCode,
                     double vatPercent, char* errText);

}  // namespace mirvex
