#pragma once
// The document counter dialogs: the list of every counter of the working register over all years
// (213), with a new counter, a change, the deletion of the inactive counters and the help document,
// and the edit of one counter (216). A change or a new counter asks three permissions in a row:
// "A", then "M", then "F".

#include <QDate>

#include <cstdint>
#include <string>

#include "common/doc_counters.h"
#include "common/list.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

class QWidget;

namespace gui {
class ListControl;
}

class CDocCounterEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 216;
    enum ControlId {
        kYear = 1165,
        kCostCentre = 1166,
        kRegister = 1353,
        kCode = 1167,
        kOpis = 1168,
        kNumber = 1169,
        kVeza = 1170,
        kActivated = 1162,
        kChanged = 1163,
        kOperator = 1164,
        kActive = 1159,
        kChangeable = 1160,
        kKeyboard = 1131,
    };

    explicit CDocCounterEditDlg(QWidget* parent = nullptr);

    // Set before running: 1 new, 0 change; the list a new counter is appended to; the counter a
    // change is written into (not read in new mode).
    int32_t mode = 0;
    ListAnchor* list = nullptr;
    DocCounterRec* record = nullptr;

    // Leaving the code field: a system counter's code brings its description and "SYSTEM".
    void OnCodeKillFocus();

protected:
    void DoDataExchange(gui::DataExchange& dx) override;
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string year_;
    std::string costCentre_;
    std::string register_;
    std::string code_;
    std::string opis_;
    std::string veza_;
    std::string operator_;
    int32_t number_ = 0;
    int active_ = 0;
    QDate activated_;
    QDate changed_;
};

class CDocCounterListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 213;
    enum ControlId {
        kList = 1156,
        kNew = 1057,
        kChange = 1058,
        kDeleteInactive = 1130,
        kHelp = 1155,
        kWarning = 1158,
    };

    explicit CDocCounterListDlg(QWidget* parent = nullptr);

    gui::ListControl& List() const { return *listCtrl_; }

protected:
    void OnInitDialog() override;

private:
    void InsertColumns();
    void FillList();
    // Writes the row's texts, record and icon.
    void ShowRow(int row, const DocCounterRec& rec);
    void EditCounter(int32_t newMode);
    void DeleteInactive();

    gui::ListControl* listCtrl_;
    OwnedList list_;
};
