#pragma once
// The live calculators of a received line: the calculation line (dialog 559, CalcLineCalc) and the
// component receipt line (dialog 544, CompLineCalc). Each pass takes the code of the field that was
// left and its typed value, derives what depends on it, then rebuilds the line's prices. They work
// on the line record and the dialog's working values only, so they are tested without a display.
//
// A value derived through a zero divisor (quantity, value or purchase price 0) keeps what it held.

#include <string>

#include "common/number.h"
#include "db/item_row.h"

// The values a line dialog keeps besides the record; all 0 at opening.
struct LineCalcState {
    double brutto = 0;           // B: kolicina + tara, typed
    double tarePct = 0;          // T (TP): tare in percent of brutto
    double valueNet = 0;         // VN (VB): invoice value without VAT
    double valueGross = 0;       // VV (VS): invoice value with VAT
    double supplierCostPct = 0;  // ZTD %
    double buyerCostPct = 0;     // ZTK %
    double rebateNet = 0;        // rebate amount without VAT (field 2152)
    double rebateGross = 0;      // rebate amount with VAT (field 2149)
    double marginUnit = 0;       // MP, the calculation line's margin per unit
    int rebateEntry = 0;         // 0: the amount is typed without VAT, 1: with VAT
};

// The gross-quantity fields after a pass.
enum class TareFields {
    Unchanged,
    Direct,  // quantity typed: tare and percentage disabled, brutto enabled
    Brutto,  // brutto typed: tare and percentage enabled, brutto disabled, focus to the percentage
};

struct LineCalcOutcome {
    TareFields tare = TareFields::Unchanged;
    bool needsWholesalePrice = false;  // a margin price without wholesale price: "Unesi nabavnu cijenu !!"
    bool focusRetail = false;          // after the margin percentage
};

// Field codes: the argument of a pass when the field is left.
namespace linecode {
inline constexpr int kOpening = 0;  // component line: opening and the VAT check box
inline constexpr int kBrutto = 1;
inline constexpr int kTare = 2;
inline constexpr int kTarePct = 3;
inline constexpr int kQuantity = 4;
inline constexpr int kWholesalePrice = 5;
inline constexpr int kValueNet = 6;
inline constexpr int kValueGross = 7;
inline constexpr int kRebatePct = 8;
inline constexpr int kSupplierCost = 9;
inline constexpr int kSupplierCostPct = 10;
inline constexpr int kDepositPrice = 11;
inline constexpr int kDepositPieces = 12;
inline constexpr int kRebateNet = 14;
inline constexpr int kRebateGross = 15;
inline constexpr int kBuyerCost = 20;
inline constexpr int kBuyerCostPct = 21;
inline constexpr int kMarginUnit = 22;
inline constexpr int kMarginPct = 23;
inline constexpr int kRetailPrice = 24;
}  // namespace linecode

// An existing line opens with brutto and both invoice values from the record.
void OpenLineState(const ItemRec& line, bool newLine, LineCalcState* state);

// One pass of the calculation line: the code's step, then cijena_pr, cijena_dva, the margin price,
// porezna_osnovica, cijena_popusta and prodajna (2 decimals) from the margin percentage.
LineCalcOutcome CalcLineCalc(ItemRec* line, LineCalcState* state, int code, double typed);

// One pass of the component receipt line: the code's step, then cijena_pr, cijena_dva,
// cijena_popusta and prodajna (2 decimals) = deposit + purchase price with VAT.
LineCalcOutcome CompLineCalc(ItemRec* line, LineCalcState* state, int code, double typed);

// "Prodajna vrijednost (MPV = 13,00 * 2,000)" of the component line.
std::string RetailValueLabel(const ItemRec& line);

