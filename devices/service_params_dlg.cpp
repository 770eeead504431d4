/*
 * Builds and runs a service dialog that shows one register's parameters and opens the editors,
 * transfers and update jobs behind its buttons. The constructor lays out the controls and wires
 * the commands, then OnInitDialog fills them from the global settings, the settings store and the
 * database. A change saved in a sub-dialog goes through SubDialogChanged, which sets m_bChanged;
 * from then on OK, cancelling and destruction all lead to EndProgram. OK ends the program even
 * when nothing was changed. The ended_ flag is shared by those exits, so the closing message and
 * the termination happen once per dialog.
 */
#include "devices/service_params_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/display_settings.h"
#include "common/launchers.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/pos_printer_settings.h"
#include "common/reader_settings.h"
#include "common/register_comm.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/settings_keys.h"
#include "common/text.h"
#include "devices/config_transfer.h"
#include "devices/pos_printer_setup_dlg.h"
#include "devices/service_editors.h"
#include "platform/settings/settings_store.h"
#include "ui/program_services.h"

namespace {

// The settings store section under which this dialog reads and writes its own values.
constexpr const char* kBool = kSettingsBool;

// Both parts are padded on the right so that captions line up: model "ABC" and port "COM1" give
// "ABC", 15 spaces, a comma, a space, then "COM1" and 6 spaces. Longer names are not shortened to
// the column; only the whole text is cut at 127 bytes.
std::string DeviceCaption(const char* model, const char* port) {
    char text[128];
    std::snprintf(text, sizeof text, "%-18s, %-10s", model, port);
    return text;
}

// The header lines in edit order 1255..1259.
const char* HeaderLine(int index) {
    // The array is rebuilt on each call and points into qparams itself, so the result follows
    // later changes there and must not be freed. The index must be 0 to 4.
    const char* lines[] = {qparams.RedJedan, qparams.RedDva, qparams.RedTri, qparams.RedCetiri, qparams.RedPet};
    return lines[index];
}

}  // namespace

// The printer number counts from 1, so printer 1 reads g_posPrinters[0]. The device name only
// decides whether a printer is set; the caption text comes from the table, with "WIN_PRN" in place
// of the port for a Windows printer.
std::string PosPrinterCaption(int printer, const char* deviceName) {
    if (IsBlankText(deviceName))
        return "Not set";
    const PosPrinterRec& rec = g_posPrinters[printer - 1];
    return DeviceCaption(rec.naziv, rec.windowsPrinter != 0 ? "WIN_PRN" : rec.device.port);
}

CServiceParamsDlg::CServiceParamsDlg(ServiceMenuHooks hooks, QWidget* parent)
    : gui::Dialog(kTemplateId, parent), hooks_(std::move(hooks)) {
    SetTitle("NEW PARAMS WILL BE ACEPTED AFTER RESTART APLICATION !!");
    resize(790, 540);
    // The labels need no ids because nothing changes them later; the dialog as Qt parent deletes
    // them.
    auto label = [this](const char* text, const QRect& rect) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(rect);
    };
    label("Blagajna:", {10, 13, 100, 22});
    CreateEdit(kRegisterCode, {110, 10, 70, 26});
    CreateButton(kSwitchRegister, "B", {184, 10, 30, 26});
    CreateEdit(kCommCode, {220, 10, 60, 26});
    CreateEdit(kCommName, {284, 10, 246, 26});
    label("Firma:", {10, 45, 100, 22});
    CreateEdit(kCompany, {110, 42, 420, 26});
    label("Napomena:", {10, 75, 100, 22});
    CreateEdit(kNote, {110, 72, 420, 26});
    label("Zaglavlje:", {10, 105, 100, 22});
    // The five header ids must stay consecutive from kHeader1, since they are computed here, in
    // ShowHeaderLines and in the read-only list. Rows are 28 apart, so the last one starts at 102
    // + 4 * 28 = 214.
    for (int i = 0; i < 5; ++i) {
        CreateEdit(kHeader1 + i, {110, 102 + i * 28, 360, 26});
        LimitText(kHeader1 + i, 63);
        // One counter serves all five lines and shows the length of whichever changed last.
        // textChanged also fires when the program sets the text, so filling the header updates it.
        // The size counts UTF-16 units, not bytes.
        connect(ItemAs<QLineEdit>(kHeader1 + i), &QLineEdit::textChanged, this, [this](const QString& text) {
            char length[16];
            std::snprintf(length, sizeof length, "%4d", static_cast<int>(text.size()));
            SetItemText(kLineLength, length);
        });
    }
    CreateStatic(kLineLength, "", {476, 105, 54, 22});
    CreateCheckBox(kDblRow2, "2x", {476, 130, 54, 24});
    CreateCheckBox(kDblRow3, "3x", {476, 158, 54, 24});
    label("Fisk. oznaka:", {10, 247, 100, 22});
    CreateEdit(kFiscalLabel, {110, 244, 150, 26});
    LimitText(kFiscalLabel, 20);
    CreateComboBox(kLanguage, {270, 244, 70, 26});
    // The item order must match LanguageItemIndex, whose result is used as the position to select.
    for (const char* item : CLanguageTextEditDlg::kLanguages)
        AddComboString(kLanguage, item);
    CreateStatic(kCurrency1, "", {350, 247, 60, 22});
    CreateStatic(kCurrency2, "", {420, 247, 60, 22});
    auto* warning = new QTextEdit(this);
    warning->setReadOnly(true);
    warning->setStyleSheet(QStringLiteral("QTextEdit { color: rgb(237, 28, 36); background: rgb(236, 234, 214); }"));
    // font() returns a copy, so the enlarged font takes effect only once it is set back on the
    // control.
    QFont big = warning->font();
    big.setPointSize(big.pointSize() + 10);  // 200 twips
    warning->setFont(big);
    AttachControl(kWarning, warning, {10, 278, 520, 44});
    CreateCheckBox(kJointMt, "Spajanje MT-a trgovine i gastronomije", {10, 332, 520, 26});
    CreateCheckBox(kCheckItemCr, "Provjera šifri između blagajni", {10, 362, 520, 26});
    CreateCheckBox(kBarcRs232, "RS232 Barkod:", {10, 392, 150, 26});
    CreateEdit(kPortParams, {170, 392, 200, 26});
    LimitText(kPortParams, 63);
    label("Default MKD za artikle", {10, 425, 200, 22});
    CreateEdit(kDefaultMkd, {220, 422, 100, 26});
    LimitText(kDefaultMkd, 10);
    CreateCheckBox(kCheckTem, "Provjera temeljnica ZE čitanja", {10, 452, 520, 26});
    CreateCheckBox(kAutoLock, "Automatsko zaključavanje naloga", {10, 482, 520, 26});

    struct Button {
        int id;
        const char* caption;
    };
    static constexpr Button kButtons[] = {
        {kRegistry, "Registry"},         {kConfiguration, "Configuration"}, {kLanguageTexts, "Change/Insert"},
        {kExport, "Export"},             {kImport, "Import"},               {kRestore, "Restore"},
        {kRecovery, "Recovery"},         {kKeyboard, "Keyboard"},           {kPos1, "Pos I"},
        {kPos2, "Pos II"},               {kLcd, "Lcd"},                     {kSerialReader, "Serial reader"},
        {kDefaultMatrix, "Default matric"}, {kGroupsAndTaxes, "Grupe i porezi"},
    };
    int y = 10;
    // The 14 buttons step down by 34 from y = 10, so the last starts at 452 and ends at 482, just
    // above OK at 494. One more would start at 486 and overlap OK and Cancel.
    for (const Button& b : kButtons) {
        CreateButton(b.id, b.caption, {545, y, 235, 30});
        y += 34;
    }
    CreateButton(gui::IDOK, "OK", {545, 494, 110, 36});
    CreateButton(gui::IDCANCEL, "Cancel", {670, 494, 110, 36});
    // These controls only display the current state: they cannot be operated here, and OnOK does
    // not store them.
    for (int id : {kDblRow2, kDblRow3, kLanguage, kPos2, kLcd, kSerialReader})
        EnableItem(id, false);
    // The element type is spelled out because the list mixes enum values with int sums such as
    // kHeader1 + 1, from which it could not be deduced.
    for (int id : std::initializer_list<int>{kRegisterCode, kCommCode, kCommName, kCompany, kNote, kHeader1, kHeader1 + 1, kHeader1 + 2,
                   kHeader1 + 3, kHeader1 + 4, kFiscalLabel})
        SetItemReadOnly(id, true);

    OnCommand(kRegistry, [this] {
        // An unset hook leaves the button without effect; a result other than 0 counts as a saved
        // change.
        if (hooks_.registryDialog && hooks_.registryDialog() != 0)
            SubDialogChanged();
    });
    OnCommand(kConfiguration, [this] {
        CServiceConfigDlg dlg(this);
        dlg.DoModal();
        // The flag is read rather than the result of DoModal, because a row may have been saved
        // however the list was then closed.
        if (dlg.m_bChanged != 0)
            SubDialogChanged();
    });
    OnCommand(kLanguageTexts, [this] {
        CLanguageTextsDlg dlg(this);
        dlg.DoModal();
        if (dlg.m_bChanged != 0)
            SubDialogChanged();
    });
    OnCommand(kExport, [this] {
        // After a success the button stays disabled while this dialog lives, so the export runs
        // once; any other result leaves it enabled for another try. Import and restore work the
        // same way.
        if (ExportConfiguration(host()) == 1)
            EnableItem(kExport, false);
    });
    OnCommand(kImport, [this] {
        if (ImportConfiguration(host()) == 1)
            EnableItem(kImport, false);
    });
    OnCommand(kRestore, [this] {
        if (RestoreDatabase(host()) == 1)
            EnableItem(kRestore, false);
    });
    OnCommand(kRecovery, [] {});
    OnCommand(kKeyboard, [] { StartMsOsk(); });
    OnCommand(kPos1, &CServiceParamsDlg::OnPos1);
    OnCommand(kDefaultMatrix, [this] { OnUpdateJob("1", "AŽURIRANJE DFLT MATRICA"); });
    OnCommand(kGroupsAndTaxes, [this] { OnUpdateJob("5", "IZMJENA GRUPA I POREZA"); });
    OnCommand(kSwitchRegister, &CServiceParamsDlg::OnSwitchRegister);
    // Check boxes send no commands: their clicks are taken here.
    connect(ItemAs<QCheckBox>(kBarcRs232), &QCheckBox::clicked, this, [this] { Message(kPortHelp); });
    // This box is stored at the click, so cancelling does not take it back and OnOK has no need to
    // write it. clicked() is not sent for changes made by code, so filling the dialog does not
    // write the setting.
    connect(ItemAs<QCheckBox>(kCheckTem), &QCheckBox::clicked, this,
            [this](bool on) { ProgramSettings().SetInt(kBool, "bCheckTem", on ? 1 : 0); });
}

CServiceParamsDlg::~CServiceParamsDlg() {
    // Any other way out after a saved change still ends the program.
    if (m_bChanged != 0)
        EndProgram("PARAMETRI SU BILI MIJENJANI, POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
}

// Fills the controls from the settings already in memory first and does the communication table
// lookup near the end, so a failed lookup still leaves the other fields filled.
void CServiceParamsDlg::OnInitDialog() {
    SettingsStore& store = ProgramSettings();
    SetCheck(kDblRow2, SettingInt(store, kBool, "bDblRow2") != 0);
    SetCheck(kDblRow3, SettingInt(store, kBool, "bDblRow3") != 0);
    SetCheck(kBarcRs232, SettingInt(store, kBool, "bBarcRS232") != 0);
    SetItemText(kPortParams, SettingText(store, kBool, "sPortParams"));
    SetCheck(kCheckTem, SettingInt(store, kBool, "bCheckTem") != 0);
    m_bChanged = 0;
    registerCode_ = g_registrySettings.Blagajna;

    SetItemText(kPos1, PosPrinterCaption(1, g_registrySettings.PrinterI));
    SetItemText(kPos2, PosPrinterCaption(2, g_registrySettings.PrinterII));
    SetItemText(kLcd, IsBlankText(qparams.iLcd) ? "Lcd not set" : DeviceCaption(g_lcdDisplay.naziv, g_lcdDisplay.device.port));
    if (IsBlankText(qparams.CardReaderName)) {
        // From Tip 5 upwards only the reader's model is shown; Tip 4 and below add the port.
        SetItemText(kSerialReader, "Serial reader not set");
    } else if (g_settingsFlags.Tip >= 5) {
        char text[96];
        std::snprintf(text, sizeof text, "%-18s", g_cardReaderParams.naziv);
        SetItemText(kSerialReader, text);
    } else {
        SetItemText(kSerialReader, DeviceCaption(g_cardReaderParams.naziv, g_cardReaderParams.device.port));
    }

    SetComboSel(kLanguage, LanguageItemIndex(qparams.LangDefault));
    SetItemText(kCurrency1, qparams.ValuDefault);
    SetItemText(kCurrency2, qparams.ValuSecond);
    SetItemText(kCompany, g_registrySettings.FirVlasnik);
    SetItemText(kNote, g_registrySettings.FirVl2);
    SetCheck(kJointMt, qparams.bJointMt != 0);
    SetCheck(kCheckItemCr, g_settingsFlags.bCheckItemCr != 0);
    SetCheck(kAutoLock, g_registrySettings.bAutoLockN != 0);
    SetItemText(kDefaultMkd, std::to_string(g_settingsFlags.iDfltMkd));

    // The size passed is one less than the buffer, and the buffer starts zeroed.
    char label[24] = "";
    ConfigGetString(g_registrySettings.Blagajna, "pkorisnik", "", "FiskOznPros", "", label, 23);
    // An empty stored label is replaced by the default in the field, in qparams and in the
    // configuration, so the next opening finds it stored.
    if (label[0] == '\0') {
        StrCopyBounded(label, kDefaultFiscalLabel);
        StrCopyBounded(qparams.FiskOznPros, label);
        ConfigSetString(g_registrySettings.Blagajna, "pkorisnik", "", "FiskOznPros", label);
    }
    SetItemText(kFiscalLabel, label);
    ItemAs<QTextEdit>(kWarning)->setPlainText(QStringLiteral("Don't change! Administrator only."));

    if (IsBlankText(g_registrySettings.Blagajna))
        StrCopyBounded(g_registrySettings.Blagajna, kDefaultRegister);
    // The lookup needs a register code, hence the default just above. Without a communication row
    // the header lines stay unfilled.
    if (ShowCommRow(g_registrySettings.Blagajna))
        ShowHeaderLines();
    SetItemText(kRegisterCode, registerCode_);
    gui::Dialog::OnInitDialog();
}

// Shows the register's communication code and name and returns true, or shows the error and
// returns false with both fields left as they were.
bool CServiceParamsDlg::ShowCommRow(const char* registerCode) {
    RegisterCommRec rec{};
    char errmsg[kErrMsgSize] = "";
    int found = QDbGetKomBlagajne(&g_dbConnection, &rec, registerCode, errmsg);
    // The record starts zeroed, so an empty code after a result of 1 means that no row was filled
    // in.
    if (found == 1 && rec.sifra_blagajne[0] == '\0') {
        // The reader counts a missing row as read; here it is an error.
        std::snprintf(errmsg, sizeof errmsg, "Blagajna %s ne postoji u tablici komunikacije !!", registerCode);
        found = 0;
    }
    if (found == 0) {
        Message(errmsg);
        return false;
    }
    SetItemText(kCommCode, rec.sifra_blagajne);
    SetItemText(kCommName, rec.opis_blagajne);
    return true;
}

void CServiceParamsDlg::ShowHeaderLines() {
    for (int i = 0; i < 5; ++i)
        SetItemText(kHeader1 + i, HeaderLine(i));
}

// Called after a sub-dialog has saved something. That change cannot be undone from here, so the
// Cancel button is hidden, and the flag makes the later exits end the program.
void CServiceParamsDlg::SubDialogChanged() {
    m_bChanged = 1;
    ShowItem(gui::IDCANCEL, false);
}

void CServiceParamsDlg::OnPos1() {
    CPosPrinterSetupDlg dlg(1, ItemText(kRegisterCode), this);
    // A result of 0 means nothing to take over: no restart is demanded and the caption stays.
    if (dlg.DoModal() == 0)
        return;
    SubDialogChanged();
    Llog("Izmjena parametara POS printera PPos_I !!!!");
    SetItemText(kPos1, PosPrinterCaption(1, g_registrySettings.PrinterI));
}

// Hands a job to the report program through the shared g_reportRequest. Refused rights end it
// before the request is touched.
void CServiceParamsDlg::OnUpdateJob(const char* job, const char* action) {
    if (Program().CheckRights("VMOIEC", action) == 0)
        return;
    ReportRequest& r = g_reportRequest;
    // The request is global and may hold an earlier job, so it is cleared first. Job "1" then
    // carries only the program and report codes, while job "5" also fills title, parameters,
    // operator and firm.
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "zuk");
    StrCopyBounded(r.reportCode, job);
    if (std::strcmp(job, "5") == 0) {
        StrCopyBounded(r.title, "AŽURIRANJE GRUPA ARTIKALA");
        StrCopyBounded(r.param[1], g_registrySettings.Blagajna);
        StrCopyBounded(r.param[2], g_registrySettings.OpisBlagajne);
        StrCopyBounded(r.param[3], "1");
        StrCopyBounded(r.operatorId, g_currentOperator.id_radnika);
        StrCopyBounded(r.firmCode, g_registrySettings.FirSifra);
        StrCopyBounded(r.firmName, g_registrySettings.FirVlasnik);
    }
    std::string message;
    // A failure is shown only if it came with a text.
    if (WriteReportRequest(&message) == 0 && !message.empty())
        Message(message);
}

void CServiceParamsDlg::OnSwitchRegister() {
    // Room for a code of 10 bytes and its terminator.
    char picked[11] = "";
    if (hooks_.pickRegister && hooks_.pickRegister(picked, sizeof picked) != 0) {
        // The current register changes only if the picked one has a communication row; otherwise
        // ShowCommRow has already shown the error and the old code stays. The fields below are
        // refreshed in either case, also when nothing was picked.
        if (ShowCommRow(picked))
            StrCopyBounded(g_registrySettings.Blagajna, picked);
    }
    ShowHeaderLines();
    SetItemText(kFiscalLabel, qparams.FiskOznPros);
    registerCode_ = g_registrySettings.Blagajna;
    SetItemText(kRegisterCode, registerCode_);
}

// Stores the editable values without checking whether they changed, then ends the program so that
// they are read afresh at the next start. bJointMt goes to the configuration table, the others to
// the settings store.
void CServiceParamsDlg::OnOK() {
    ConfigSetInt(kConfigProgramWide, "params", "", "bJointMt", IsChecked(kJointMt) ? 1 : 0);
    Llog("Aplikacija ZUK završila sa radom! - Promjena konfiguracije !!");
    SettingsStore& store = ProgramSettings();
    store.SetInt(kBool, "bBarcRS232", IsChecked(kBarcRs232) ? 1 : 0);
    store.SetString(kBool, "sPortParams", ItemText(kPortParams));
    store.SetInt(kBool, "bCheckItemCr", IsChecked(kCheckItemCr) ? 1 : 0);
    // strtol takes the leading digits: "12a" gives 12, while an empty field or plain letters give
    // 0.
    store.SetInt(kBool, "iDfltMkd", static_cast<int32_t>(std::strtol(ItemText(kDefaultMkd).c_str(), nullptr, 10)));
    store.SetInt(kBool, "bAutoLockN", IsChecked(kAutoLock) ? 1 : 0);
    EndProgram("YOU HAVE TO START PROGRAM AFTER EXIT !!!!");
    EndDialog(gui::IDOK);
}

// Without a saved change this just closes the dialog, and the edits that OnOK would have stored
// are dropped.
void CServiceParamsDlg::OnCancel() {
    if (m_bChanged != 0)
        EndProgram("PARAMETRI SU BILI MIJENJANI, POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    EndDialog(gui::IDCANCEL);
}

void CServiceParamsDlg::EndProgram(const char* message) {
    if (ended_)
        return;
    // Set before the message is shown, so that a further call, such as the one from the destructor
    // after OnOK, returns at once instead of repeating the message.
    ended_ = true;
    Message(message);
    Program().TerminateApplication(0);
}
