#pragma once
// The report program's sums over a register's lines filed under day closings: the products sold
// and the components used per cost centre and article, and the sold quantities per selling price,
// VAT and consumption-tax rate, group and packaging deposit (over a run of closings, or one).
//
// Rows are ReportItemRec with the fields each function names. Each returns 1, or 0 with
// "Error reading <cursor> :\n %s" in errText (kErrMsgSize bytes); rows read before a FETCH error
// stay in the list. Keys are bound whole.

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// Products sold (group not beginning with "T", no recipe mark, any aktivna from 0): per cost
// centre, article, name, rates, unit and deposit; sifra_mjesta_troska, sifra_robe, roba, kolicina,
// prodajna (the average price), posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada,
// nak_jedinicna_cijena. By cost centre and article (then the other grouping columns).
int QDbGetStProiNalog(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText);

// Component lines (whatever their activity) summed as QDbGetStProiNalog and per partner too
// (sifra_partnera).
int QDbGetKompUporaba(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText);

// Sold quantity (kolicina) per prodajna, posto_poreza, posto_potrosnje, sif_gr,
// nak_jedinicna_cijena and nak_broj_komada of the lines with aktivna 0 to 100 and no recipe mark,
// in no set order.
int QDbGetArhPorStav(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText);
// The same for one closing.
int QDbGetSkupniPorStav(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                        char* errText);
// The same for every day closing of the date (those QDbGetLstZakDan lists, in its order) in one
// statement, each closing's rows by prodajna, the rates, group and deposit. Error
// "Error reading skupni_porstav_cursor :\n %s".
int QDbGetDaySkupniPorStav(DbConnection* conn, ListAnchor* list, const char* date, char* errText);

}  // namespace mirvex
