#pragma once
// Dialog 593 "Stavka naloga": prices one product line of a manual production order. On opening the
// product's purchase cost comes from its recipe, the discount is 0 and, with the register option
// "bNalogNab", the VPC is the purchase cost. The caller stores the line after OK.

#include "documents/selling_line_dlg.h"

class CProdOrderLineDlg : public CSellingLineDlg {
    Q_OBJECT

public:
    static constexpr int kTemplate = 593;

    explicit CProdOrderLineDlg(QWidget* parent = nullptr);

    // Recomputes the line from the field of the mode (4, 6, 8, 24) and shows it (99 only shows).
    void ProdOrderLineCalc(int mode) { RunCalc(mode); }

protected:
    void PriceLine(ItemRec& line, ListAnchor* workList) override;
};
