#pragma once
// Dialog 630: prices one line of a wholesale document. The purchase cost is computed once on
// opening by the article's kind; an internal issue keeps its discount at 0.

#include "documents/selling_line_dlg.h"

class CWholesaleLineDlg : public CSellingLineDlg {
    Q_OBJECT

public:
    static constexpr int kTemplate = 630;

    explicit CWholesaleLineDlg(QWidget* parent = nullptr);

protected:
    void PriceLine(ItemRec& line, ListAnchor* workList) override;
};
