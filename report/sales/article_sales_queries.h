#pragma once
// The report program's sales by article: the archived sales lines of one register over a run of
// day closings, summed per article (ReportItemRec: sifra_robe, kolicina the quantity sold, prodajna
// the quantity-weighted average price, roba). Rows are grouped by article code, group, subgroup and
// name, so an article sold under two subgroups gives two rows, and come in that order.
//
// The fourteen members differ only in their filter. Unless a member says otherwise it counts the
// lines with aktivna 0 to 99 and no recipe mark. A line without an article code never reaches the
// list; a code arrives trimmed on both sides. Each returns 1, or 0 with
// "Error reading <cursor> :\n %s" in errText (kErrMsgSize bytes). Keys are bound whole.

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// Recipe-marked lines with any aktivna from 0 (arh1_mstav_cursor).
int QDbGetArhMStav1(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText);
// Lines without a recipe mark whose aktivna is 100 or more (arh2_mstav_cursor).
int QDbGetArhMStav2(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText);
// One article.
int QDbGetArhMStav3(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* article, char* errText);
int QDbGetArhMStav4(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* subgroup, const char* priceList,
                    char* errText);
int QDbGetArhMStav5(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* subgroup, char* errText);
int QDbGetArhMStav6(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* priceList, char* errText);
int QDbGetArhMStav7(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* subgroup, const char* priceList, char* errText);
int QDbGetArhMStav8(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, char* errText);
int QDbGetArhMStav9(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* subgroup, char* errText);
int QDbGetArhMStav10(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* priceList, char* errText);
// No filter.
int QDbGetArhMStav11(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText);
// Trade goods other than services: group beginning with "T" but not "TU".
int QDbGetArhTrgMStav(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText);
// Services: group beginning with "TU".
int QDbGetArhUslMStav(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText);
// One operator's lines.
int QDbGetArhOperMStav(DbConnection* conn, ListAnchor* list, const char* firstClosing,
                       const char* lastClosing, const char* registerCode, const char* operatorCode,
                       char* errText);

}  // namespace mirvex
