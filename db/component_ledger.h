#pragma once
// The component ledger: movements of one component per posting day, document and register; the
// registers of its movement card with the earliest unbooked register document of the year; and
// the summed component lines of one register document.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

// Active lines (aktivna >= 0) of the component in the cost centre posted within the days, one
// ItemRec per day, document and register: kolicina the sum, cijena_dva the quantity-weighted price
// (the plain sum of quantity x price when the quantities sum to 0). By posting day.
int QDbGetKrmKomp(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* componentCode,
                  int32_t firstDay, int32_t lastDay, char* errmsg);

// Appends RegisterCommRec nodes: the registers of the list (codes separated by blanks) that stand
// in komunikacije and do not begin with P, with their description; then every other register that
// posted the component in the cost centre during the year, with its code only. Then the earliest
// unbooked document (blank text_dva) of the year over the listed registers, in list order on equal
// dates: its date, register and number go to the outputs; with none, the date is 1 January of the
// next year, the register the first of the list and the number empty. Outputs: date char[16],
// register char[11], document char[24].
int QDbGetBlagKrm(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* componentCode,
                  const char* registerList, int32_t year, char* date, char* registerCode, char* documentNumber,
                  char* errmsg);

// Every line of the register's document, one ItemRec per cost centre, component and the other
// grouped columns, with the quantity-weighted prodajna; broj_ulaza and sifra_blagajne are the
// arguments.
int QDbGetKompNalog(DbConnection* conn, ListAnchor* list, const char* documentNumber, const char* registerCode,
                    char* errmsg);
