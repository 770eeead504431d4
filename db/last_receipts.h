#pragma once
// The newest document line of one article or component in one cost centre: the template of a new
// line, the carry-over's opening line or the source of the last purchase price. Each reader
// fetches the first row of a newest-first ordering straight into the caller's ItemRec (trimmed);
// when no row comes, the record keeps what the caller put there.
//
// Results: 1 also when no line was found (the caller tests an empty sifra_robe or broj_ulaza),
// except QDbGetGodNabRobe, which gives 1 only for a found line. A failing OPEN or FETCH is always
// 0 with the error text: a cut-off read is never taken for "no receipt". Codes are bound whole.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/db_connection.h"
#include "db/item_row.h"
#include "platform/sql/record.h"

// Newest DRP/DRI line of the year (kind and year prefix), by datum_promjene, then id.
int QDbGetLastRobaUlaz(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code, int32_t year,
                       char* errmsg);
// Newest DRP/DRI line of any year.
int QDbGetLstRobaStav(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code, char* errmsg);
// Newest DRP/DRI line with datum_promjene on or before the date ("dd.mm.yyyy"); the record is
// trimmed also when no line comes.
int QDbGetLastZadCijena(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code,
                        const char* date, char* errmsg);
// Newest component line of the year's DKP/DKI documents posted within the days.
int QDbGetLastKompUlaz(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code, int32_t year,
                       int32_t firstDay, int32_t lastDay, char* errmsg);
// Newest component line of DKP/DKI documents of any year posted within the days.
int QDbGetLstKompUlaz(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code, int32_t firstDay,
                      int32_t lastDay, char* errmsg);
// Newest DRP/DRI line of any year posted within the days; 1 found, 0 none or error.
int QDbGetGodNabRobe(DbConnection* conn, ItemRec* row, const char* costCentre, const char* code, int32_t firstDay,
                     int32_t lastDay, char* errmsg);

namespace db {
// The newest line of every code of the cost centre by one statement, as the reader named beside
// each gives it for one code (of lines of one day, the last entered), by db::CodeKey of the code.
using NewestLines = std::unordered_map<std::string, ItemRec>;
// QDbGetLastZadCijena: DRP/DRI of any year dated on or before the day "dd.mm.yyyy".
int ReadNewestGoodsPurchases(const char* costCentre, const char* date, NewestLines& out, char* errmsg);
// The purchase lines (DRP, DRI of any year) as the index over them names them: a statement can use
// that index only where it names them in just these words.
inline constexpr char kGoodsPurchaseLines[] = "STRLEFT(broj_ulaza, 3) COLLATE brovan_ci IN ('DRP', 'DRI')";
// The lines of trade goods: a group beginning with T, but not the services (TU).
inline constexpr char kTradeGoodsLines[] =
    "STRLEFT(sif_gr, 1) COLLATE brovan_ci = 'T' AND STRLEFT(sif_gr, 2) COLLATE brovan_ci <> 'TU'";
// The same for the named codes only, each found through that index: the cheaper form where the
// caller has its codes at hand.
int ReadNewestGoodsPurchases(const char* costCentre, const char* date, const std::vector<const char*>& codes,
                             NewestLines& out, char* errmsg);
// QDbGetGodNabRobe for the named codes (as the form above): DRP/DRI of any year posted within the days.
int ReadNewestGoodsPurchasesWithin(const char* costCentre, int32_t firstDay, int32_t lastDay,
                                   const std::vector<const char*>& codes, NewestLines& out, char* errmsg);
// QDbGetLastRobaUlaz: DRP/DRI of the year.
int ReadNewestGoodsReceipts(const char* costCentre, int32_t year, NewestLines& out, char* errmsg);
// QDbGetLstKompUlaz: DKP/DKI of any year posted within the days.
int ReadNewestComponentReceipts(const char* costCentre, int32_t firstDay, int32_t lastDay, NewestLines& out,
                                char* errmsg);
// The same with only the given columns of the lines read (ItemRec's fields), each line passed to each:
// the cheaper form where a few columns serve.
int ReadNewestComponentReceipts(const char* costCentre, int32_t firstDay, int32_t lastDay, sql::Fields fields,
                                const std::function<void(const ItemRec&)>& each, char* errmsg);
// The same of every component of every cost centre (cost centres compared without trailing blanks),
// each line passed to each.
int ReadNewestComponentReceiptsOfEachCentre(int32_t firstDay, int32_t lastDay,
                                            const std::function<void(const ItemRec&)>& each, char* errmsg);
}  // namespace db
