#pragma once
// The report program's day closings of a date, the active recipe version of a cost centre and
// the description of a cost centre (its own functions beside the main program's of the same
// names, with their own texts).

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// TextRowRec rows (code: register, number: closing number, text: the date "dd.mm.yyyy") of the
// closings (numbers beginning with "ZAK") made on the date, also those stored with a time of day,
// by register and number. Error "Error reading lst_zakdan_cursor :\n %s".
int QDbGetLstZakDan(DbConnection* conn, ListAnchor* list, const char* date, char* errText);

// The condition on glava_dokumenta's columns of those closings, the day bound by DayRange as @p1
// and @p2.
inline constexpr char kDayClosingsWhere[] =
    "STRLEFT(broj_ulaza, 3) COLLATE brovan_ci = 'ZAK' AND datum_promjene >= @p1 AND datum_promjene < @p2";

// The number of the cost centre's active recipe version for the status (0 for none stored). No
// active version, or a failure: version -1, result 0 and "Error  SQL INSERT QDbNormId \n %s".
int QDbGetIfMtActiv(DbConnection* conn, const char* costCentre, const char* status, int32_t* version,
                    char* errText);

inline constexpr size_t kOpisMtSize = 140;

// The cost centre's description (right-trimmed; "" for none stored) into description, which holds
// kOpisMtSize bytes. A missing cost centre or a failure puts "Error get MT description !!" there,
// the text the reports print, and gives 0 with errText left empty.
int QDbGetOpisMt(DbConnection* conn, const char* costCentre, char* description, char* errText);

}  // namespace mirvex
