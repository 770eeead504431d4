#pragma once
// The price arithmetic of a selling line (wholesale documents, production orders): the row
// recompute of a line list, the line calculator (quantity, VPC, discount, MPC) and the totals with
// their recapitulation per pair of rates. All symbols are per unit of quantity: W cijena_pr,
// R rabat_ulaz_izlaz, B porezna_osnovica, C cijena_popusta, M prodajna, F the return fee,
// K cijena_dva, m marza.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/list.h"
#include "db/item_row.h"

// The year of a date "dd.mm.yyyy": its last four characters.
int32_t YearOfDateText(const char* date);

double SellingFee(const ItemRec& line);  // F = pieces × price per piece

// W from B: W := B × 100 / (100 − R) when W is not 0 (a discount of 100 % keeps W, which would
// otherwise be divided by zero); R := 0 and W := B when W is 0.
void SellingVpcFromBase(ItemRec& line);

// What a line list shows for a line: B from M less the fee (TaxSplit, 5 decimals), then W.
void SellingRowRecompute(ItemRec& line);

// B from W (W ≤ 0 takes the net of M), then C and M from B.
void SellingBaseFromVpc(ItemRec& line);

// The line as a line dialog opens it: no consumption tax; a new line starts from its selling price
// (W := 0); resetDiscount: R := 0 and, atCost, W := K and m := 0; then B from W.
void SellingLineStart(ItemRec& line, bool newLine, bool resetDiscount, bool atCost);

// The four fields that feed the line.
struct SellingLineTyped {
    double quantity = 0;
    double vpc = 0;
    double discount = 0;
    double mpc = 0;
};
inline constexpr int kCodeQuantity = 4;
inline constexpr int kCodeVpc = 6;
inline constexpr int kCodeDiscount = 8;
inline constexpr int kCodeMpc = 24;
inline constexpr int kCodeDisplay = 99;
// Runs one calculator code on the line; any other code changes nothing.
void SellingLineCalc(ItemRec& line, int code, const SellingLineTyped& typed);

// The display table of a line dialog, top to bottom (15 texts, FormatFixedComma).
std::array<std::string, 15> SellingLineDisplay(const ItemRec& line);

// The first refusal of OK ("Unesi količinu !!!!", ...), or null when the line may be stored.
const char* SellingLineRefusal(const ItemRec& line);

struct SellingTotals {
    double purchase = 0;    // Σ K × quantity of the lines that have a cost
    double discount = 0;    // Σ R2(quantity × (W − B))
    double vatBase = 0;     // base of the groups with a VAT rate
    double vat = 0;
    double withoutVat = 0;  // base of the groups at 0 %
    double consTax = 0;
    double fee = 0;
    double total = 0;       // gross of all groups
    int entries = 0;
    std::string problems;   // "ok:" when nothing was reported
    std::string recap;      // "Pregled izračuna:\r\n" and one line per entry
};

// The totals of the lines. cost, when given, prices each line first and tells whether the line
// has a purchase cost at all (without it every line has); progress, when given, is told each line
// ("%s - %s").
SellingTotals SumSellingLines(ListAnchor* lines, const std::function<bool(ItemRec&)>& cost = {},
                              const std::function<void(const std::string&)>& progress = {});
