#pragma once
// Dialog 546 "Suma primke komponenti": the totals of a component receipt by VAT rate, the invoice
// amounts as typed from the supplier's invoice, and the booking ("PROKNJIŽI"): header totals and
// the lines' journal number together.

#include "stock/doc_totals_dlg.h"

class CComponentReceiptTotalsDlg : public CDocTotalsDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 546;
    static constexpr int kBuyerCosts = 2171;

    explicit CComponentReceiptTotalsDlg(QWidget* parent = nullptr);

    void CompReceiptTotals() { Recompute(); }
    void Refresh() { RefreshEntered(); }
    void OnReconcile() { TakeComputed(); }
    void OnBook() { BookDocument(); }

protected:
    double SumLines() override;
    void ShowComputedExtras() override;
    int Book(DbConnection* conn, char* errmsg) override;
};
