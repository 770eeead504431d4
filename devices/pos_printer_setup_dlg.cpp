#include "devices/pos_printer_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/list.h"
#include "common/pos_output.h"
#include "common/pos_printer_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/settings/settings_store.h"
#include "ui/dialog_look.h"

namespace {

constexpr const char kPrinterGroup[] = "ppos_printer";
constexpr const char* const kDescriptions[kPosPrinterCount] = {"Printer I -> DEFAULT PRINTER", "Printer II",
                                                              "Printer III", "Printer IV", "Printer V"};
constexpr const char* const kSpeeds[] = {"38400", "19200", "14400", "9600", "4800", "2400", "1200"};
constexpr const char* const kParities[] = {"NONE", "ODD", "EVEN"};
constexpr const char* const kDataBitTexts[] = {"8", "7", "6", "5"};
constexpr const char* const kStopBitTexts[] = {"1", "1.5", "2"};
constexpr const char* const kFlows[] = {"NONE", "XON/XOFF", "HARDWARE", ""};
constexpr int kPrintServerChars = 63;

char* RegistryName(int n) {
    RegistrySettings& rs = g_registrySettings;
    char* const names[kPosPrinterCount] = {rs.PrinterI, rs.PrinterII, rs.PrinterIII, rs.PrinterIV, rs.PrinterV};
    return names[n - 1];
}

std::string ComboText(const gui::Dialog& dlg, int id) {
    const auto* combo = dlg.ItemAs<QComboBox>(id);
    if (combo == nullptr || combo->currentIndex() < 0) {
        return {};
    }
    return combo->currentText().toStdString();
}

void SelectText(gui::Dialog& dlg, int id, const std::string& text) {
    if (auto* combo = dlg.ItemAs<QComboBox>(id)) {
        combo->setCurrentIndex(combo->findText(QString::fromStdString(text), Qt::MatchFixedString));
    }
}

template <size_t N>
void Fill(gui::Dialog& dlg, int id, const char* const (&texts)[N]) {
    for (const char* text : texts) {
        dlg.AddComboString(id, text);
    }
}

std::string Trimmed(const char* text) {
    std::string out(text);
    out.erase(0, out.find_first_not_of(' '));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string NotSupported(const std::string& port) {
    char text[128];
    std::snprintf(text, sizeof text, "Not supported port ( %s )", port.c_str());
    return text;
}

int EditInt(const gui::Dialog& dlg, int id) { return std::atoi(dlg.ItemText(id).c_str()); }

}  // namespace

CPosPrinterSetupDlg::CPosPrinterSetupDlg(int printer, const std::string& registerText, QWidget* parent)
    : gui::Dialog(kTemplateId, parent), printer_(printer), registerText_(registerText) {
    SetTitle("Unos i izmjena parametara !!!");
    CreateStatic(kDescription, "");
    CreateStatic(kRegistryName, "");
    CreateCheckBox(kActiv, "Activ");
    CreateStatic(0, "POS Printer");
    CreateComboBox(kModel);
    CreateStatic(0, "Printer port");
    CreateComboBox(kPort);
    CreateStatic(0, "CP Translacija");
    CreateComboBox(kCodePage);
    CreateComboBox(kSpeed);
    CreateComboBox(kParity);
    CreateComboBox(kDataBits);
    CreateComboBox(kStopBits);
    CreateComboBox(kFlow);
    CreateStatic(0, "Skip");
    CreateEdit(kSkip);
    CreateStatic(0, "Wait");
    CreateEdit(kWait);
    CreateStatic(0, "CR:");
    CreateEdit(kRegister);
    CreateStatic(0, "Left margin");
    CreateEdit(kLeftMargin);
    const char* const cutterTexts[7] = {"Cutter row (1)", "Cutter row (2)", "Cutter row (3)", "Cutter row (4)",
                                        "Cutter row (5)", "Cutter row (6)", "Disable Cutter"};
    for (int i = 0; i < 7; ++i) {
        AttachControl(kCutterIds[i], new QRadioButton(QString::fromUtf8(cutterTexts[i])));
        const int value = i < 6 ? i + 1 : 0;
        OnCommand(kCutterIds[i], [this, value] { cutter_ = value; });
    }
    CreateCheckBox(kUpperHeader, "Upper Header");
    CreateCheckBox(kEnablePrintServer, "Enable print server");
    CreateEdit(kPrintServer);
    CreateCheckBox(kRaw, "Direct printing (RAW mode)");
    CreateButton(kTest, "Test");
    CreateButton(kEscTest, "?");
    CreateButton(kKeyboard, "Keyboard");
    CreateButton(gui::IDOK, "OK");
    CreateButton(gui::IDCANCEL, "Cancel");
    connect(ItemAs<QCheckBox>(kActiv), &QCheckBox::clicked, this, [this] { OnActiv(); });
    connect(ItemAs<QCheckBox>(kEnablePrintServer), &QCheckBox::clicked, this, [this] { OnEnablePrintServer(); });
    connect(ItemAs<QComboBox>(kPort), &QComboBox::activated, this, [this] { OnPortClosed(); });
    OnCommand(kTest, &CPosPrinterSetupDlg::OnTest);
    OnCommand(kEscTest, &CPosPrinterSetupDlg::OnEscTest);
    OnCommand(kKeyboard, [] { StartMsOsk(); });
}

void CPosPrinterSetupDlg::OnInitDialog() {
    if (printer_ >= 1 && printer_ <= kPosPrinterCount) {
        registryName_ = Trimmed(RegistryName(printer_));
    }
    OwnedList rows;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKonfig(&g_dbConnection, rows.get(), errmsg) != 1) {
        Message(errmsg);
    }
    for (auto* row = ListFirstAs<ConfigRowRec>(rows.get()); row != nullptr; row = ListNextAs(row)) {
        if (Trimmed(row->conf_grupa) == "spos" && Trimmed(row->conf_varijabla) == "CMD_INIT") {
            AddComboString(kModel, Trimmed(row->conf_podgrupa));
        } else if (Trimmed(row->conf_grupa) == "upos_cp" && Trimmed(row->conf_varijabla) == "from") {
            AddComboString(kCodePage, Trimmed(row->conf_podgrupa));
        }
    }
    AddComboString(kPort, "FILE");
    AddComboString(kPort, "WIN_PRN");
    Fill(*this, kSpeed, kSpeeds);
    Fill(*this, kParity, kParities);
    Fill(*this, kDataBits, kDataBitTexts);
    Fill(*this, kStopBits, kStopBitTexts);
    Fill(*this, kFlow, kFlows);
    SetItemText(kRegister, registerText_);
    LimitText(kRegister, 10);
    SetItemReadOnly(kRegister, true);
    ShowPrinter();
    LimitText(kPrintServer, kPrintServerChars);
    PlaceForTouch(*this, width() / 2, height() / 2);
}

void CPosPrinterSetupDlg::ShowPrinter() {
    if (printer_ < 1 || printer_ > kPosPrinterCount) {
        return;
    }
    const PosPrinterRec& p = g_posPrinters[printer_ - 1];
    SetCheck(kActiv, !Trimmed(g_activePrinterNames.Printer[printer_ - 1]).empty());
    SetItemText(kDescription, kDescriptions[printer_ - 1]);
    SetItemText(kRegistryName, "Registry: " + registryName_);
    EnableItem(kPrintServer, p.bPrintSer != 0);
    EnableItem(kRaw, p.bPrintSer != 0);
    SelectText(*this, kCodePage, p.CMD_CP);
    SelectText(*this, kModel, p.naziv);
    SelectText(*this, kPort, p.device.port);
    if (p.windowsPrinter != 0 && ComboSel(kPort) >= 0) {
        SetComboSel(kPort, ComboSel(kPort) + 1);
    }
    SelectText(*this, kSpeed, std::to_string(p.device.speed));
    SelectText(*this, kDataBits, std::to_string(p.device.dataBits));
    SetComboSel(kParity, p.device.parity);
    SetComboSel(kStopBits, p.device.stopBits);
    SetComboSel(kFlow, p.device.flowControl);
    SetItemText(kSkip, std::to_string(std::atoi(reinterpret_cast<const char*>(p.escapes.cmd[kCmdSkip]))));
    SetItemText(kWait, std::to_string(p.iSecW));
    cutter_ = p.iSjekac;
    for (int i = 0; i < 7; ++i) {
        const bool disabled = i == 6 && (p.iSjekac == 0 || p.iSjekac > 6);
        SetCheck(kCutterIds[i], disabled || (i < 6 && p.iSjekac == i + 1));
    }
    SetCheck(kUpperHeader, p.bUpHeader != 0);
    SetCheck(kEnablePrintServer, p.bPrintSer != 0);
    SetItemText(kPrintServer, std::string(p.szPrintSer).substr(0, kPrintServerChars));
    SetItemText(kLeftMargin, std::to_string(p.nLeft));
    SetCheck(kRaw, p.bRaw != 0);
}

void CPosPrinterSetupDlg::SetActiveName(const char* name) {
    char* device = g_activePrinterNames.Printer[printer_ - 1];
    std::snprintf(device, sizeof g_activePrinterNames.Printer[0], "%s", name);
    ProgramSettings().SetString("rAvtivPrinter", std::string("rAvtivPrinter") + PosPrinterRoman(printer_), device);
}

void CPosPrinterSetupDlg::OnActiv() {
    if (printer_ < 1 || printer_ > kPosPrinterCount) {
        return;
    }
    if (IsChecked(kActiv)) {
        SetActiveName(registryName_.c_str());
        QGetRimParams(printer_);
        ShowPrinter();
    } else if (printer_ == 1) {
        Message("POS PRINTER (I) HAVE TO BE ACTIV, YOU CAN USE FILE OUTPUT !! ");
        SetCheck(kActiv, true);
    } else {
        SetActiveName("");
    }
}

void CPosPrinterSetupDlg::OnEnablePrintServer() {
    const bool on = IsChecked(kEnablePrintServer);
    EnableItem(kPrintServer, on);
    EnableItem(kRaw, on);
}

void CPosPrinterSetupDlg::OnPortClosed() {
    const std::string port = ComboText(*this, kPort);
    if (!port.empty() && port[0] == ';') {
        Message(NotSupported(port));
    }
}

bool CPosPrinterSetupDlg::Save() {
    if (printer_ < 1 || printer_ > kPosPrinterCount) {
        return false;
    }
    int wait = EditInt(*this, kWait);
    if (wait < 0 || wait > 20) {
        wait = 2;
        SetItemText(kWait, "2");
    }
    if (ComboSel(kPort) < 0) {
        return false;
    }
    const std::string port = ComboText(*this, kPort);
    if (!port.empty() && port[0] == ';') {
        Message(NotSupported(port));
        return false;
    }
    const std::string model = ComboText(*this, kModel);
    if (ComboSel(kModel) < 0) {
        Message("NIJE ODABRAN PRINTER ???");
        return false;
    }
    const char* name = registryName_.c_str();
    const bool printServer = IsChecked(kEnablePrintServer);
    ConfigSetString(name, kPrinterGroup, "", "naziv", model.c_str());
    ConfigSetString("0", "spos", model.c_str(), "CMD_SKIP", std::to_string(EditInt(*this, kSkip)).c_str());
    ConfigSetString(name, kPrinterGroup, "", "port", printServer ? "FILE" : port.c_str());
    ConfigSetString(name, kPrinterGroup, "", "speed", ComboText(*this, kSpeed).c_str());
    ConfigSetString(name, kPrinterGroup, "", "CMD_CP", ComboText(*this, kCodePage).c_str());
    ConfigSetString(name, kPrinterGroup, "", "flowcontrol", ComboText(*this, kFlow).c_str());
    ConfigSetString(name, kPrinterGroup, "", "databits", ComboText(*this, kDataBits).c_str());
    ConfigSetString(name, kPrinterGroup, "", "parity", ComboText(*this, kParity).c_str());
    ConfigSetInt(name, kPrinterGroup, "", "stopbits", ComboSel(kStopBits));
    ConfigSetInt(name, kPrinterGroup, "", "iSjekac", cutter_);
    ConfigSetInt(name, kPrinterGroup, "", "bUpHeader", IsChecked(kUpperHeader) ? 1 : 0);
    ConfigSetInt(name, kPrinterGroup, "", "bPrintSer", printServer ? 1 : 0);
    ConfigSetInt(name, kPrinterGroup, "", "iSecW", wait);
    ConfigSetInt(name, kPrinterGroup, "", "nLeft", EditInt(*this, kLeftMargin));
    ConfigSetInt(name, kPrinterGroup, "", "bRaw", IsChecked(kRaw) ? 1 : 0);
    const std::string folder = ItemText(kPrintServer).substr(0, kPrintServerChars);
    ConfigSetString(name, kPrinterGroup, "", "szPrintSer", folder.c_str());
    const std::string key = std::string("iPos_") + PosPrinterRoman(printer_);
    ConfigSetString(g_registrySettings.Blagajna, "params", "", key.c_str(), IsChecked(kActiv) ? name : "");
    PosPrinterRec& p = g_posPrinters[printer_ - 1];
    std::snprintf(p.naziv, sizeof p.naziv, "%s", model.c_str());
    std::snprintf(p.device.port, sizeof p.device.port, "%s", port.c_str());
    return true;
}

void CPosPrinterSetupDlg::OnOK() {
    if (Save() && !testing_) {
        EndDialog(1);
    }
}

void CPosPrinterSetupDlg::OnTest() {
    if (!IsChecked(kActiv)) {
        Message("Za test printera, printer mora biti aktivan !!");
        return;
    }
    testing_ = true;
    const bool saved = Save();
    testing_ = false;
    if (!saved) {
        return;
    }
    QGetRimParams(printer_);
    ShowPrinter();
    const int n = printer_;
    const std::string margin = PosLeftMargin(n);
    if (QOpen(n) == 0) {
        Message("Error printer port!!");
        return;
    }
    const std::string dashes = StrRepeat(40, "-");
    auto dashedLine = [&] {
        QPosPrintf(n, "%s", dashes.c_str());
        QPosCmd(n, kCmdLf);
    };
    auto line = [&](const char* text) {
        QPosPrintf(n, "%s", text);
        QPosCmd(n, kCmdLf);
    };
    QPosCmd(n, kCmdInit);
    dashedLine();
    line("--> (Row after ->(Double text))");
    QPosCmd(n, kCmdDblOn);
    QPosPrintf(n, "%s", "   (Double text)");
    QPosCmd(n, kCmdDblOff);
    QPosCmd(n, kCmdLf);

    dashedLine();
    line("--> (Row after ->(Centar text), len=40)");
    line(StrCenter("(Centar text)", 40).c_str());

    dashedLine();
    line("--> (Left margin printer seting)");
    for (int i = 0; i < 5; ++i) {
        QPosPrintf(n, "%s%s", margin.c_str(), "-->(Left margin)");
        QPosCmd(n, kCmdLf);
    }

    dashedLine();
    line("--> (Before skip 4 row)");
    PosFeedLines(n, 4);
    line("--> (End skip 4 row)");

    dashedLine();
    QPosPrintf(n, "%s", "--> (Before printer skip)");
    PosSkipLines(n);
    line("--> (End printer skip)");

    dashedLine();
    line("8 --> Cutter hight over printer head");
    for (int row = 7; row >= 2; --row) {
        QPosPrintf(n, "%d     CP -> %s", row, "čćžđš - ČĆŽĐŠ");
        QPosCmd(n, kCmdLf);
    }
    QPosCmd(n, kCmdCut);
    line("1 --> Cut");

    dashedLine();
    QPosCmd(n, kCmdLf);
    PosFeedLines(n, 4);
    QPosCmd(n, kCmdLf);
    QPosCmd(n, kCmdCut);
    QClose(n);
}

void CPosPrinterSetupDlg::OnEscTest() {
    if (!IsChecked(kActiv)) {
        Message("The printer must be activ!!");
        return;
    }
    CEscTestDlg dlg(printer_, this);
    dlg.DoModal();
}

CEscTestDlg::CEscTestDlg(int printer, QWidget* parent) : gui::Dialog(kTemplateId, parent), printer_(printer) {
    SetTitle("Esc");
    CreateStatic(0, "Reset ( decimal )");
    CreateEdit(kReset);
    CreateStatic(0, "Prefix ( decimal )");
    CreateEdit(kPrefix);
    CreateStatic(0, "Data ( text )");
    CreateEdit(kData);
    CreateStatic(0, "Sufix ( decimal )");
    CreateEdit(kSufix);
    CreateStatic(0, "Slip station: 27 99 48 n (1 journal, 2 receipt, 3 both, 4 slip)");
    CreateStatic(0, "Code page on thermal printers: 27 82 15 and 27 116 18");
    CreateStatic(0, "Kitchen double height (CMD_UNDER_ON / CMD_UNDER_OFF): 27 104 49 / 27 104 48");
    CreateStatic(0, "or: 27 33 16 / 27 33 2");
    CreateButton(gui::IDOK, "Test");
    CreateButton(gui::IDCANCEL, "Exit");
}

void CEscTestDlg::OnInitDialog() {
    LimitText(kReset, 2000);
    LimitText(kPrefix, 1000);
    LimitText(kData, 1000);
    LimitText(kSufix, 1000);
}

void CEscTestDlg::OnOK() {
    const int n = printer_;
    if (QOpen(n) == 0) {
        Message("Error printer port!!");
        return;
    }
    // The escape texts go through the parser one at a time: it answers in one shared buffer.
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kReset).c_str()));
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kPrefix).c_str()));
    QPosPrintf(n, "%s", ItemText(kData).c_str());
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kSufix).c_str()));
    QPosCmd(n, kCmdLf);
    QClose(n);
}
