#pragma once
// The login dialog (145) and the permission prompt (355): an operator identifies himself by typing
// his code, by a keyboard-wedge scanner (the code framed in '#') or by a card in the serial reader.
// With the double login (Bool\bDblLogIn) he first presents his card and then types his second
// code. Both dialogs work on the current operator (g_currentOperator); the prompt's caller puts
// back the previous operator when the prompt does not end in a permission.

#include <cstdint>
#include <functional>
#include <string>

#include "app/code_entry.h"
#include "devices/card_reader.h"
#include "platform/gui/dialog.h"

class COperatorCodeDlg : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kCodeEdit = 1030,
        kBaseRegister = 1043,
        kKeyHint = 1061,
        kLabel = 1785,
        kStatus = 1352,
        kProgramIcon = 1420,
        kCardIcon = 1809,
        kReader = 1775,
    };

    ~COperatorCodeDlg() override;

    // A complete code from the serial card reader: it goes into the code field and runs the OK step.
    void DeliverReaderCode(const std::string& code);
    // 1 while a double login waits for the card.
    bool CardStage() const { return cardStage_; }

protected:
    enum class Kind { Login, Permission };
    COperatorCodeDlg(int templateId, Kind kind, int keyboardButton);

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Closes the reader's port and, as the settings say, the on-screen keyboard; then ends.
    void Finish(int result);

private:
    void OnCodeChanged();
    void ShowCard(bool show);
    // The status line tells how far the connect's rebuild of the text indexes has come.
    std::function<void(uint64_t, uint64_t)> RebuildProgress();
    // After a connect refused for codes that the running text order takes for equal: an
    // administrator's code gives them new codes (devices/code_renames.h). True when renamed.
    bool RenamedCollidingCodes(const std::string& code);
    void OkStep(const std::string* framedCode);
    void EnterCardStage();
    void EnterPasswordStep();
    void ClearCode();
    void OnReader();

    Kind kind_;
    int keyboardButton_;
    bool cardStage_ = false;
    bool readerFlag_ = false;
    bool clearing_ = false;
    bool connecting_ = false;
    int frontEndKind_ = 0;
    WedgeInput wedge_;
    CCardReaderComm reader_{this};
};

class CLoginDlg : public COperatorCodeDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 145;
    static constexpr int kKeyboardButton = 1616;
    CLoginDlg();
};

class CPermissionDlg : public COperatorCodeDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 355;
    static constexpr int kKeyboardButton = 1615;
    CPermissionDlg();
};
