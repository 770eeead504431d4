#pragma once
// Dialog 592 "Nalog proizvodnja (gastro) stavke ": the product lines of one production order. A
// manual order that is not booked takes new, changed and deleted lines (product picker, line
// dialog 593, stored at once); the lines of an automatic order are read only, those of a day
// closing summed per cost centre and article. "Suma dokumenta" opens the totals and booking (594);
// "Rasknjiži dokument" unbooks a booked order. After either this dialog closes; the header record
// is the caller's and changed in place.

#include "documents/selling_lines_dlg.h"

class CProdOrderLinesDlg : public CSellingLinesDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 592;
    enum ControlId { kUnbook = 1244 };

    explicit CProdOrderLinesDlg(QWidget* parent = nullptr);

    // Input set by the caller.
    bool m_bBooked = false;

    int LoadLines();
    void FillLines() { FillRows(); }
    void EditLine(bool newLine);
    void OnDeleteLine();
    void OnTotals();
    void OnUnbook();

protected:
    void OnInitDialog() override;
    int32_t PickArticle(bool newLine, int row, const std::string& code) override;
    std::unique_ptr<CSellingLineDlg> NewLineDialog() override;
    std::string OperatorCode() const override;
    int32_t LineJournal() const override;
    int RowImage(const ItemRec& line) const override { return line.aktivna < 0 ? 1 : 0; }
    void ShowRow(int row, const ItemRec& line) override;

private:
    bool Editable() const;
};
