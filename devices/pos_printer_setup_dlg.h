#pragma once
// Setup of one POS printer (dialog 279): model, port, line settings, cutter, margin and print-server
// hand-over written to the configuration rows of the printer, the active switch written at once, a
// test page, and the escape test (dialog 369) that sends typed command bytes to the printer.

#include <string>

#include "devices/setup_controls.h"
#include "platform/gui/dialog.h"

class CPosPrinterSetupDlg : public gui::Dialog, public devsetup::FormIds {
public:
    static constexpr int kTemplateId = 279;
    static constexpr int kActiv = kActive;
    static constexpr int kDescription = 1136;
    static constexpr int kSkip = 1289;
    static constexpr int kWait = 1290;
    static constexpr int kRegister = 1291;
    static constexpr int kPrintServer = 1292;
    static constexpr int kEnablePrintServer = 1302;
    static constexpr int kRegistryName = 1319;
    static constexpr int kLeftMargin = 1320;
    static constexpr int kEscTest = 1584;
    static constexpr int kUpperHeader = 1608;
    static constexpr int kKeyboard = 1704;
    static constexpr int kRaw = 1882;
    // Cutter radios in the order of their values 1..6, then "Disable Cutter".
    static constexpr int kCutterIds[7] = {1293, 1294, 1295, 1296, 1297, 1299, 1298};

    CPosPrinterSetupDlg(int printer, const std::string& registerText, QWidget* parent = nullptr);

    int Cutter() const { return cutter_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void ShowPrinter();
    void OnActiv();
    void OnEnablePrintServer();
    void OnPortClosed();
    void OnTest();
    void OnEscTest();
    // Writes the rows; false when the entries do not allow it.
    bool Save();
    void SetActiveName(const char* name);

    int printer_;
    std::string registerText_;
    std::string registryName_;
    int cutter_ = 0;
    bool testing_ = false;
};

class CEscTestDlg : public gui::Dialog {
public:
    static constexpr int kTemplateId = 369;
    static constexpr int kReset = 1585;
    static constexpr int kData = 1586;
    static constexpr int kPrefix = 1587;
    static constexpr int kSufix = 1588;

    explicit CEscTestDlg(int printer, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int printer_;
};
