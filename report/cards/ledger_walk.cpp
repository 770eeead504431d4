/*
 * Folds each row into totals, average and rate kept between calls, so one walk serves one item and
 * the order of its rows decides the prices.
 */
#include "report/cards/ledger_walk.h"

#include "common/number.h"

namespace cards {

bool IsComponentEntry(const char* document) {
    return document != nullptr && document[0] == 'D';
}

bool IsGoodsIssue(const char* document) {
    return document != nullptr && (document[0] == 'Z' || document[0] == 'I');
}

LedgerStep LedgerWalk::Step(bool entry, double quantity, double price, double vatRate) {
    LedgerStep s;
    s.entry = entry;
    s.quantity = quantity;
    if (entry) {
        // Blends with the stock left by the previous row, so it must precede the stock's update: 6
        // at 1.00 and 10 at 2.00 give 1.625.
        average = AvgPrice(price, quantity, average, stock);
        entryTotal_ += quantity;
        entries = entryTotal_.Value();
        lastEntryPrice = price;
        vat = vatRate;
        s.price = price;
    } else {
        usageTotal_ += quantity;
        usages = usageTotal_.Value();
        s.price = average;
    }
    s.vat = vat;
    stock = entries - usages;
    value = stock * average + 0.0;  // a stock below zero at no price yet is worth 0, not -0
    s.stock = stock;
    s.average = average;
    s.value = value;
    return s;
}

}  // namespace cards
