#pragma once
// Dialog 629: the lines of one wholesale document. Lines are added and changed through the article
// picker (635) and the line dialog (630) and stored at once; every change first invalidates the
// document's totals. "Suma dokumenta" opens the totals dialog (631); after its booking this dialog
// closes too. The MKD becomes the working register.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

class CWholesaleLinesDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 629;
    enum ControlId {
        kList = 1070, kNew = 1057, kChange = 1058, kDelete = 1130, kKeyboard = 2116, kTotals = 1243,
        kPartner = 1238, kNumber = 2108, kDate = 1008, kMkd = 2262,
    };

    explicit CWholesaleLinesDlg(QWidget* parent = nullptr);
    ~CWholesaleLinesDlg() override;

    // Inputs set by the caller; the header is changed in place.
    DocHeaderRec* m_pHeader = nullptr;
    bool m_bReadOnly = false;
    std::string m_mkd;
    std::string m_mkdCaption;

    gui::ListControl& List() const { return *list_; }
    void OnNewLine() { EditLine(true); }
    void OnChangeLine() { EditLine(false); }
    void OnDeleteLine();
    void OnTotals();

protected:
    void OnInitDialog() override;

private:
    void Refill();
    void InsertRow(int row, ItemRec* line);
    void ShowRow(int row, const ItemRec& line);
    void InvalidateTotals();
    void EditLine(bool newLine);

    gui::ListControl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
};
