/*
 * Edits how a card or i-Button reader is connected and how its code is cut out of the received
 * text, and tries the reader live. OnInitDialog fills the controls from the settings store, then
 * Arrange enables those that fit g_settingsFlags.Tip, the type index that the handlers share and
 * Save writes back. Ticking the read box saves and reloads, then starts the serial reader or the
 * OPOS device, whose callbacks OnReceive and OnOposData show the result. An OPOS event that cannot
 * be used sets a timer, which closes and reopens the device.
 */
#include "devices/reader_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/cp1250.h"
#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "devices/setup_controls.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "ui/dialog_look.h"
#include "ui/program_services.h"

namespace {

using devsetup::Cell;
using devsetup::ComboText;
using devsetup::EditInt;
using devsetup::SelectText;
using Dlg = CReaderSetupDlg;

constexpr char kReader[] = "Reader";
constexpr char kBool[] = "Bool";
// The index of an entry is what Tip holds and the store keeps, so the order must stay: 0 and 5 are
// headings, types below 5 go to the serial reader and 6 is the OPOS reader. The text is stored
// too, and LoadSettings finds the entry by it.
constexpr const char* const kTypes[] = {"------- RS232 -------", "Prog. i-Button",      "Card single track",
                                        "Card two track",        "Card next track",     "------- OPOS -------",
                                        "Opos Reader"};
constexpr int kOposOff = 5;
constexpr int kOpos = 6;
constexpr int kMarkerChars = 62;
constexpr int kDevNameChars = 28;
constexpr int kRestartMs = 200;

// Same order as the labels array in the constructor, which places both rows line by line: kRow1
// under the heading I, kRow2 under II.
constexpr int kRow1[] = {Dlg::kPrefix1, Dlg::kBegin1, Dlg::kLen1, Dlg::kPostfix1, Dlg::kDelimiter1};
constexpr int kRow2[] = {Dlg::kPrefix2, Dlg::kBegin2, Dlg::kLen2, Dlg::kPostfix2, Dlg::kDelimiter2};

// The texts (section Reader) and numbers behind the marker edits.
struct MarkerField {
    int id;
    const char* name;
    bool number;
};
constexpr MarkerField kMarkerFields[] = {
    {Dlg::kPrefix1, "szPref1", false},   {Dlg::kPrefix2, "szPref2", false},  {Dlg::kPostfix1, "szPost1", false},
    {Dlg::kPostfix2, "szPost2", false},  {Dlg::kDelimiter1, "szDeli1", false}, {Dlg::kDelimiter2, "szDeli2", false},
    {Dlg::kBegin1, "iBeg1", true},       {Dlg::kBegin2, "iBeg2", true},      {Dlg::kLen1, "iLen1", true},
    {Dlg::kLen2, "iLen2", true},
};

// The operator's code and what holds it are traced only as long as they are.
std::string Masked(const char* text) { return std::string(std::strlen(text), '*'); }

// Gives the selected text of a combo. Without a selection, as when the stored type name matched no
// entry, it gives the fallback, or the first entry's text when the fallback is null.
std::string EntryText(const gui::Dialog& dlg, int id, const char* fallback) {
    const auto* combo = dlg.ItemAs<QComboBox>(id);
    if (combo->currentIndex() >= 0) {
        return combo->currentText().toStdString();
    }
    return fallback != nullptr ? fallback : combo->itemText(0).toStdString();
}

std::string OrDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

}  // namespace

CReaderSetupDlg::CReaderSetupDlg(QWidget* parent, std::unique_ptr<MsrDevice> device)
    : gui::Dialog(kTemplateId, parent), reader_(this), opos_(this, std::move(device)) {
    SetTitle("Serial reader");
    CreateStatic(0, "Reader tip", Cell(0, 0));
    CreateComboBox(kType, Cell(1, 0));
    CreateStatic(kTipText, "", Cell(2, 0));
    CreateCheckBox(kActive, "Active", Cell(3, 0));
    CreateStatic(kPortLabel, "Reader port :", Cell(0, 1));
    CreateComboBox(kPort, Cell(1, 1));
    // Shares the cell of the port combo; Arrange shows one of the two, this edit only for the OPOS
    // type.
    CreateEdit(kDevName, Cell(1, 1));
    CreateCheckBox(kReadPort, "Read port", Cell(2, 1));
    CreateCheckBox(kDoubleLogIn, "Double LogIn", Cell(3, 1));
    devsetup::CreateLineCombos(*this, 0, 2);
    AttachControl(kColumbus, new QRadioButton(QStringLiteral("Columbus")), Cell(2, 2));
    AttachControl(kUniwell, new QRadioButton(QStringLiteral("Uniwell")), Cell(3, 2));
    CreateStatic(0, "Key:", Cell(2, 4));
    CreateEdit(kKeyChar, Cell(3, 4));
    CreateStatic(0, "Code:", Cell(2, 5));
    CreateEdit(kKeyCode, Cell(3, 5));
    CreateStatic(0, "I", Cell(1, 7));
    CreateStatic(0, "II", Cell(2, 7));
    const char* const labels[] = {"Prefix (\\esc esc)", "Begin", "Len", "Postfix", "Delimiter"};
    for (int i = 0; i < 5; ++i) {
        CreateStatic(0, labels[i], Cell(0, 8 + i));
        CreateEdit(kRow1[i], Cell(1, 8 + i));
        CreateEdit(kRow2[i], Cell(2, 8 + i));
    }
    CreateStatic(kStatus, "Reader = standby  ", Cell(0, 13, 2));
    CreateStatic(0, "Operater code", Cell(2, 13));
    CreateEdit(kCode, Cell(3, 13));
    CreateEdit(kRawText, Cell(0, 14, 4));
    CreateEdit(kCharCodes, Cell(0, 15, 4));
    CreateButton(gui::IDOK, "OK", Cell(2, 16));
    CreateButton(gui::IDCANCEL, "Cancel", Cell(3, 16));
    for (int id : {kKeyCode, kCode, kRawText, kCharCodes}) {
        SetItemReadOnly(id, true);
    }
    // Qt emits activated and clicked for the user's action, not when code sets the index or the
    // check, so LoadSettings can fill the controls without running these handlers.
    connect(ItemAs<QComboBox>(kType), &QComboBox::activated, this, [this] { OnTypeClosed(); });
    connect(ItemAs<QComboBox>(kPort), &QComboBox::activated, this, [this] { devsetup::PortRefused(*this, kPort); });
    connect(ItemAs<QCheckBox>(kActive), &QCheckBox::clicked, this, [this] { OnActive(); });
    connect(ItemAs<QCheckBox>(kReadPort), &QCheckBox::clicked, this, [this] { OnReadPort(); });
    connect(ItemAs<QLineEdit>(kKeyChar), &QLineEdit::textChanged, this, [this] { OnKeyChar(); });
    OnCommand(kColumbus, [this] { OnModel(0); });
    OnCommand(kUniwell, [this] { OnModel(1); });
    reader_.SetReceiveHandler([this] { OnReceive(); });
    opos_.Device().SetDataHandler([this](int status) { OnOposData(status); });
    UseAcceleratorTable();
}

CReaderSetupDlg::~CReaderSetupDlg() {
    // The handlers capture this and go first, so that closing the line or disabling the device
    // cannot call back into a dialog that is being destroyed.
    opos_.Device().SetDataHandler(nullptr);
    reader_.SetReceiveHandler(nullptr);
    reader_.Line().Close();
    opos_.Enable(0);
}

// The lists are filled before LoadSettings selects in them. The marker edits and iModelCR must be
// ready by then too, because LoadSettings calls Arrange, which reads the first length and the
// model.
void CReaderSetupDlg::OnInitDialog() {
    for (const char* type : kTypes) {
        AddComboString(kType, type);
    }
    for (int n = 1; n <= 8; ++n) {
        AddComboString(kPort, "COM" + std::to_string(n));
    }
    devsetup::FillLineCombos(*this);
    SettingsStore& store = ProgramSettings();
    for (const MarkerField& f : kMarkerFields) {
        SetItemText(f.id, f.number ? std::to_string(store.GetInt(kReader, f.name, 0)) : store.GetString(kReader, f.name));
        if (f.number) {
            LimitText(f.id, 2);
            ItemAs<QLineEdit>(f.id)->setValidator(new QIntValidator(0, 99, ItemAs<QLineEdit>(f.id)));
        } else {
            LimitText(f.id, kMarkerChars);
        }
    }
    SetCheck(kDoubleLogIn, store.GetInt(kBool, "bDblLogIn", 0) != 0);
    LimitText(kDevName, kDevNameChars);
    SetItemText(kDevName, store.GetString(kReader, "szDevName", ";TempMSR"));
    g_settingsFlags.iModelCR = store.GetInt(kReader, "iModelCR", 0);
    LoadSettings();
    PlaceForTouch(*this, width() / 2, height() / 2);
}

// Also run by OnActive and OnReadPort, where it replaces unsaved entries of type, port and line
// with the stored ones. The marker edits and the model are not read again here.
void CReaderSetupDlg::LoadSettings() {
    SettingsStore& store = ProgramSettings();
    const bool active = StrIsSpaces(qparams.CardReaderName) == 0;
    SetCheck(kActive, active);
    EnableItem(kReadPort, active);
    g_settingsFlags.Tip = store.GetInt(kReader, "Tip", 0);
    Arrange();
    // The type is selected by its stored text, while Arrange has already worked with the stored
    // number. An unknown text gives -1, which selects nothing and shows as "Tip = -1".
    SetComboSel(kType, ItemAs<QComboBox>(kType)->findText(QString::fromStdString(store.GetString(kReader, "Name"))));
    char tip[32];
    std::snprintf(tip, sizeof tip, "Tip = %d", ComboSel(kType));
    SetItemText(kTipText, tip);
    SelectText(*this, kSpeed, OrDefault(store.GetString(kReader, "speed"), "9600"));
    SelectText(*this, kPort, OrDefault(store.GetString(kReader, "port"), "COM1"));
    SelectText(*this, kDataBits, OrDefault(store.GetString(kReader, "databits"), "8"));
    SelectText(*this, kParity, OrDefault(store.GetString(kReader, "parity"), "NONE"));
    SelectText(*this, kFlow, OrDefault(store.GetString(kReader, "flowcontrol"), "NONE"));
    // Stop bits are stored as the combo index, the other line settings as the text of the entry.
    SetComboSel(kStopBits, store.GetInt(kReader, "stopbits", 0));
}

// Fits the controls to the current type and model. The marker rows, line settings, port and model
// are disabled first and each case enables its own, so whatever a case leaves out stays disabled.
// It also changes values: the i-Button case can write markers, and types other than 2 and 6 lose
// the double login tick.
void CReaderSetupDlg::Arrange() {
    const int type = g_settingsFlags.Tip;
    const int model = g_settingsFlags.iModelCR;
    SetCheck(kColumbus, model == 0);
    SetCheck(kUniwell, model == 1);
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids) {
            EnableItem(id, on);
        }
    };
    auto enableRow = [this](const int (&row)[5], bool on) {
        for (int id : row) {
            EnableItem(id, on);
        }
    };
    auto enableLine = [this](bool on) {
        for (int id : devsetup::kLineIds) {
            EnableItem(id, on);
        }
    };
    auto clearDoubleLogIn = [this](bool disable) {
        SetCheck(kDoubleLogIn, false);
        EnableItem(kDoubleLogIn, !disable);
    };
    enableRow(kRow1, false);
    enableRow(kRow2, false);
    enableLine(false);
    enable({kPort, kColumbus, kUniwell}, false);
    EnableItem(kDoubleLogIn, true);
    ShowItem(kPort, type != kOpos);
    ShowItem(kDevName, type == kOpos);
    SetItemText(kPortLabel, "Reader port :");
    switch (type) {
    case 1:
        enable({kPrefix1, kPrefix2, kBegin1, kBegin2, kLen1, kPostfix1, kPostfix2, kDelimiter1, kDelimiter2, kPort,
                kColumbus, kUniwell},
               true);
        // A first length of 0 is taken as "no rule entered", and only then are defaults filled in.
        // Uniwell gets prefix a@, begin 11 and length 4; Columbus gets no prefix, begin 10, length
        // 4 and postfix OUT. The length is then 4, so a later change of the model alone leaves
        // these markers as they are.
        if (EditInt(*this, kLen1) == 0) {
            const bool uniwell = model == 1;
            SetItemText(kLen1, "4");
            SetItemText(kBegin1, uniwell ? "11" : "10");
            SetItemText(kPrefix1, uniwell ? "a@" : "");
            SetItemText(kPrefix2, uniwell ? "u@" : "");
            SetItemText(kDelimiter1, uniwell ? "13" : "");
            SetItemText(kDelimiter2, uniwell ? "13" : "");
            SetItemText(kPostfix1, uniwell ? "" : "OUT");
            SetItemText(kPostfix2, uniwell ? "" : "OUT");
        }
        SetItemText(kBegin2, "0");
        SetItemText(kLen2, "0");
        clearDoubleLogIn(true);
        SetItemText(kPortLabel, "iButton port :");
        break;
    case 2:
        enableRow(kRow1, true);
        enableLine(true);
        EnableItem(kPort, true);
        break;
    case 3:
        enableRow(kRow1, true);
        enableRow(kRow2, true);
        enableLine(true);
        clearDoubleLogIn(true);
        break;
    case kOpos:
        enableRow(kRow1, true);
        SetItemText(kPortLabel, "Device name:");
        break;
    default:
        clearDoubleLogIn(false);
        break;
    }
}

void CReaderSetupDlg::OnTypeClosed() {
    const int index = ComboSel(kType);
    char tip[32];
    std::snprintf(tip, sizeof tip, "Tip = %d", index);
    SetItemText(kTipText, tip);
    g_settingsFlags.Tip = index;
    if (ComboText(*this, kType).starts_with(';')) {
        Message("Reader not supported ??");
    } else {
        Arrange();
    }
}

// Arrange reads the model from the flags, so it is set there before the call.
void CReaderSetupDlg::OnModel(int model) {
    g_settingsFlags.iModelCR = model;
    Arrange();
}

// Ticking copies the reader name from the registry settings into the working parameters and
// reloads the controls; unticking empties that name. The tick itself reaches the store in Save, as
// bLogReader.
void CReaderSetupDlg::OnActive() {
    if (IsChecked(kActive)) {
        StrCopyBounded(qparams.CardReaderName, g_registrySettings.sReader);
        EnableItem(kReadPort, true);
        QGetSrdParams();
        LoadSettings();
    } else {
        qparams.CardReaderName[0] = '\0';
        EnableItem(kReadPort, false);
    }
}

// Type and port are checked before the first write, so a refused entry leaves the store untouched.
// After that each write is tried even if an earlier one failed, and the first error is shown at
// the end; a false result can therefore come with part of the settings already stored.
bool CReaderSetupDlg::Save(bool fromReadPort) {
    const std::string type = EntryText(*this, kType, nullptr);
    if (type.starts_with(';')) {
        Message("Reader not supported ??");
        return false;
    }
    if (type.empty()) {
        Message("Reader not selected ???");
        return false;
    }
    const std::string port = EntryText(*this, kPort, nullptr);
    if (port.starts_with(';')) {
        Message(devsetup::NotSupportedPort(port));
        return false;
    }
    SettingsStore& store = ProgramSettings();
    std::string problem;
    // The error is taken by reference and read in the body, after the store call in the other
    // argument has run, so the order in which the arguments are evaluated does not matter.
    auto keep = [&problem](int ok, const std::string& error) {
        if (ok == 0 && problem.empty()) {
            problem = error.empty() ? "The reader settings could not be stored." : error;
        }
    };
    std::string error;
    for (const MarkerField& f : kMarkerFields) {
        keep(f.number ? store.SetInt(kReader, f.name, EditInt(*this, f.id), &error)
                      : store.SetString(kReader, f.name, ItemText(f.id), &error),
             error);
    }
    keep(store.SetInt(kBool, "bDblLogIn", IsChecked(kDoubleLogIn) ? 1 : 0, &error), error);
    const std::string devName = ItemText(kDevName);
    keep(store.SetString(kReader, "szDevName", devName, &error), error);
    StrCopyBounded(g_settingsFlags.szDevName, devName);
    keep(store.SetInt(kReader, "iModelCR", g_settingsFlags.iModelCR, &error), error);
    QGetSrdParams();
    keep(store.SetString(kReader, "Name", type, &error), error);
    keep(store.SetInt(kReader, "Tip", g_settingsFlags.Tip, &error), error);
    keep(store.SetString(kReader, "port", port, &error), error);
    keep(store.SetString(kReader, "speed", EntryText(*this, kSpeed, "9600"), &error), error);
    keep(store.SetString(kReader, "flowcontrol", EntryText(*this, kFlow, nullptr), &error), error);
    keep(store.SetString(kReader, "databits", EntryText(*this, kDataBits, nullptr), &error), error);
    // No selection is -1 and is stored as 0, the first entry.
    keep(store.SetInt(kReader, "stopbits", std::max(ComboSel(kStopBits), 0), &error), error);
    keep(store.SetString(kReader, "parity", EntryText(*this, kParity, nullptr), &error), error);
    keep(store.SetInt(kReader, "bLogReader", IsChecked(kActive) ? 1 : 0, &error), error);
    if (!problem.empty()) {
        Message(problem);
        return false;
    }
    if (fromReadPort) {
        return true;
    }
    // Types 5 and 6, the OPOS heading and the OPOS reader, end the program after the message; for
    // the others the dialog just closes.
    if (g_settingsFlags.Tip > 4) {
        Message("YOU HAVE TO START PROGRAM AFTER EXIT !!!!");
        Program().TerminateApplication(0);
    }
    EndDialog(1);
    return true;
}

void CReaderSetupDlg::OnOK() { Save(false); }

void CReaderSetupDlg::ClearResults() {
    SetItemText(kCode, "");
    SetItemText(kRawText, "");
    SetItemText(kCharCodes, "");
}

// The reader is tried with what the store holds: Save(true) writes the entries without closing the
// dialog, then they are loaded back. When Save refuses, the tick is taken back and nothing is
// opened.
void CReaderSetupDlg::OnReadPort() {
    ClearResults();
    bool reading = IsChecked(kReadPort);
    if (!reading) {
        if (g_settingsFlags.Tip < kOposOff) {
            reader_.Line().Close();
        } else {
            opos_.Enable(0);
        }
    } else if (!Save(true)) {
        SetCheck(kReadPort, false);
        reading = false;
    } else {
        QGetSrdParams();
        LoadSettings();
        if (g_settingsFlags.Tip < kOposOff) {
            reader_.OpenPort(1);
        } else if (opos_.Enable(1) == 0) {
            // The device cannot be had: the reader is stored switched off.
            SetCheck(kActive, false);
            SetCheck(kReadPort, false);
            SettingsStore& store = ProgramSettings();
            store.SetInt(kReader, "bLogReader", 0);
            // The heading's text and its index 5 are stored together, so that name and number
            // agree at the next load.
            store.SetString(kReader, "Name", kTypes[kOposOff]);
            store.SetInt(kReader, "Tip", kOposOff);
            g_settingsFlags.Tip = kOposOff;
        }
    }
    SetStatus(reading ? "Waiting for reader !!" : "Reader = standby  ");
}

// Shows the CP1250 code of the typed character as a number, 65 for A. The cast to unsigned char
// keeps codes above 127 from turning negative.
void CReaderSetupDlg::OnKeyChar() {
    const std::string typed = ItemText(kKeyChar);
    // Emptying the edit at the end fires textChanged again; that second call stops here and the
    // code stays on show.
    if (typed.empty()) {
        return;
    }
    const std::string bytes = Utf8ToCp1250(typed);
    SetItemText(kKeyCode, std::to_string(static_cast<unsigned char>(bytes.back())));
    SetItemText(kKeyChar, "");
}

void CReaderSetupDlg::ShowReceived(const char* raw, const char* code) {
    SetItemText(kRawText, raw);
    TraceWrite("Readed all:%s, szPwd:%s", Masked(raw).c_str(), Masked(code).c_str());
    std::string codes;
    for (const char* c = raw; *c != '\0'; ++c) {
        // Bytes are shown as signed numbers: a carriage return gives 13, a byte of 232 gives -24.
        codes += StrPrintf(" %d", static_cast<int>(static_cast<signed char>(*c)));
    }
    SetItemText(kCharCodes, codes);
}

void CReaderSetupDlg::OnReceive() {
    const int type = g_settingsFlags.Tip;
    if (type < 1) {
        return;
    }
    TraceWrite("iReader=%d", type);
    TraceWrite("OnOnCommMscomm1");
    ClearResults();
    char code[64] = "";
    char raw[1024] = "";
    const int32_t result = reader_.ParseSetup(code, sizeof code, raw, sizeof raw);
    ShowReceived(raw, code);
    // Result 2 brings a code, 4 reports data out of range, and 1 counts as a release for the
    // i-Button type alone. Other results leave the status text as it was, with the code field
    // already emptied by ClearResults.
    if (result == 2) {
        SetStatus(type == 1 ? "i-Button pressed!!" : "Card track one passed!!");
        SetItemText(kCode, code);
    } else if (result == 1 && type == 1) {
        SetStatus("i-Button released!!");
        SetItemText(kCode, "");
    } else if (result == 4) {
        SetStatus("Data not in range!!");
        SetItemText(kCode, "");
    }
}

void CReaderSetupDlg::OnOposData(int status) {
    const int type = g_settingsFlags.Tip;
    TraceWrite("OnDataEventMsr1 Status=%d; iReader=%d", status, type);
    // Status 1 to 255 is handled as an error: 0 or 256 leads to reading the tracks, 17 to the
    // restart below, as does an event that arrives while another type is set.
    if (type == kOpos && (status < 1 || status > 255)) {
        ClearResults();
        char code[64] = "";
        char display[1024] = "";
        const int32_t cut = opos_.ReadTracks(code, sizeof code, display, sizeof display);
        ShowReceived(display, code);
        SetStatus(cut == 1 ? "Card track one passed!!" : "Data not in range!!");
        SetItemText(kCode, cut == 1 ? code : "");
        return;
    }
    SetTimer(kRestartTimer, kRestartMs);
    TraceWrite("ERROR - OnDataEventMsr1 Status=%d; iReader=%d", status, type);
}

// Disables and enables the OPOS device again after a bad event. The three pauses add 600 ms to the
// 200 ms asked of the timer, and they run inside this handler.
void CReaderSetupDlg::OnTimer(int id) {
    if (id != kRestartTimer) {
        return;
    }
    SleepMs(kRestartMs);
    SetStatus("Error Restart the OPOS Reader !! ");
    SleepMs(kRestartMs);
    opos_.Enable(0);
    SetStatus("Open OPOS Reader port !!");
    SleepMs(kRestartMs);
    opos_.Enable(1);
    SetStatus("Waiting for reader - after restart!!");
}
