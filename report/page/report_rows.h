#pragma once
// Helpers of the report program over the rows its queries deliver: the item record in its own
// layout, the two amounts of a posted
// order's "VPV/MPV" text, and the tax recapitulation per group code and pair of rates (with the
// group's description from grupiranje) and its merge into one row per first rate.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/tax.h"
#include "db/item_row.h"

namespace mirvex {

inline constexpr size_t kGroupDescriptionSize = sizeof(TaxRecapRow::groupDescription);

// The amount after (before) the first "/" of a text such as "1234.50/1500.00". The text is first
// right-trimmed in place (a final line break, then blanks). An empty text, one beginning with 'T',
// one without a slash or without a number in the wanted part gives 0.0; so does a number out of
// range. The number is the longest leading decimal of the part after its leading blanks ("2/3"
// after the slash reads 2).
double GetValueAfterSlash(char* text);
double GetValueBeforeSlash(char* text);

// closing 0: adds gross and fee to the TaxRecapRow of the two rates and the group code (rates and
// code compared exactly), or appends one whose description QDbGetGrupiranjeOpis fills (empty when
// the group is not found). closing non-zero: the closing pass of TaxRecapAdd on every row (the
// other arguments are ignored). Always 1.
int ListGroupByKey(ListAnchor* list, double rate1, double rate2, double gross, double fee, const char* code,
                   int32_t closing);

// Adds the row's base, first tax and gross to the list's row of its first rate (exact comparison),
// or appends a row of just these four; second rate, second tax and fee stay 0. Always 1.
int ListMergeSum(ListAnchor* list, const TaxRecapRow* row);

// The printed amounts of one closed recapitulation row, each rounded to 2 decimals: gross (base +
// VAT + consumption tax), base, consumption tax and deposit; the VAT is gross - tax - base, so the
// three printed parts always add up to the printed gross.
struct TaxRecapAmounts {
    double gross;
    double base;
    double consumption;
    double deposit;
    double vat;
};
TaxRecapAmounts TaxRecapAmountsOf(const TaxRecapRow& row);

// The column band of the recapitulation by rates and code, tabbed for five stops.
inline constexpr char kTaxRecapBand[] = "Mt\t Stopa[%]\t Osnovica[Kn]\t PDV[Kn]\t Iznos[Kn]\t";

// The tabbed lines of a closed recapitulation (TaxRecapRow, keyed by code), for five stops: per row
// code, VAT rate, base, VAT and gross, and under a row with consumption tax a line of code, "PP" and
// its rate, "[%]", "  -->" and the tax. Without withCode the code column is left out (four stops).
// depositSum receives the sum of the rows' deposits.
std::vector<std::string> TaxRecapLines(const ListAnchor* recap, double* depositSum, bool withCode = true);

// The description of a grouping (kGroupDescriptionSize bytes), right-trimmed; of several groupings
// with the code, the one with the lowest id. 1 found; 0 when none is found or the read fails, the
// buffer then untouched (a server error is left in SqlErrorText).
int QDbGetGrupiranjeOpis(DbConnection* conn, const char* code, char* description);

}  // namespace mirvex

// The main program's item record in the report program's layout (opis_popusta cut at a character).
ReportItemRec ToReportItem(const ItemRec& rec);
