#pragma once
// The cost centres of the installation (509): their management from the main screen and the
// cost-centre picker of the stock, calculation, price-list and production dialogs; and the edit of
// one cost centre (510).
//
// Picker contract: the caller sets m_bManage (0 picker, 1 management), m_bTrade and m_bNonTrade
// (which activities are listed) and optionally the code to preselect in m_szMtSif, then DoModal.
// Result 1: the chosen code is in m_szMtSif and its whole description in m_szMtOpis; 0: cancelled.

#include <cstdint>

#include "db/cost_centres.h"
#include "masterdata/list_flow.h"
#include "platform/gui/dialog.h"

// Whether a cost centre is listed: trade ("T") rows only with the trade flag, the others only with
// the non-trade flag, and in a picker only those of the current firm.
bool CostCentreListed(const CostCentreRec& rec, bool trade, bool nonTrade, bool management, const char* firmCode);

class CCostCentreEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 510;
    enum ControlId {
        kActivity = 1914,
        kKeyboard = 1131,
        kCode = 2028,
        kOpis = 1136,
        kActive = 1133,
        kFirmCode = 2233,
        kFirmName = 1138,
        kFirmNote = 2235,
        kDefaultRegister = 2236,
        kAllowedRegisters = 2238,
        kFirmButton = 2234,
        kDefaultButton = 2237,
        kAllowedButton = 2239,
    };

    explicit CCostCentreEditDlg(QWidget* parent = nullptr);

    // 1: a new cost centre (on the values of the record), 0: the record itself.
    int32_t m_nMode = 0;
    // The caller's row; it takes the edited values only when they were saved.
    CostCentreRec* m_pRec = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    void ShowRecord();
    void OnActivityChanged();
    void OnFirm();
    // The register picker for the record's firm; the chosen code, or empty.
    std::string PickRegister();

    CostCentreRec rec_{};
    bool loading_ = false;
};

class CCostCentreDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 509;
    enum ControlId {
        kList = 2027,
        kEdit = 1058,
        kNew = 1057,
    };

    explicit CCostCentreDlg(QWidget* parent = nullptr);

    int32_t m_bManage = 1;
    // In: the code to preselect; out: the chosen code.
    char m_szMtSif[11] = "";
    // Out: the chosen cost centre's description, whole.
    char m_szMtOpis[sizeof(CostCentreRec::opis)] = "";
    int32_t m_bTrade = 0;
    int32_t m_bNonTrade = 0;

    gui::ListControl& List() const { return *list_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    bool ReadRows();
    void CreateFirstCostCentres();
    void InsertColumns();
    void FillList();
    void ShowRow(int row, const CostCentreRec& rec);
    int SelectedIndex() const;
    // The selected row's record in management mode; -1 in a picker or after the message.
    int ManagedSelection();
    void OnEdit();
    void OnNew();

    gui::ListControl* list_;
    RecordRows<CostCentreRec> rows_;
};
