#pragma once
// The register list (505) with the register edit (506), and the two dialogs that work on one
// register's master data as a whole: the copy to another register (503) and the deletion (508).

#include <cstdint>
#include <string>

#include "common/list.h"
#include "common/register_comm.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

namespace gui {
class ListControl;
}

// The copy and delete dialogs share their boxes, result statics and messages edit.
class CRegisterSetsDlg : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kRegister = 1914,
        kAuxRegister = 1984,
        kRegisterButton = 2019,
        kAll = 2010,
        kMessages = 1983,
    };
    // The box and result static of each working set, in the order of the work.
    struct SetControls {
        const char* caption;
        int box;
        int result;
        const char* key;
    };
    static const SetControls kSets[15];

    char m_szBlagIz[11] = "";

protected:
    CRegisterSetsDlg(int templateId, const char* title, const char* registerLabel, const char* resultHeader,
                     QWidget* parent);
    void OnAll();
    void PickRegister(int editId, char* code, std::size_t size);
    void ClearResults();
    // The message edit: replaced / appended.
    void SetMessages(const std::string& text);
    void AddMessage(const std::string& text);
    std::string messages_;
};

class CRegisterCopyDlg : public CRegisterSetsDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 503;
    enum { kTarget = 1982, kTargetAux = 1985, kTargetButton = 2020 };
    explicit CRegisterCopyDlg(QWidget* parent = nullptr);
    char m_szBlagU[11] = "";

protected:
    void OnOK() override;
};

class CRegisterDeleteDlg : public CRegisterSetsDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 508;
    explicit CRegisterDeleteDlg(QWidget* parent = nullptr);

protected:
    void OnOK() override;
};

class CRegisterEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 506;
    enum ControlId {
        kNumber = 1914,
        kKeyboard = 1131,
        kDescription = 1136,
        kActive = 1133,
        kFirmCode = 2233,
        kFirmName = 2240,
        kFirmNote = 1138,
        kWholesale = 2300,
        kFirmButton = 2239,
        kPlanned = 2280,
    };
    explicit CRegisterEditDlg(QWidget* parent = nullptr);

    int m_nMode = 0;                  // 1: a new register
    RegisterCommRec* m_pRec = nullptr;  // the caller's row

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnNumberChanged();
    void OnFirm();
};

class CRegisterListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 505;
    enum ControlId {
        kList = 1365,
        kNew = 1057,
        kEdit = 1058,
        kCopy = 2018,
        kDelete = 1339,
        kCostCentreUpdate = 2253,
        kWorkingRegister = 1914,
    };
    explicit CRegisterListDlg(QWidget* parent = nullptr);

    gui::ListControl& List() const { return *list_; }
    char m_szBlagajna[11] = "";  // the register to select when the list is filled

    void OnNew();
    void OnEdit();
    void OnCopy();
    void OnDelete();
    void OnListClick();
    // The drop-down of the cost-centre combo closed.
    void OnCostCentreUpdate();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int Reload();
    void FillList();
    void ShowRow(int row, const RegisterCommRec& rec);
    RegisterCommRec* SelectedRow();

    gui::ListControl* list_;
    OwnedList rows_;
};
