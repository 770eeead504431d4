#pragma once
// The service menu (dialog 143): who the workstation is (register, firm, slip header lines, fiscal
// premises label, language, currencies, devices), seven switches, and the service functions: the
// registry parameters, the configuration and language editors, printer I setup, configuration
// export and import, database restore and the two update jobs of the outside program "zuk". What
// is set here takes effect at the next start: OK saves and ends the program, and after a saved
// change in a sub-dialog every way out ends it too.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/gui/dialog.h"

// What the menu opens that lives in other parts of the program.
struct ServiceMenuHooks {
    // The registry parameters dialog; its result (non-zero: something was saved).
    std::function<int()> registryDialog;
    // The register picker of the current firm; non-zero after a choice, which it has made the
    // working register (with its fiscal premises label) and copied into dest.
    std::function<int(char* dest, std::size_t size)> pickRegister;
};

class CServiceParamsDlg : public gui::Dialog {
public:
    static constexpr int kTemplateId = 143;
    enum ControlId {
        kRegistry = 1014,
        kRegisterCode = 1043,
        kFiscalLabel = 1044,
        kConfiguration = 1045,
        kImport = 1046,
        kExport = 1047,
        kRestore = 1048,
        kDefaultMkd = 1049,
        kCommCode = 1060,
        kLineLength = 1254,
        kHeader1 = 1255,  // ..1259
        kLcd = 1275,
        kPos1 = 1276,
        kPos2 = 1277,
        kCompany = 1325,
        kLanguage = 1331,
        kLanguageTexts = 1332,
        kCurrency1 = 1333,
        kCurrency2 = 1334,
        kJointMt = 1464,
        kCheckItemCr = 1467,
        kWarning = 1475,
        kKeyboard = 1704,
        kSerialReader = 1766,
        kRecovery = 1825,
        kNote = 1914,
        kCommName = 1915,
        kDblRow2 = 1923,
        kDblRow3 = 1924,
        kDefaultMatrix = 2268,
        kGroupsAndTaxes = 2269,
        kBarcRs232 = 2307,
        kPortParams = 2308,
        kSwitchRegister = 2315,
        kCheckTem = 2343,
        kAutoLock = 2344,
    };

    static constexpr const char* kPortHelp =
        "Default COM Port parametri\n 1,4800,E,7,1\n1. 1    -> COM PORT NUMBER\n2. 4800 -> SPEED\n3. E    -> "
        "Parity -> E (Even), M (Mark), N (None=dflt), O (Od)\n4. 7    -> Bit value -> 4,5,6,7,8=dflt\n5. 1    -> "
        "Stop bit -> 1=dflt, 1.5, 2\n";

    explicit CServiceParamsDlg(ServiceMenuHooks hooks, QWidget* parent = nullptr);
    ~CServiceParamsDlg() override;

    // 1 once a sub-dialog has saved a change.
    int m_bChanged = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ShowMembers();
    void ShowHeaderLines();
    void SubDialogChanged();
    void OnPos1();
    void OnUpdateJob(const char* job, const char* action);
    void OnSwitchRegister();
    // Reads the register's komunikacije row into 1060/1915; false (after the message) when missing.
    bool ShowCommRow(const char* registerCode);
    // The program's end after a change; runs once.
    void EndProgram(const char* message);

    ServiceMenuHooks hooks_;
    std::string registerCode_;
    bool ended_ = false;
};

// "Not set", or "%-18s, %-10s" of model and port ("WIN_PRN" for a Windows printer) of printer n.
std::string PosPrinterCaption(int printer, const char* deviceName);
