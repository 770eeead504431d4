#pragma once
// Tax split and the recapitulation lists that receipts, invoices and reports print. Per pair of
// rates (VAT and the consumption tax PNP) a gross amount carries both taxes on one net base.
// The lists are list-container lists owned by the caller; the helpers append rows and change them
// in place, in the order in which their keys first occur.

#include <cstdint>
#include <functional>

#include "common/list.h"

// The parts of the last TaxSplit; both are set to 0 at the start of every split.
extern double TaxSplitVat;
extern double TaxSplitPnp;

struct TaxRecapRow {
    double vatRate;    // percent
    double pnpRate;    // percent
    double netBase;
    double vatAmount;
    double pnpAmount;
    double grossSum;
    double deductionSum;  // the part of the gross that bears no tax (packaging deposit)
    char code[16];        // only TaxRecapAddCoded sets it
    char processed;       // 0 when the row is made; '#' once a book writer has summed it
    char groupCode[21];   // only TaxRecapAddGroup sets it
    char groupDescription[140];
};

struct TaxRecapSimpleRow {
    double rate;  // percent
    double baseSum;
    double tax;
    double total;  // base + tax
    double spare1;
    double spare2;
};

struct TotalsByCodeRow {
    char code[11];
    char name[51];
    char code2[11];
    char name2[55];
    double positiveSum;
    double negativeSum;
    double spare1;
    double spare2;
    int32_t count;
};

// The 21 sums and captions of the daily bread production (KEUB) columns, embedded in the
// per-cost-centre records of that book.
inline constexpr int kBreadReportColumns = 21;
struct BreadReportColumns {
    double amounts[kBreadReportColumns];
    char captions[kBreadReportColumns][40];
};

// PNP first, on the whole gross; VAT then on the gross less the rounded PNP. Returns 1.
int TaxSplit(double gross, double vatRate, double pnpRate, int decimals);

// finalise 0: adds gross and deduction to the row of these two rates (exact comparison), or
// appends one. finalise 1: splits every row's gross less deduction with 2 decimals and sets its
// net base; the other arguments are ignored. Returns 1.
int TaxRecapAdd(ListAnchor* list, double vatRate, double pnpRate, double gross, double deduction,
                int finalise);
// As TaxRecapAdd, keyed also by a code of up to 15 characters (longer codes are cut).
int TaxRecapAddCoded(ListAnchor* list, double vatRate, double pnpRate, double gross,
                     double deduction, const char* code, int finalise);
// As TaxRecapAdd, keyed also by a group code of up to 20 characters (longer codes are cut), compared
// exactly and case-sensitively. A new row is handed to describe, when given, to fill its group
// description before it is appended.
int TaxRecapAddGroup(ListAnchor* list, double vatRate, double pnpRate, double gross, double deduction,
                     const char* groupCode, const std::function<void(TaxRecapRow&)>& describe, int finalise);
// finalise 0: adds the amount to the base of the row of this rate, or appends one. finalise 1:
// tax := RoundDec(base * rate / 100, 2) where the rate is above 0, and total := base + tax.
int TaxRecapAddSimple(ListAnchor* list, double rate, double amount, int finalise);

// Positive and negative sums per code (and per second code with pair set); a sign text beginning
// with 'S' (storno) also takes the amount off the negative sum. With pair set the row counts its
// additions. Returns 1.
int TotalsByCodeAdd(ListAnchor* list, const char* code, const char* name, const char* code2,
                     const char* name2, double amount, const char* sign, int pair);

// Zeroes the 21 amounts and writes the 21 column captions; nothing else of a record changes.
void InitBreadReportLabels(BreadReportColumns* block);
