#pragma once
// Dialog 552 "Kalkulacije suma": the totals of a calculation, the invoice amounts as typed from the
// supplier's invoice, the retail side (purchase value, margin, VAT, retail value) and the booking
// ("PROKNJIŽI"): header totals, purchase inventory book and the lines' journal number together.

#include "stock/doc_totals.h"
#include "stock/doc_totals_dlg.h"

class CCalcTotalsDlg : public CDocTotalsDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 552;
    enum : int { kBuyerCosts = 2171, kPurchase = 1929, kMargin = 1930, kZeroRetail = 1935, kTaxBase = 1931,
                 kRetailVat = 1932, kRetailNoDeposit = 1933, kRetailValue = 1934 };

    explicit CCalcTotalsDlg(QWidget* parent = nullptr);

    void CalcTotals() { Recompute(); }
    void RefreshEntered() { CDocTotalsDlgBase::RefreshEntered(); }
    void OnAlign() { TakeComputed(); }
    void OnBook() { BookDocument(); }

    const CalcTotalsSums& Sums() const { return sums_; }

protected:
    double SumLines() override;
    void ShowComputedExtras() override;
    int Book(DbConnection* conn, char* errmsg) override;

private:
    CalcTotalsSums sums_;
};
