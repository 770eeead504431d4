#pragma once
// The operators of the working register (511) with the rights of the selected one spelled out, and
// the editor of one operator (512). The list is also the operator picker: with m_bPicker set, OK
// hands the chosen operator's short name and id back in m_szIme and m_szId.

#include <cstdint>
#include <string>

#include "common/operators.h"
#include "masterdata/list_flow.h"
#include "platform/gui/dialog.h"

// One rights letter with its label in the list and its box in the editor.
struct OperatorRight {
    char letter;
    const char* label;
    const char* box;
};
// The 15 letters in the order key_operatera is composed in: P K X N I O S V R C U L F E M.
inline constexpr int kOperatorRightCount = 15;
extern const OperatorRight kOperatorRights[kOperatorRightCount];

// The rights letters of the ticked ones (any order, any repeats) in the fixed order, each once.
std::string ComposeRightsLetters(const std::string& ticked);
// What the access-level field keeps of a typed text: "A" (typed in either case) or nothing.
std::string FilteredAccessLevel(const std::string& typed);
// The gate in front of a change of operators: an administrator, an owner ("V"), or a permission of
// an operator with level A or the right M or E; each passage goes to the event log. False: refused.
bool PassOperatorGate();

class COperatorEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 512;
    enum ControlId {
        kSecondCode = 1355,
        kKeyboard = 1131,
        kSurname = 1112,
        kFirstName = 1111,
        kOib = 1113,
        kAccessLevel = 1107,
        kLoginCode = 1030,
        kShortName = 1106,
        kOperatorId = 1104,
        kChangedBy = 1105,
        kActive = 1103,
        kArrival = 1101,
        kDeparture = 1102,
        kFirstRightBox = 2101,  // the 15 boxes in the order of kOperatorRights
    };

    explicit COperatorEditDlg(QWidget* parent = nullptr);

    int32_t m_bNew = 0;
    // The rights letters the boxes start from.
    char m_szRights[28] = "";
    // The caller's record; it takes the saved values (for a takeover the other register's row).
    OperatorRec* m_pRec = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    void OnAccessLevelChanged();
    bool filtering_ = false;
};

class COperatorListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 511;
    enum ControlId {
        kPrint = 1936,
        kHelp = 1131,
        kDeleteInactive = 1130,
        kNew = 1109,
        kEdit = 1108,
        kList = 1073,
        kRegister = 1786,
        kCaption = 1914,
        kRegisterButton = 2031,
        kFirstRightLabel = 2301,  // the 15 labels in the order of kOperatorRights
    };

    explicit COperatorListDlg(QWidget* parent = nullptr);

    // The opener's line (the main screen gives the firm owner line).
    char m_szCaption[256] = "";
    // 1: the dialog is a picker.
    int32_t m_bPicker = 0;
    // The picker's result after OK.
    char m_szIme[sizeof(OperatorRec::ime)] = "";
    char m_szId[11] = "";

    gui::ListControl& List() const { return *list_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool Reload();
    void FillList();
    void ShowRow(int row, const OperatorRec& rec);
    void ShowRights();
    int SelectedIndex() const;
    void EditOperator(bool isNew);
    void OnDeleteInactive();
    void OnChooseRegister();
    void OnPrint();

    gui::ListControl* list_;
    RecordRows<OperatorRec> rows_;
};
