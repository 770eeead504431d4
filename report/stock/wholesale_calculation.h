#pragma once
// The calculation of a wholesale output document (IRP, IRI): every line classed as a product (P,
// priced from its recipe), trade goods (R, the newest goods receipt) or a service (U, no cost),
// products and trade goods written back with the document's purchase value as one unit, and a
// VAT recapitulation of the document in the last footer. A last footer that would pass the foot of
// the page goes onto a page of its own.

#include <cstddef>
#include <cstdint>

#include "report/stock/charge_calculation.h"

class CRptWholesaleCalc : public CRptChargeCalc {
public:
    explicit CRptWholesaleCalc(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    double discountTotal = 0;  // realised discount: (cijena_pr - porezna_osnovica) x kolicina, each rounded
    double taxedGross = 0;     // recapitulation rows of a VAT rate other than 0
    double taxedVat = 0;
    double taxedBase = 0;
    double depositTotal = 0;   // every recapitulation row
    double zeroRateGross = 0;  // rows of the rate 0
    double zeroRateBase = 0;

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    bool StoresLine(const ReportItemRec& row) const override;

private:
    // The height the last footer needs below the rows.
    int32_t LastFooterHeight() const;

    int32_t ht7_ = 0;
    int32_t ht8_ = 0;
    int32_t ht10_ = 0;
    int32_t ht12_ = 0;
};
