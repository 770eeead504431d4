#pragma once
// Setup of the card reader of this workstation (dialog 410): the reader type, its port and line
// settings and the rules that cut the code out of what it sends, written to the settings section
// Reader; "Read port" tries the reader live and shows everything it sends, as text and as
// character codes, with the code the rules cut. A code shown here is never used for a login.

#include <memory>
#include <string>

#include "devices/card_reader.h"
#include "devices/opos_reader.h"
#include "devices/setup_controls.h"
#include "platform/gui/dialog.h"

class CReaderSetupDlg : public gui::Dialog, public devsetup::FormIds {
public:
    static constexpr int kTemplateId = 410;
    static constexpr int kTipText = 1107;
    static constexpr int kType = 1766;
    static constexpr int kReadPort = 1772;
    static constexpr int kCode = 1774;
    static constexpr int kStatus = 1776;
    static constexpr int kPrefix1 = 1792;
    static constexpr int kBegin1 = 1793;
    static constexpr int kLen1 = 1794;
    static constexpr int kPostfix1 = 1795;
    static constexpr int kDelimiter1 = 1796;
    static constexpr int kPrefix2 = 1797;
    static constexpr int kBegin2 = 1798;
    static constexpr int kLen2 = 1799;
    static constexpr int kPostfix2 = 1800;
    static constexpr int kDelimiter2 = 1801;
    static constexpr int kKeyCode = 1807;
    static constexpr int kKeyChar = 1808;
    static constexpr int kDoubleLogIn = 1810;
    static constexpr int kCharCodes = 1844;
    static constexpr int kRawText = 1845;
    static constexpr int kPortLabel = 1913;
    static constexpr int kDevName = 1914;
    static constexpr int kColumbus = 2945;
    static constexpr int kUniwell = 2946;
    static constexpr int kRestartTimer = 47;

    // device: the magnetic-stripe device of the OPOS reader (null: the platform's).
    explicit CReaderSetupDlg(QWidget* parent = nullptr, std::unique_ptr<MsrDevice> device = nullptr);
    ~CReaderSetupDlg() override;

    CCardReaderComm& Reader() { return reader_; }
    COposCardReader& OposReader() { return opos_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnTimer(int id) override;

private:
    void LoadSettings();
    void Arrange();
    void OnTypeClosed();
    void OnModel(int model);
    void OnActive();
    void OnReadPort();
    void OnKeyChar();
    void OnReceive();
    void OnOposData(int status);
    // Writes the section; false when the entries do not allow it. fromReadPort: neither closes the
    // dialog nor ends the program.
    bool Save(bool fromReadPort);
    void ClearResults();
    // Shows the raw text and its character codes, and traces both texts masked.
    void ShowReceived(const char* raw, const char* code);
    void SetStatus(const char* text) { SetItemText(kStatus, text); }

    CCardReaderComm reader_;
    COposCardReader opos_;
};
