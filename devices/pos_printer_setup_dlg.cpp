/*
 * Edits the settings of one POS printer and tries them out in print. OnInitDialog fills the lists
 * first, because ShowPrinter can only select entries that exist; ShowPrinter copies the record in
 * g_posPrinters to the controls, and Save writes the controls to the configuration rows. OnTest
 * chains them: save, load with QGetRimParams, show, print. The active switch is stored as soon as
 * it is clicked, apart from OK. The escape dialog stores nothing and only sends typed bytes
 * between QOpen and QClose.
 */
#include "devices/pos_printer_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/db_config.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/pos_output.h"
#include "common/pos_printer_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/setup_controls.h"
#include "platform/settings/settings_store.h"
#include "ui/dialog_look.h"

namespace {

using devsetup::ComboText;
using devsetup::EditInt;
using devsetup::SelectText;

constexpr const char kPrinterGroup[] = "ppos_printer";
constexpr const char* const kDescriptions[kPosPrinterCount] = {"Printer I -> DEFAULT PRINTER", "Printer II",
                                                              "Printer III", "Printer IV", "Printer V"};
constexpr int kPrintServerChars = 63;

// Gives the name buffer of printer n, counted from 1. The range is not checked here, so the caller
// must do it: n = 0 would read before the array.
char* RegistryName(int n) {
    RegistrySettings& rs = g_registrySettings;
    char* const names[kPosPrinterCount] = {rs.PrinterI, rs.PrinterII, rs.PrinterIII, rs.PrinterIV, rs.PrinterV};
    return names[n - 1];
}

}  // namespace

CPosPrinterSetupDlg::CPosPrinterSetupDlg(int printer, const std::string& registerText, QWidget* parent)
    : gui::Dialog(kTemplateId, parent), printer_(printer), registerText_(registerText) {
    SetTitle("Unos i izmjena parametara !!!");
    using devsetup::Cell;
    // Cell takes the column, the row and, optionally, the number of columns to span; the form is
    // four columns wide.
    CreateStatic(kDescription, "", Cell(0, 0, 2));
    CreateStatic(kRegistryName, "", Cell(2, 0));
    CreateCheckBox(kActiv, "Activ", Cell(3, 0));
    CreateStatic(0, "POS Printer", Cell(0, 1));
    CreateComboBox(kModel, Cell(1, 1));
    CreateStatic(0, "Printer port", Cell(2, 1));
    CreateComboBox(kPort, Cell(3, 1));
    CreateStatic(0, "CP Translacija", Cell(0, 2));
    CreateComboBox(kCodePage, Cell(1, 2));
    CreateStatic(0, "Skip", Cell(2, 2));
    CreateEdit(kSkip, Cell(3, 2));
    devsetup::CreateLineCombos(*this, 0, 3);
    CreateStatic(0, "Wait", Cell(2, 3));
    CreateEdit(kWait, Cell(3, 3));
    CreateStatic(0, "CR:", Cell(2, 4));
    CreateEdit(kRegister, Cell(3, 4));
    CreateStatic(0, "Left margin", Cell(2, 5));
    CreateEdit(kLeftMargin, Cell(3, 5));
    CreateCheckBox(kUpperHeader, "Upper Header", Cell(2, 6));
    CreateButton(kKeyboard, "Keyboard", Cell(3, 6));
    CreateButton(kEscTest, "?", Cell(2, 7));
    CreateButton(kTest, "Test", Cell(3, 7));
    const char* const cutterTexts[7] = {"Cutter row (1)", "Cutter row (2)", "Cutter row (3)", "Cutter row (4)",
                                        "Cutter row (5)", "Cutter row (6)", "Disable Cutter"};
    for (int i = 0; i < 7; ++i) {
        // Four radios to a row, starting at row 8: i = 5 lands in column 1 of row 9.
        AttachControl(kCutterIds[i], new QRadioButton(QString::fromUtf8(cutterTexts[i])), Cell(i % 4, 8 + i / 4));
        // The first six radios stand for 1 to 6 and the last for 0. A click puts the value in
        // cutter_, and Save writes that member without reading the radios.
        const int value = i < 6 ? i + 1 : 0;
        OnCommand(kCutterIds[i], [this, value] { cutter_ = value; });
    }
    CreateCheckBox(kEnablePrintServer, "Enable print server", Cell(0, 10));
    CreateEdit(kPrintServer, Cell(1, 10, 2));
    CreateCheckBox(kRaw, "Direct printing (RAW mode)", Cell(3, 10));
    CreateButton(gui::IDOK, "OK", Cell(2, 11));
    CreateButton(gui::IDCANCEL, "Cancel", Cell(3, 11));
    // Qt sends clicked and activated for the user's actions, not for setChecked or
    // setCurrentIndex, so filling the form from code does not by itself start these handlers.
    connect(ItemAs<QCheckBox>(kActiv), &QCheckBox::clicked, this, [this] { OnActiv(); });
    connect(ItemAs<QCheckBox>(kEnablePrintServer), &QCheckBox::clicked, this, [this] { OnEnablePrintServer(); });
    connect(ItemAs<QComboBox>(kPort), &QComboBox::activated, this, [this] { OnPortClosed(); });
    OnCommand(kTest, &CPosPrinterSetupDlg::OnTest);
    OnCommand(kEscTest, &CPosPrinterSetupDlg::OnEscTest);
    OnCommand(kKeyboard, [] { StartMsOsk(); });
}

void CPosPrinterSetupDlg::OnInitDialog() {
    if (printer_ >= 1 && printer_ <= kPosPrinterCount) {
        registryName_ = TrimmedText(RegistryName(printer_));
    }
    devsetup::FillFromConfig(*this, {kModel, "spos", "CMD_INIT"}, {kCodePage, "upos_cp", "from"});
    AddComboString(kPort, "FILE");
    AddComboString(kPort, "WIN_PRN");
    devsetup::FillLineCombos(*this);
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
    SetCheck(kActiv, !TrimmedText(g_activePrinterNames.Printer[printer_ - 1]).empty());
    SetItemText(kDescription, kDescriptions[printer_ - 1]);
    SetItemText(kRegistryName, "Registry: " + registryName_);
    EnableItem(kPrintServer, p.bPrintSer != 0);
    EnableItem(kRaw, p.bPrintSer != 0);
    SelectText(*this, kCodePage, p.CMD_CP);
    SelectText(*this, kModel, p.naziv);
    SelectText(*this, kPort, p.device.port);
    // A Windows printer is shown one entry below the port found. OnInitDialog adds WIN_PRN right
    // after FILE, so a stored FILE appears as WIN_PRN. Without a selection there is nothing to
    // step from.
    if (p.windowsPrinter != 0 && ComboSel(kPort) >= 0) {
        SetComboSel(kPort, ComboSel(kPort) + 1);
    }
    SelectText(*this, kSpeed, std::to_string(p.device.speed));
    SelectText(*this, kDataBits, std::to_string(p.device.dataBits));
    // The record keeps parity, stop bits and flow control as list positions, so the order of those
    // lists matters; speed and data bits are matched by their text.
    SetComboSel(kParity, p.device.parity);
    SetComboSel(kStopBits, p.device.stopBits);
    SetComboSel(kFlow, p.device.flowControl);
    SetItemText(kSkip, std::to_string(LeadingInt(reinterpret_cast<const char*>(p.escapes.cmd[kCmdSkip]))));
    SetItemText(kWait, std::to_string(p.iSecW));
    cutter_ = p.iSjekac;
    for (int i = 0; i < 7; ++i) {
        // Both 0 and values above 6 tick "Disable Cutter": 3 ticks the third radio, 9 the last
        // one. cutter_ keeps the stored number until a radio is clicked.
        const bool disabled = i == 6 && (p.iSjekac == 0 || p.iSjekac > 6);
        SetCheck(kCutterIds[i], disabled || (i < 6 && p.iSjekac == i + 1));
    }
    SetCheck(kUpperHeader, p.bUpHeader != 0);
    SetCheck(kEnablePrintServer, p.bPrintSer != 0);
    SetItemText(kPrintServer, std::string(p.szPrintSer).substr(0, kPrintServerChars));
    SetItemText(kLeftMargin, std::to_string(p.nLeft));
    SetCheck(kRaw, p.bRaw != 0);
}

// Sets the active name in memory and in the program settings. The settings get the text from the
// buffer, so both hold the same name even if it was shortened to fit. printer_ must be in range;
// OnActiv checks that.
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
        // The name must be set before ShowPrinter, which ticks the box only when that name is not
        // blank. ShowPrinter also refills the whole form, so entries not yet saved are replaced.
        SetActiveName(registryName_.c_str());
        QGetRimParams(printer_);
        ShowPrinter();
    } else if (printer_ == 1) {
        Message("POS PRINTER (I) HAVE TO BE ACTIV, YOU CAN USE FILE OUTPUT !! ");
        // The first printer cannot be switched off: the tick is put back and its stored name stays
        // untouched.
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

// The result is not needed here, since Save asks the same question again before it writes.
void CPosPrinterSetupDlg::OnPortClosed() { devsetup::PortRefused(*this, kPort); }

bool CPosPrinterSetupDlg::Save() {
    if (printer_ < 1 || printer_ > kPosPrinterCount) {
        return false;
    }
    // The checks come before the first write, so a refused form leaves the rows as they were. A
    // wait outside 0 to 20 is no refusal: 25 becomes 2, is shown in the field, and saving goes on.
    int wait = EditInt(*this, kWait);
    if (wait < 0 || wait > 20) {
        wait = 2;
        SetItemText(kWait, "2");
    }
    if (ComboSel(kPort) < 0) {
        return false;
    }
    if (devsetup::PortRefused(*this, kPort)) {
        return false;
    }
    const std::string port = ComboText(*this, kPort);
    const std::string model = ComboText(*this, kModel);
    if (ComboSel(kModel) < 0) {
        Message("NIJE ODABRAN PRINTER ???");
        return false;
    }
    const char* name = registryName_.c_str();
    const bool printServer = IsChecked(kEnablePrintServer);
    ConfigSetString(name, kPrinterGroup, "", "naziv", model.c_str());
    // The skip count goes to the row of the model, not of this printer, so printers of the same
    // model share it.
    ConfigSetString("0", "spos", model.c_str(), "CMD_SKIP", std::to_string(EditInt(*this, kSkip)).c_str());
    // With the print server on, the row gets FILE whatever port is selected.
    ConfigSetString(name, kPrinterGroup, "", "port", printServer ? "FILE" : port.c_str());
    ConfigSetString(name, kPrinterGroup, "", "speed", ComboText(*this, kSpeed).c_str());
    ConfigSetString(name, kPrinterGroup, "", "CMD_CP", ComboText(*this, kCodePage).c_str());
    ConfigSetString(name, kPrinterGroup, "", "flowcontrol", ComboText(*this, kFlow).c_str());
    ConfigSetString(name, kPrinterGroup, "", "databits", ComboText(*this, kDataBits).c_str());
    ConfigSetString(name, kPrinterGroup, "", "parity", ComboText(*this, kParity).c_str());
    // Stop bits are written as the list position, unlike parity and flow control, which are
    // written as text.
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
    // The active printer is also recorded under the register's own row; an unticked box leaves
    // that entry empty.
    ConfigSetString(g_registrySettings.Blagajna, "params", "", key.c_str(), IsChecked(kActiv) ? name : "");
    // Just the model and the port are copied to the record here; the other values are only in the
    // rows until the record is loaded again.
    PosPrinterRec& p = g_posPrinters[printer_ - 1];
    std::snprintf(p.naziv, sizeof p.naziv, "%s", model.c_str());
    std::snprintf(p.device.port, sizeof p.device.port, "%s", port.c_str());
    return true;
}

// A failed Save keeps the dialog open for correction. testing_ is true only while OnTest is
// saving, so an OK arriving then does not close the dialog.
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
    // The page is printed from the stored settings, so the form is saved first. Cancel afterwards
    // does not take that back.
    testing_ = true;
    const bool saved = Save();
    testing_ = false;
    if (!saved) {
        return;
    }
    QGetRimParams(printer_);
    ShowPrinter();
    const int n = printer_;
    // Read after QGetRimParams, so that a margin just typed and saved is the one printed.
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
    // Double text is switched off before the line feed, so the following rows are back to normal.
    QPosCmd(n, kCmdDblOff);
    QPosCmd(n, kCmdLf);

    dashedLine();
    line("--> (Row after ->(Centar text), len=40)");
    // The centred text is a temporary that lives until the end of this statement, long enough for
    // the call. Its width matches the 40 dashes.
    line(StrCenter("(Centar text)", 40).c_str());

    dashedLine();
    line("--> (Left margin printer seting)");
    for (int i = 0; i < 5; ++i) {
        // Only these rows carry the margin text, so the indent shows against the rows around them.
        QPosPrintf(n, "%s%s", margin.c_str(), "-->(Left margin)");
        QPosCmd(n, kCmdLf);
    }

    dashedLine();
    line("--> (Before skip 4 row)");
    PosFeedLines(n, 4);
    line("--> (End skip 4 row)");

    dashedLine();
    // No line feed follows this text, so the movement to the next row comes from the printer's
    // skip alone.
    QPosPrintf(n, "%s", "--> (Before printer skip)");
    PosSkipLines(n);
    line("--> (End printer skip)");

    dashedLine();
    line("8 --> Cutter hight over printer head");
    // Rows count down from 8 to 2 before the cut is sent, and row 1 follows it. The number where
    // the paper parts shows how far the cutter sits above the print head; the accented letters
    // show whether the code page fits.
    for (int row = 7; row >= 2; --row) {
        QPosPrintf(n, "%d     CP -> %s", row, "čćžđš - ČĆŽĐŠ");
        QPosCmd(n, kCmdLf);
    }
    QPosCmd(n, kCmdCut);
    line("1 --> Cut");

    dashedLine();
    QPosCmd(n, kCmdLf);
    // Feeds the last rows on towards the cutter before the final cut.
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
    // Unlike OnTest this saves nothing, so entries changed on the form but not saved play no part
    // in the escape test.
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

// This is the "Test" button: it does not end the dialog, so sequences can be tried repeatedly
// until Exit. Each press opens the port and closes it again.
void CEscTestDlg::OnOK() {
    const int n = printer_;
    if (QOpen(n) == 0) {
        Message("Error printer port!!");
        return;
    }
    // The escape texts go through the parser one at a time: it answers in one shared buffer.
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kReset).c_str()));
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kPrefix).c_str()));
    // The data goes out as typed, without the escape parser. As an argument of "%s", a percent
    // sign in it is printed and not taken as a format.
    QPosPrintf(n, "%s", ItemText(kData).c_str());
    QPosPrintf(n, "%s", QGetEscCmd(ItemText(kSufix).c_str()));
    QPosCmd(n, kCmdLf);
    QClose(n);
}
