/*
 * Lets the user edit the LCD's settings, send a test message and watch a scrolling preview on the
 * device. The controls are filled from the shared records g_lcdDisplay and qparams, and Save
 * writes them to the configuration under the LCD's registry name. Test and preview both go through
 * ReloadAndOpen, which loads the parameters, shows them and opens the port. A timer drives the
 * preview for as long as the "Open Lcd port" box is checked, so code that closes the port also has
 * to clear that box.
 */
#include "devices/lcd_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <cstdio>
#include <ctime>
#include <string>

#include "common/db_config.h"
#include "common/display_settings.h"
#include "common/lcd_output.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/setup_controls.h"
#include "ui/dialog_look.h"

namespace {

using devsetup::ComboText;
using devsetup::SelectText;

constexpr const char kDisplayGroup[] = "ppos_zlcd";
constexpr const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5",
                                        "COM6", "COM7", "COM8", "LPT1", "LPT2", ""};
constexpr int kMessageChars = 80;
constexpr int kWindowChars = 20;
constexpr int kSlowMs = 1000;
constexpr int kFastMs = 1;

std::string RegistryName() { return TrimmedText(g_registrySettings.Lcd); }

// The open port is recorded in the shared display record, not in the dialog, so a port opened
// before the dialog counts as well.
bool PortOpen() { return g_lcdDisplay.comm != nullptr; }

}  // namespace

CLcdSetupDlg::CLcdSetupDlg(const std::string& titleText, QWidget* parent)
    : gui::Dialog(kTemplateId, parent), titleText_(titleText) {
    SetTitle("Konfiguracija Lcd-a");
    using devsetup::Cell;
    CreateStatic(kTitleText, "", Cell(0, 0, 2));
    CreateCheckBox(kActive, "Active", Cell(2, 0));
    CreateStatic(0, "LCD", Cell(0, 1));
    CreateComboBox(kModel, Cell(1, 1));
    CreateStatic(0, "Port", Cell(2, 1));
    CreateComboBox(kPort, Cell(3, 1));
    CreateStatic(0, "CP Translacija", Cell(0, 2));
    CreateComboBox(kCodePage, Cell(1, 2));
    devsetup::CreateLineCombos(*this, 0, 3);
    CreateStatic(0, "Poruka", Cell(0, 8));
    CreateEdit(kMessage, Cell(1, 8, 3));
    CreateStatic(kLength, "", Cell(0, 9));
    CreateCheckBox(kOpenPort, "Open Lcd port", Cell(0, 10));
    CreateCheckBox(kMaxSpeed, "Max speed", Cell(1, 10));
    CreateStatic(kPerSecond, "", Cell(2, 10));
    CreateButton(kTest, "Test", Cell(1, 11));
    CreateButton(gui::IDOK, "OK", Cell(2, 11));
    CreateButton(gui::IDCANCEL, "Cancel", Cell(3, 11));
    // Qt emits clicked for a user's click but not for setChecked, so setting a box from code, as
    // ShowSettings does, does not run these handlers again.
    connect(ItemAs<QCheckBox>(kActive), &QCheckBox::clicked, this, [this] { OnActive(); });
    connect(ItemAs<QCheckBox>(kOpenPort), &QCheckBox::clicked, this, [this] { OnOpenPort(); });
    connect(ItemAs<QCheckBox>(kMaxSpeed), &QCheckBox::clicked, this, [this] { OnMaxSpeed(); });
    connect(ItemAs<QLineEdit>(kMessage), &QLineEdit::textChanged, this, [this] { OnMessageChanged(); });
    OnCommand(kTest, &CLcdSetupDlg::OnTest);
}

// Covers a dialog destroyed without OK or Cancel. It closes the port directly, because ClosePort
// would also touch a check box.
CLcdSetupDlg::~CLcdSetupDlg() {
    KillTimer(kPreviewTimer);
    if (PortOpen()) {
        QLcdClose();
    }
}

void CLcdSetupDlg::Stop() {
    // The timer goes first, so that no further tick writes to a port that is being closed.
    KillTimer(kPreviewTimer);
    ClosePort();
}

void CLcdSetupDlg::OnCancel() {
    Stop();
    gui::Dialog::OnCancel();
}

void CLcdSetupDlg::OnInitDialog() {
    // The lists must be filled before ShowSettings, which selects entries in them by text or by
    // index.
    devsetup::FillFromConfig(*this, {kModel, "tpos", "CMD_INIT"}, {kCodePage, "upos_cp", "from"});
    for (const char* port : kPorts) {
        AddComboString(kPort, port);
    }
    devsetup::FillLineCombos(*this);
    SetItemText(kTitleText, titleText_);
    LimitText(kMessage, kMessageChars);
    ShowSettings();
    SetTimer(kPreviewTimer, kSlowMs);
    PlaceForTouch(*this, width() / 2, height() / 2);
}

void CLcdSetupDlg::ShowSettings() {
    const LcdDisplayRec& d = g_lcdDisplay;
    SetCheck(kActive, StrIsSpaces(qparams.iLcd) == 0);
    SelectText(*this, kCodePage, d.CMD_CP);
    SelectText(*this, kModel, d.naziv);
    SelectText(*this, kSpeed, std::to_string(d.device.speed));
    SelectText(*this, kPort, d.device.port);
    SelectText(*this, kDataBits, std::to_string(d.device.dataBits));
    SetComboSel(kParity, d.device.parity);
    SetComboSel(kStopBits, d.device.stopBits);
    SetComboSel(kFlow, d.device.flowControl);
    SetItemText(kMessage, qparams.PorukaLcd);
    // textChanged is not emitted when the text stays the same, so an empty message in the still
    // empty edit would leave the length blank instead of 0.
    OnMessageChanged();
}

void CLcdSetupDlg::OnMessageChanged() {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(ItemAs<QLineEdit>(kMessage)->text().size()));
    SetItemText(kLength, text);
}

void CLcdSetupDlg::ClosePort() {
    if (PortOpen()) {
        QLcdClose();
    }
    // Clearing the box also stops the preview, since OnTimer looks at the box and not at the port.
    SetCheck(kOpenPort, false);
}

void CLcdSetupDlg::OnActive() {
    ClosePort();
    if (IsChecked(kActive)) {
        // The name has to be in iLcd before the parameters are loaded, and the controls are then
        // refreshed from the result.
        StrCopyBounded(qparams.iLcd, RegistryName());
        QGetLcdParams();
        ShowSettings();
    } else {
        qparams.iLcd[0] = '\0';
    }
}

bool CLcdSetupDlg::Save() {
    const std::string model = ComboText(*this, kModel);
    // A missing model is refused before anything is written, so a failed save leaves the
    // configuration as it was.
    if (IsBlankText(model)) {
        Message("NIJE ODABRAN LCD ???");
        return false;
    }
    const std::string nameText = RegistryName();
    const char* name = nameText.c_str();
    const std::string port = ComboText(*this, kPort);
    ConfigSetString(name, kDisplayGroup, "", "naziv", model.c_str());
    ConfigSetString(name, kDisplayGroup, "", "speed", ComboText(*this, kSpeed).c_str());
    ConfigSetString(name, kDisplayGroup, "", "CMD_CP", ComboText(*this, kCodePage).c_str());
    ConfigSetString(name, kDisplayGroup, "", "flowcontrol", ComboText(*this, kFlow).c_str());
    ConfigSetString(name, kDisplayGroup, "", "databits", ComboText(*this, kDataBits).c_str());
    ConfigSetString(name, kDisplayGroup, "", "parity", ComboText(*this, kParity).c_str());
    // Stop bits are stored as the list index, the form ShowSettings hands to SetComboSel; the
    // other combos are stored as their text.
    ConfigSetInt(name, kDisplayGroup, "", "stopbits", ComboSel(kStopBits));
    ConfigSetString(name, kDisplayGroup, "", "port", port.c_str());
    ConfigSetString(name, kDisplayGroup, "", "PorukaLcd", ItemText(kMessage).c_str());
    // The link to the LCD is kept under the register's own name. Switching the LCD off empties
    // this link, while the settings saved above stay under the LCD's name.
    ConfigSetString(g_registrySettings.Blagajna, "params", "", "iLcd", IsChecked(kActive) ? name : "");
    StrCopyBounded(g_lcdDisplay.naziv, model);
    StrCopyBounded(g_lcdDisplay.device.port, port);
    return true;
}

void CLcdSetupDlg::OnOK() {
    // An OK that arrives while OnTest is inside Save still saves, but testing_ keeps the dialog
    // from closing under the running test.
    if (Save() && !testing_) {
        Stop();
        EndDialog(1);
    }
}

void CLcdSetupDlg::OnTest() {
    if (!IsChecked(kActive)) {
        Message("Za test Lcd-a, Lcd mora biti aktivan !!");
        return;
    }
    // This also clears the preview box, so the timer does not write between the commands of the
    // test.
    ClosePort();
    testing_ = true;
    const bool saved = Save();
    testing_ = false;
    if (!saved) {
        return;
    }
    if (!ReloadAndOpen()) {
        return;
    }
    // The cut is made on the QString, which counts characters, so a two-byte letter such as č is
    // not split at the 40th place.
    const std::string text = QString::fromUtf8(qparams.PorukaLcd).left(40).toStdString();
    QLcdCmd(kLcdCmdInit);
    QLcdCmd(kLcdCmdPrefix);
    QLcdPrintf("%-40s", text.c_str());
    QLcdCmd(kLcdCmdSufix);
    QLcdClose();
}

bool CLcdSetupDlg::ReloadAndOpen() {
    // Controls are overwritten with the loaded values. OnTest therefore saves first, while
    // OnOpenPort does not and previews the settings as loaded.
    QGetLcdParams();
    ShowSettings();
    if (QLcdOpen() == 0) {
        Message("Error port for Lcd!!");
        return false;
    }
    return true;
}

void CLcdSetupDlg::OnOpenPort() {
    if (!IsChecked(kActive)) {
        Message("Za otvaranje porta  Lcd-a, Lcd mora biti aktivan !!");
        SetCheck(kOpenPort, false);
        return;
    }
    const bool open = IsChecked(kOpenPort);
    // ClosePort is not used here because it would clear the box the user has just checked.
    if (PortOpen()) {
        QLcdClose();
    }
    if (!open) {
        return;
    }
    if (!ReloadAndOpen()) {
        SetCheck(kOpenPort, false);
        return;
    }
    QLcdCmd(kLcdCmdInit);
    const QString blanks(kWindowChars, QLatin1Char(' '));
    const QString message = QString::fromUtf8(qparams.PorukaLcd);
    scrollText_ = (blanks + message + blanks).toStdString();
    // One window per starting position: a message of 10 characters gives a text of 50 and a length
    // of 30. Tick 1 shows the 20 leading blanks, and tick 30 starts at the message's last
    // character.
    scrollLength_ = static_cast<int>(message.size()) + kWindowChars;
    position_ = 0;
    ticks_ = 0;
}

int CLcdSetupDlg::Interval() const { return IsChecked(kMaxSpeed) ? kFastMs : kSlowMs; }

// Applies the new interval at once instead of after the current tick, which may be a second away.
void CLcdSetupDlg::OnMaxSpeed() { SetTimer(kPreviewTimer, Interval()); }

void CLcdSetupDlg::OnTimer(int id) {
    if (id != kPreviewTimer) {
        return;
    }
    SetTimer(kPreviewTimer, Interval());
    if (!IsChecked(kOpenPort)) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02d.%02d.%04d  %02d.%02d.%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    ++ticks_;
    // When the clock's second changes, the ticks counted since the last change, this one included,
    // are shown as the rate and counting starts again.
    if (local.tm_sec != lastSecond_) {
        char count[32];
        std::snprintf(count, sizeof count, "%d  per sec", ticks_);
        SetItemText(kPerSecond, count);
        ticks_ = 0;
        lastSecond_ = local.tm_sec;
    }
    ++position_;
    window_ = QString::fromStdString(scrollText_).mid(position_ - 1, kWindowChars).toStdString();
    QLcdCmd(kLcdCmdPrefix);
    // The window's 20 characters and the clock's 20 (10 for the date, 2 blanks, 8 for the time)
    // fill the 40 that are sent.
    QLcdPrintf("%-40s", (window_ + clock).c_str());
    QLcdCmd(kLcdCmdSufix);
    // A 10-character message shows 30 windows, the last one blank, before it starts again.
    if (position_ >= scrollLength_) {
        position_ = 0;
    }
}
