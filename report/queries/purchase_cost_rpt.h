#pragma once
// The report program's purchase-cost helpers for its calculation reports: a date comparison and the
// purchase cost of item rows (ReportItemRec), from the last goods receipt of a trade article or
// from the recipe of a product. They write cijena_dva, marza (margin over cijena_dva) and, for a
// single row, the status text opis_popusta; result 1 or 0 with the text in errmsg. The period of
// the receipts runs from 1 January of the year to the date ("dd.mm.yyyy").

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"
#include "db/purchase_cost.h"

namespace mirvex {

// Newest prices by code (db::CodeKey) of one cost centre, one statement for all its codes; the
// components' from their newest DKP/DKI lines posted within the days.
using db::NewestPrices;
using db::ReadNewestComponentPrices;
// The newest DKP/DKI line of every component in every cost centre posted within the days (what
// QDbGetLstKompUlaz reads for one), by (trimmed cost centre, db::CodeKey of the code): its purchase
// price and VAT rate. One statement for all; of lines of one day, the last entered.
struct NewestReceipt {
    double price;
    double vatRate;
};
using NewestReceipts = std::map<std::pair<std::string, std::string>, NewestReceipt>;
int ReadNewestComponentReceipts(int32_t firstDay, int32_t lastDay, NewestReceipts& out, char* errmsg);
// Every ReportItemRec row of the list at its component's newest receipt within the days: cijena_dva
// and posto_poreza from it, or price and VAT 0 without one. A failed read is shown once (the host's
// message box); the rows then keep their VAT rate and get price 0.
void PriceAtNewestComponentReceipts(ListAnchor* rows, int32_t firstDay, int32_t lastDay);
// The prodajna of the newest DRP/DRI line of each article of any year dated on or before the day
// "dd.mm.yyyy" (what QDbGetLastZadCijena reads for one article; equal dates: the higher id).
int ReadNewestGoodsPrices(const char* costCentre, const char* date, NewestPrices& out, char* errmsg);

// Negative when the first date is earlier, 0 on the same day, positive when later (by the day
// number of common/dates.h); a text that does not parse counts as 0.
int DateCompareRpt(const char* first, const char* second);

// The newest DRP/DRI price of the row's article in its cost centre. None: cijena_dva and marza 0,
// "Nema ulaza ?", 0 and "Error, ne postoji ulaz za komponentu MT=...".
int CalcKompUlazRpt(DbConnection* conn, ReportItemRec* row, const char* date, int32_t year, char* errmsg);
// Its text for a row without a purchase (the text a row that CalcKompUlazOfEachOf gives 0 gets).
void NoGoodsPurchaseText(const ReportItemRec& row, char* errmsg);

// The recipe cost of the row's product (version -1: the active one), the recipe lines appended to
// the list. The walk ends at the first component without a receipt: 0, the cost so far, the status
// "Error <code>," and its text.
int CalcNormNabavnaRpt(DbConnection* conn, ReportItemRec* row, ListAnchor* recipeLines, const char* date,
                       int32_t year, int32_t version, char* errmsg);
// The same (the active version) from reads shared by the rows of one report, so that pricing many
// rows reads each cost centre's version, recipes and receipts once.
int CalcNormNabavnaRpt(db::RecipeCostReads& reads, ReportItemRec* row, ListAnchor* recipeLines, char* errmsg);

// The recipe cost of every row of the list (ReportItemRec nodes, expected in cost-centre order):
// the active version of each run of one cost centre into id, then each row's cost and margin. The
// recipe lines and newest receipts are read with one statement per cost centre and version, not
// per row; recipeLines holds the last walked row's lines. The first failure ends the walk; later
// rows keep their values.
int CalcListNormNabavna(DbConnection* conn, ListAnchor* rows, ListAnchor* recipeLines, const char* date,
                        int32_t year, char* errmsg);

}  // namespace mirvex
