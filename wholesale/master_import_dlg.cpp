/*
 * Builds the master-data import dialog in code and runs the import from the main server for the
 * working register. The constructor creates the controls and binds the commands, then OnInitDialog
 * fills them from the registry settings and the register's communication row. OnImport refreshes
 * the server time and passes the register to ImportMasterData, which opens the main connection,
 * runs the central import and closes the connection again. The order of central::kImportMembers
 * ties it all together: the same index stands for a table's tick, its check box and its count
 * label.
 */
#include "wholesale/master_import_dlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

#include <array>

#include "central/central_link.h"
#include "central/master_import.h"
#include "common/db_config.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/register_choice.h"

namespace {

constexpr Colour kBackground = Rgb(152, 245, 255);

}  // namespace

CMasterDataImportDlg::CMasterDataImportDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Import cjenika (matični podaci) - DSN ");
    resize(780, 560);
    CreateCheckBox(kAll, "Svi", {10, 8, 200, 22});
    // Two columns of 13 rows: the table check boxes, then Konfiguracije and Normativi ID.
    auto box = [](int at) { return QRect(10 + (at / 13) * 385, 34 + (at % 13) * 22, 270, 22); };
    // The column is at / 13 and the row at % 13: at = 14 gives x = 285 + 385 = 670 and y = 34 + 22
    // = 56, the second row of the right-hand column.
    auto label = [](int at) { return QRect(285 + (at / 13) * 385, 34 + (at % 13) * 22, 100, 22); };
    int at = 0;
    int recipeIdsLabel = 0;  // the recipe versions share the recipes' check box
    for (const central::ImportMember& m : central::kImportMembers) {
        // Compared as std::string, so the text decides and not the pointer. This member gets no
        // check box of its own; its count label is kept for the Normativi ID row, and skipping
        // ++at leaves no gap in the grid.
        if (m.importer == std::string("GetDataNormaIdMtMS")) {
            recipeIdsLabel = m.label;
            continue;
        }
        CreateCheckBox(m.checkBox, m.caption, box(at));
        CreateStatic(m.label, "", label(at));
        ++at;
    }
    // at carries on from the table loop, so these two rows move down by themselves when a table is
    // added to kImportMembers.
    CreateCheckBox(kConfigurations, "Konfiguracije", box(at));
    CreateStatic(kConfigurationsLabel, "", label(at));
    ++at;
    CreateCheckBox(kRecipeIds, "Normativi ID", box(at));
    CreateStatic(recipeIdsLabel, "", label(at));
    // Both boxes stay disabled, and SelectAllTables clears them as well, so "Svi" does not tick
    // them.
    EnableItem(kConfigurations, false);
    EnableItem(kRecipeIds, false);

    AddLabel(this, "Blagajna:", {10, 330, 80, 22});
    CreateEdit(kRegister, {90, 330, 110, 24});
    CreateButton(kRegisterPick, "B", {205, 328, 40, 28});
    CreateEdit(kRegisterName, {250, 330, 250, 24});
    AddLabel(this, "DSN:", {10, 362, 80, 22});
    CreateEdit(kDsn, {90, 362, 155, 24});
    AddLabel(this, "DATABASE:", {250, 362, 80, 22});
    CreateEdit(kDatabase, {330, 362, 170, 24});
    AddLabel(this, "MT:", {10, 394, 80, 22});
    CreateEdit(kCostCentre, {90, 394, 155, 24});
    AddLabel(this, "Pomočna:", {250, 394, 80, 22});
    CreateEdit(kAuxiliary, {330, 394, 50, 24});
    AddLabel(this, "Datum:", {10, 426, 80, 22});
    CreateDatePicker(kDate, {90, 426, 155, 24});
    AddLabel(this, "ID:", {250, 426, 80, 22});
    CreateEdit(kId, {330, 426, 170, 24});
    for (int id : {int(kRegister), int(kRegisterName), int(kDsn), int(kDatabase)})
        SetItemReadOnly(id, true);
    for (int id : {int(kAuxiliary), int(kDate), int(kId)})
        EnableItem(id, false);
    ItemAs<QLineEdit>(kAuxiliary)->setMaxLength(2);

    importGroup_ = new QGroupBox(QStringLiteral("Import cjenika"), this);
    importGroup_->setGeometry(520, 322, 250, 130);
    import_ = new CFlatButton(this);
    AttachControl(kImport, import_, {535, 345, 220, 50});
    import_->setText(QStringLiteral(" Import"));
    CreateCheckBox(kUploadOnly, "!", {535, 405, 40, 22});
    EnableItem(kUploadOnly, false);
    CreateStatic(kUploadNote, "", {575, 405, 185, 22});

    CreateEdit(kStatusLine, {10, 470, 500, 24});
    SetItemReadOnly(kStatusLine, true);
    CreateButton(gui::IDOK, "Ok", {520, 500, 120, 44});
    ShowItem(gui::IDOK, false);
    EnableItem(gui::IDOK, false);
    CreateButton(gui::IDCANCEL, "IZLAZ", {650, 500, 120, 44});

    OnCommand(kAll, &CMasterDataImportDlg::SelectAllTables);
    OnCommand(kImport, &CMasterDataImportDlg::OnImport);
    OnCommand(kRegisterPick, &CMasterDataImportDlg::OnPickRegister);
    // The OK command gets a handler that does nothing; the button itself is hidden and disabled
    // above.
    OnCommand(gui::IDOK, [] {});
}

void CMasterDataImportDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    import_->SetColors(Rgb(50, 100, 200), Rgb(100, 100, 100), 0, 14);
    import_->SetIcons(397, 332);
    import_->SetButtonFont("MS Sans Serif");
    register_ = g_registrySettings.Blagajna;
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    comm_ = RegisterCommRec{};
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    importGroup_->setFont(bold);
    ItemAs<QDateEdit>(kDate)->setDate(
        QDate(g_serverDateTime.year, g_serverDateTime.month, g_serverDateTime.day));
    char errmsg[kErrMsgSize] = "";
    // A failed read shows its error text and initialisation goes on, so the dialog still opens.
    if (QDbGetKomBlagajne(&g_dbConnection, &comm_, registerCode_, errmsg) == 0)
        Message(errmsg);
    SetCheck(kUploadOnly, false);
    SetItemText(kUploadNote, "Upload selected only !");
    SetItemText(kDatabase, g_registrySettings.ZukServer);
    SetItemText(kDsn, g_registrySettings.ZukDns);
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetItemText(kRegister, register_);
    // "Svi" must be cleared before the call, because SelectAllTables takes its state from that
    // box; here it therefore unticks the tables.
    SetCheck(kAll, false);
    SelectAllTables();
    ClearImportResults();
}

// Sets every table box from "Svi" and overwrites ticks made by hand. With "Svi" on, a member that
// central::TickedByAll leaves out is unticked, not left as it was.
void CMasterDataImportDlg::SelectAllTables() {
    const bool all = IsChecked(kAll);
    for (const central::ImportMember& m : central::kImportMembers)
        SetCheck(m.checkBox, all && central::TickedByAll(m));
    SetCheck(kConfigurations, false);
    SetCheck(kRecipeIds, false);
}

// Empties the count labels, so that figures of one register's import do not stay on screen after
// another register is chosen.
void CMasterDataImportDlg::ClearImportResults() {
    for (const central::ImportMember& m : central::kImportMembers)
        SetItemText(m.label, "");
    SetItemText(kConfigurationsLabel, "");
}

// A cancelled or failed choice leaves the dialog as it was. On success PickWorkingRegister has
// already filled comm_ and the Blagajna setting, so only the local copies and the controls are
// brought into line here.
void CMasterDataImportDlg::OnPickRegister() {
    if (!wholesale::PickWorkingRegister(*this, comm_))
        return;
    register_ = g_registrySettings.Blagajna;
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    SetItemText(kRegister, register_);
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetCheck(kAll, false);
    SelectAllTables();
    ClearImportResults();
}

void CMasterDataImportDlg::Status(const char* text) {
    SetItemText(kStatusLine, text);
}

void CMasterDataImportDlg::OnImport() {
    // Lives until the function returns, so the wait cursor covers the whole import, message boxes
    // included.
    wholesale::WaitCursor wait;
    costCentre_ = ItemText(kCostCentre);
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    // A blank main server setting means that no connection is tried and the import does not start.
    if (!IsBlankText(g_registrySettings.ZukServer))
        ImportMasterData(g_registrySettings.Blagajna);
}

void CMasterDataImportDlg::ImportMasterData(const char* registerCode) {
    std::array<bool, central::kImportMemberCount> ticked{};
    // ticked[i] belongs to kImportMembers[i]. Members that name the same check box get the same
    // value, which is how one tick can start two imports.
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = IsChecked(central::kImportMembers[i].checkBox);
    // Read here again because this method is public and can be called without OnImport.
    costCentre_ = ItemText(kCostCentre);
    Status("Connectin on main server");
    if (MainDbConnect() == 1) {
        Status("Seting for main server");
        MainDbSetDateFormat();
        Status("Reading main server system time");
        // The local clock is set only from a time that was really read. A failed read does not
        // stop the import.
        if (MainDbReadTime() == 1) {
            Status("Seting local system time");
            SetClockFromServer();
        }
        StrCopyBounded(registerCode_, registerCode);
        Llog("UPLOAD CJENIKA Blagajna %s -> %s (%s)", registerCode, g_currentOperator.ime,
             g_currentOperator.id_radnika);
        g_settingsFlags.bNullJeNula = ConfigGetInt(kConfigProgramWide, "params", "", "bNullJeNula", 0, 1, 0);

        central::ImportObserver observer;
        // The callbacks capture this and are used during the call below. The index passed to
        // counts is a position in kImportMembers, so central code must report in that numbering.
        observer.status = [this](const char* text) { Status(text); };
        observer.message = [this](const char* text) { Message(text); };
        observer.counts = [this](size_t i, const char* counts) {
            SetItemText(central::kImportMembers[i].label, counts);
        };
        std::string error;
        // Only the result 1 counts as success. The failure texts tell the user that the data is
        // unchanged, so central::ImportMasterData must leave nothing half written when it returns
        // anything else.
        if (central::ImportMasterData(registerCode, costCentre_.c_str(), ticked, observer, &error) == 1) {
            Status("Update data finished!");
        } else {
            Status("Import nije uspio - podaci nisu promijenjeni !");
            Message("Import nije uspio - podaci nisu promijenjeni !\n" + error);
        }
    }
    // Reached on every path, also when MainDbConnect did not return 1.
    MainDbClose();
}
