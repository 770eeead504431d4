#pragma once
// The running stock of one item's ledger, row by row in posting order: entries and usage, the moving
// average price of the entries, the last entry price and the stock and its value after each row.
// The cards, the component usage recapitulation and the material card walk their rows through it.

#include "common/decimal_sum.h"

namespace cards {

// A component line is an entry when its document number begins with 'D'; every other is usage.
bool IsComponentEntry(const char* document);
// A goods line is an issue when its document number begins with 'Z' or 'I'; every other is an entry.
bool IsGoodsIssue(const char* document);

// What one row did and left.
struct LedgerStep {
    bool entry = false;
    double quantity = 0;  // the row's own quantity
    double price = 0;     // an entry's own price; usage: the average price it leaves at
    double vat = 0;       // an entry's own rate; usage: the rate of the last entry before it (0: none)
    double stock = 0;     // after the row
    double average = 0;   // after the row
    double value = 0;     // stock x average, unrounded
};

class LedgerWalk {
  public:
    LedgerStep Step(bool entry, double quantity, double price, double vat);

    double entries = 0;
    double usages = 0;
    double average = 0;
    double lastEntryPrice = 0;
    double stock = 0;
    double value = 0;
    double vat = 0;

  private:
    // Decimal totals: a stock that came back to nothing is 0, not -0.000.
    DecimalSum entryTotal_;
    DecimalSum usageTotal_;
};

}  // namespace cards
