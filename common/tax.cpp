/*
 * Sums amounts into linked lists of recapitulation rows and splits tax out of them. The adding
 * functions look for a row with the same key, add to it when found, and otherwise append a new
 * one. The tax recapitulations are used in two phases: many calls with finalise 0 to collect, then
 * one with finalise set to work out the taxes from the sums. TaxSplit hands its results back
 * through two globals, which the closing pass reads straight after each call. The totals by code
 * need no closing pass.
 */
#include "common/tax.h"

#include <cstring>
#include <string>

#include "common/number.h"
#include "common/text.h"

// Results of the latest TaxSplit, overwritten by the next call, including those made while a
// recapitulation is finalised. Read them or copy them before anything else splits an amount.
double TaxSplitVat = 0.0;
double TaxSplitPnp = 0.0;

namespace {

// Bounded copy into a record field. Keys are compared as they are stored: a key longer than its
// field is cut the same way first, so that it finds the row it made.
template <size_t N>
void StoreText(char (&field)[N], const char* text) {
    StrCopyBounded(field, N, text != nullptr ? text : "");
}

// Walks from the head and returns the first match, or null, as a pointer to the row in the list,
// so changes through it are lasting. The list carries no row type that is checked here: Row must
// be the type the list was filled with.
template <class Row, class Match>
Row* FindRow(const ListAnchor* list, Match match) {
    for (Row* row = ListFirstAs<Row>(list); row != nullptr; row = ListNextAs(row)) {
        if (match(*row)) {
            return row;
        }
    }
    return nullptr;
}

// The rows are keyed by their two rates and, where the key row says so, by its code or its group
// code; a new row starts as the key row.
enum class RecapKey { Rates, Code, Group };

int AddToRecap(ListAnchor* list, double vatRate, double pnpRate, double gross, double deduction,
               TaxRecapRow key, RecapKey by, const std::function<void(TaxRecapRow&)>& describe, int finalise) {
    // Finalising ignores the key and the amounts passed with it. It works from the running sums,
    // which it leaves alone, so more amounts can be added and the pass run again.
    if (finalise) {
        for (TaxRecapRow* row = ListFirstAs<TaxRecapRow>(list); row != nullptr;
             row = ListNextAs(row)) {
            TaxSplit(row->grossSum - row->deductionSum, row->vatRate, row->pnpRate, 2);
            row->vatAmount = TaxSplitVat;
            row->pnpAmount = TaxSplitPnp;
            // The base is what remains after the rounded taxes, so the parts add up to the gross.
            // With 138 gross, 10 deduction, 25% and 3%, TaxSplit gets 128 and gives 25 and 3,
            // leaving 100.
            row->netBase = row->grossSum - row->vatAmount - row->pnpAmount - row->deductionSum;
        }
        return 1;
    }
    // Rates are compared exactly, without a tolerance, so callers must pass the same value for the
    // same rate or they get separate rows.
    TaxRecapRow* row = FindRow<TaxRecapRow>(list, [&](const TaxRecapRow& r) {
        return r.vatRate == vatRate && r.pnpRate == pnpRate &&
               (by != RecapKey::Code || std::strcmp(r.code, key.code) == 0) &&
               (by != RecapKey::Group || std::strcmp(r.groupCode, key.groupCode) == 0);
    });
    if (row != nullptr) {
        row->grossSum += gross;
        row->deductionSum += deduction;
        return 1;
    }
    key.vatRate = vatRate;
    key.pnpRate = pnpRate;
    key.grossSum = gross;
    key.deductionSum = deduction;
    // Runs for a new row alone and before it is appended, so the descriptive fields come from the
    // first call with that key. It gets the whole row: changing the rates or the key code here
    // would keep later amounts from finding it.
    if (describe) {
        describe(key);
    }
    ListAppendCopy(list, &key, sizeof key);
    return 1;
}

}  // namespace

// Both taxes are contained in the gross. With gross 128, VAT 25 and PNP 3, PNP is 128 * 3 / 128 =
// 3, and VAT is (128 - 3) * (1 - 1 / 1.25) = 25. PNP must come first, because its rounded amount
// is taken off before VAT is worked out. A rate of zero or below leaves its result at 0.
int TaxSplit(double gross, double vatRate, double pnpRate, int decimals) {
    TaxSplitVat = 0.0;
    TaxSplitPnp = 0.0;
    if (pnpRate > 0) {
        TaxSplitPnp = RoundDec(gross * pnpRate / (100 + vatRate + pnpRate), decimals);
    }
    if (vatRate > 0) {
        TaxSplitVat = RoundDec((gross - TaxSplitPnp) * (1 - 1 / (vatRate / 100 + 1)), decimals);
    }
    return 1;
}

int TaxRecapAdd(ListAnchor* list, double vatRate, double pnpRate, double gross, double deduction,
                int finalise) {
    return AddToRecap(list, vatRate, pnpRate, gross, deduction, TaxRecapRow{}, RecapKey::Rates, {}, finalise);
}

int TaxRecapAddCoded(ListAnchor* list, double vatRate, double pnpRate, double gross,
                     double deduction, const char* code, int finalise) {
    TaxRecapRow key{};
    // A null code is stored as an empty one, so such calls share a row per pair of rates.
    StoreText(key.code, code);
    return AddToRecap(list, vatRate, pnpRate, gross, deduction, key, RecapKey::Code, {}, finalise);
}

int TaxRecapAddGroup(ListAnchor* list, double vatRate, double pnpRate, double gross, double deduction,
                     const char* groupCode, const std::function<void(TaxRecapRow&)>& describe, int finalise) {
    TaxRecapRow key{};
    StoreText(key.groupCode, groupCode);
    return AddToRecap(list, vatRate, pnpRate, gross, deduction, key, RecapKey::Group, describe, finalise);
}

// Here the tax is added on top of the amount instead of being taken out of it: a base of 200 at 25
// gives tax 50 and total 250.
int TaxRecapAddSimple(ListAnchor* list, double rate, double amount, int finalise) {
    if (finalise) {
        for (TaxRecapSimpleRow* row = ListFirstAs<TaxRecapSimpleRow>(list); row != nullptr;
             row = ListNextAs(row)) {
            // At a rate of zero or below the tax keeps the zero the row was created with, and the
            // total equals the base.
            if (row->rate > 0) {
                row->tax = RoundDec(row->baseSum * row->rate / 100, 2);
            }
            row->total = row->baseSum + row->tax;
        }
        return 1;
    }
    TaxRecapSimpleRow* row = FindRow<TaxRecapSimpleRow>(
        list, [&](const TaxRecapSimpleRow& r) { return r.rate == rate; });
    if (row != nullptr) {
        row->baseSum += amount;
        return 1;
    }
    TaxRecapSimpleRow added{};
    added.rate = rate;
    added.baseSum = amount;
    ListAppendCopy(list, &added, sizeof added);
    return 1;
}

// Without pair, rows are matched on code alone and code2, name2 and count stay untouched. A list
// should keep to one mode, since a call without pair would add to the first row of that code
// whatever its code2.
int TotalsByCodeAdd(ListAnchor* list, const char* code, const char* name, const char* code2,
                    const char* name2, double amount, const char* sign, int pair) {
    TotalsByCodeRow added{};
    StoreText(added.code, code);
    if (pair) {
        StoreText(added.code2, code2);
    }
    TotalsByCodeRow* row = FindRow<TotalsByCodeRow>(list, [&](const TotalsByCodeRow& r) {
        return std::strcmp(r.code, added.code) == 0 &&
               (!pair || std::strcmp(r.code2, added.code2) == 0);
    });
    const bool isNew = row == nullptr;
    if (isNew) {
        StoreText(added.name, name);
        if (pair) {
            StoreText(added.name2, name2);
        }
        // The new row is still the local record at this point; the sums below must be applied
        // before it is appended.
        row = &added;
    }
    // A new row starts from zero and takes the amount the same way as an existing one, so a storno
    // with a non-positive amount leaves the negative sum as it was in both cases.
    if (amount > 0) {
        row->positiveSum += amount;
    } else {
        row->negativeSum += amount;
    }
    // A positive amount marked 'S' counts on both sides: 10 adds 10 to the positive sum and takes
    // 10 from the negative one.
    if (sign != nullptr && sign[0] == 'S') {
        row->negativeSum -= amount;
    }
    if (pair) {
        row->count += 1;
    }
    if (isNew) {
        ListAppendCopy(list, &added, sizeof added);
    }
    return 1;
}

// Captions and amounts share one index, so reordering the captions moves the meaning of the
// amounts too. The amounts are zeroed as well, so call this before summing into the block.
void InitBreadReportLabels(BreadReportColumns* block) {
    static constexpr const char* kCaptions[kBreadReportColumns] = {
        "UKU.DNEVNO KOMPONENTI", "BIJELI", "POLUBJELI", "CRNI", "RAŽENI", "KUKURUZNI", "MIJEŠANI",
        "POSEBNE VRSTE", "PECIVO", "OSTALI PROIZVODI", "IZ GOTOVE SMJESE", "IZ KONCENTRATA",
        "UKUP.DNEVNO PROIZVODA", "BIJELO", "POLUBJELO", "CRNO", "RAŽENO", "KUKURUZNO",
        "GOTOVE SMJESE", "KONCENTRATI", "OSTALO"};
    for (int i = 0; i < kBreadReportColumns; ++i) {
        block->amounts[i] = 0.0;
        StoreText(block->captions[i], kCaptions[i]);
    }
}
