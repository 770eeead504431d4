#pragma once
// Dialog 559 "Stavka kalkulacije": one line of a calculation of received goods priced with the
// live calculator CalcLineCalc. OK writes the article's new prices into the register's price list
// and runs the lines dialog's save of the line, both in one transaction.

#include <string>

#include "stock/receipt_line_dlg.h"

class CCalcLineDlg : public CReceiptLineDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 559;
    enum : int { kMarginUnit = 2151, kMarginPct = 2156, kMarginValue = 2158, kBase = 2162, kBaseValue = 2161,
                 kCostCentre = 2211, kOpeningRetail = 2291 };

    explicit CCalcLineDlg(QWidget* parent = nullptr);

    // The cost centre of the calculation and its caption ("MT=%s - %s").
    char m_szMt[11] = "";
    std::string m_sMtCaption;

    // One pass for the field of the code, with the value its field holds.
    void CalcLineCalc(int code);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    LineCalcOutcome Calculate(int code, double typed) override;
    void ShowValues() override;
    int SaveOwnRows(DbConnection* conn, ItemRec* line, char* errmsg) override;
};
