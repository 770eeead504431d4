#pragma once
// Dialog 592 "Nalog proizvodnja (gastro) stavke ": the product lines of one production order. A
// manual order that is not booked takes new, changed and deleted lines (product picker, line
// dialog 593, stored at once); the lines of an automatic order are read only, those of a day
// closing summed per cost centre and article. "Suma dokumenta" opens the totals and booking (594);
// "Rasknjiži dokument" unbooks a booked order. After either this dialog closes; the header record
// is the caller's and changed in place.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

class CProdOrderLinesDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 592;
    enum ControlId {
        kList = 1070, kNew = 1057, kChange = 1058, kDelete = 1130, kKeyboard = 2116, kTotals = 1243,
        kUnbook = 1244, kPartner = 1238, kNumber = 2108, kDate = 1008, kMkd = 2262,
    };

    explicit CProdOrderLinesDlg(QWidget* parent = nullptr);
    ~CProdOrderLinesDlg() override;

    // Inputs set by the caller; the header is changed in place.
    DocHeaderRec* m_pHeader = nullptr;
    bool m_bBooked = false;
    std::string m_mkd;
    std::string m_mkdCaption;

    gui::ListControl& List() const { return *list_; }
    ListAnchor* Lines() const { return lines_; }
    int LoadLines();
    void FillLines();
    void EditLine(bool newLine);
    void OnDeleteLine();
    void OnTotals();
    void OnUnbook();

protected:
    void OnInitDialog() override;

private:
    bool Editable() const;
    void ShowRow(int row, const ItemRec& line);

    gui::ListControl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
};
