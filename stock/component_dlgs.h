#pragma once
// The component register (komponente): dialog 536 "Izbornik komponenti" lists, searches, creates,
// changes, deletes and prints components, and serves the receipts and recipe lines as the picker
// of one component; dialog 538 edits one component and proposes the next code and the last values
// of a new one from the settings section Others.

#include <cstdint>
#include <string>

#include "common/list.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

// Codes of one or two characters whose number is below 50 (any such text counts 0) name the
// columns of the KEUB book.
bool IsReservedComponentCode(const std::string& code);

class CComponentListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 536;
    enum ControlId {
        kSearch = 1192, kModeLabel = 1935, kAllRows = 1395, kList = 1070, kPrintChoice = 2252,
        kNew = 1057, kEdit = 1058, kDelete = 1339, kKeyboard = 2116,
    };

    explicit CComponentListDlg(QWidget* parent = nullptr);
    ~CComponentListDlg() override;

    // Set by the caller.
    int32_t m_bPicker = 0;
    std::string m_sStartFilter;
    std::string m_sMtCode;
    std::string m_sMtCaption;
    // The chosen component's id; -1 when none was chosen.
    int32_t m_nSelectedId = -1;

    int32_t m_bAllRows = 0;
    int32_t m_bByCode = 1;
    int32_t m_nSelIndex = 0;

    gui::ListControl& List() const { return *list_; }
    ListAnchor* Components() const { return components_; }

    // Reads the components for the text (blank: all) and shows them; 1, or 0 after the error text.
    int Refill(const std::string& text);
    void OnSearchChanged();
    void OnNew() { EditComponent(true); }
    void OnEdit() { EditComponent(false); }
    void OnDelete();
    void OnPick();
    void OnPrintChoice(int index);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void EditComponent(bool isNew);
    void FillList();
    void ShowRow(int row, const ItemRec& rec);
    ItemRec* SelectedComponent() const;
    void SetSearchQuiet(const std::string& text);

    gui::ListControl* list_ = nullptr;
    ListAnchor* components_ = nullptr;
    bool quiet_ = false;
};

class CComponentEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 538;
    enum ControlId {
        kCode = 1722, kName = 1718, kLongName = 1720, kUnit = 1726, kGroup = 1061, kGroupButton = 2188,
        kSubgroup = 1748, kShrinkage = 1743, kVat = 1742, kActive = 1133, kCostCentre = 1730,
        kCostCentreCaption = 2205, kCostCentreButton = 2030, kKeyboard = 1841,
    };

    explicit CComponentEditDlg(QWidget* parent = nullptr);

    ItemRec* m_pRec = nullptr;
    int32_t m_bNew = 0;
    std::string m_sMtCode;
    std::string m_sMtCaption;

    void OnGroup();

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

// The request of a components printout (entry 1 A4, 2 POS) in g_reportRequest.
void FillComponentPrintRequest(int index);
