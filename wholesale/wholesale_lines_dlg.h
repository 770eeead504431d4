#pragma once
// Dialog 629: the lines of one wholesale document. Lines are added and changed through the article
// picker (635) and the line dialog (630) and stored at once; every change first invalidates the
// document's totals. "Suma dokumenta" opens the totals dialog (631); after its booking this dialog
// closes too. The MKD becomes the working register.

#include "documents/selling_lines_dlg.h"

class CWholesaleLinesDlg : public CSellingLinesDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 629;

    explicit CWholesaleLinesDlg(QWidget* parent = nullptr);

    // Input set by the caller.
    bool m_bReadOnly = false;

    void OnNewLine() { EditLine(true); }
    void OnChangeLine() { EditLine(false); }
    void OnDeleteLine();
    void OnTotals();

protected:
    void OnInitDialog() override;
    int32_t PickArticle(bool newLine, int row, const std::string& code) override;
    std::unique_ptr<CSellingLineDlg> NewLineDialog() override;
    bool NamesFromArticle() const override { return true; }
    std::string OperatorCode() const override;
    int32_t LineJournal() const override { return 102; }
    int RowImage(const ItemRec& line) const override { return line.aktivna == 0 ? 1 : 0; }
    void ShowRow(int row, const ItemRec& line) override;

private:
    void Refill();
    void InvalidateTotals();
    void EditLine(bool newLine);
};
