#pragma once
// Dialog 544 "Stavka komponente": one line of a component receipt with the live calculator
// CompLineCalc. OK stores the accepted line into the component's own row and runs the lines
// dialog's save of the line, both in one transaction; a new line remembers its return fee in the
// settings Others\NaknadaKom and Others\NaknadaCjena (hundredths).

#include "stock/receipt_line_dlg.h"

class CComponentReceiptLineDlg : public CReceiptLineDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 544;
    static constexpr int kRetailLabel = 2174;

    explicit CComponentReceiptLineDlg(QWidget* parent = nullptr);

    // One pass for the field of the code, with the value its field holds.
    void CompLineCalc(int code);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    LineCalcOutcome Calculate(int code, double typed) override;
    void ShowValues() override;
    int SaveOwnRows(DbConnection* conn, ItemRec* line, char* errmsg) override;

private:
    void OnVatNotRecognised();
    double vatBeforeTick_ = 0;
};
