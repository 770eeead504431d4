#pragma once
// Dialog 550 "Kalkulacije stavke": the lines of one calculation, each priced in the line dialog
// (559), whose OK transaction also writes the article's new prices into the register's price list.
// "Suma dokumenta" opens the totals (552).

#include "stock/doc_lines_dlg.h"

class CCalcLinesDlg : public CDocLinesDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 550;

    explicit CCalcLinesDlg(QWidget* parent = nullptr);

    void Unbook() override;

protected:
    bool PickLine(ItemRec& line, const char* presetCode, bool editing) override;
    std::unique_ptr<CReceiptLineDlgBase> NewLineDialog() override;
    std::unique_ptr<CDocTotalsDlgBase> NewTotalsDialog() override;
    void LogLine(LineEvent event, const ItemRec& line) override;
};
