/*
 * Builds the price-list preparation dialog and writes the chosen date into the working register's
 * columns for the ticked tables. The working register's code is held in registerCode_, its
 * database row in comm_ and the clamped date in date_. OnPrepare passes the code to PrepareStamps,
 * which hands date and ticks to central::PrepareStamps, then reads the row again and shows the
 * stored dates. Changing the register refreshes the same fields, so ShowTableDates must come after
 * comm_ has been filled.
 */
#include "wholesale/price_list_prepare_dlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

#include <cstdio>

#include "central/price_list_prepare.h"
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

CPriceListPrepareDlg::CPriceListPrepareDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Priprema cjenika za prijenos - DSN ");
    resize(780, 560);
    CreateCheckBox(kAll, "Svi", {10, 8, 200, 22});
    AddLabel(this, "Datum preuzimanja", {285, 8, 150, 22});
    // Two columns of 13 rows: the table check boxes, then Konfiguracije and Normativi ID.
    auto box = [](int at) { return QRect(10 + (at / 13) * 385, 34 + (at % 13) * 22, 270, 22); };
    // Same grid as box, shifted right: at = 13 starts the second column at x = 285 + 385 = 670, y
    // = 34.
    auto date = [](int at) { return QRect(285 + (at / 13) * 385, 34 + (at % 13) * 22, 100, 22); };
    int at = 0;
    for (const central::PrepareTable& t : central::kPrepareTables) {
        CreateCheckBox(t.checkBox, t.caption, box(at));
        // The id is the table's position added to kDateColumn, so the third table gets 3002.
        // ShowTableDates counts in the same way, and both loops must go through kPrepareTables in
        // the same order.
        CreateStatic(kDateColumn + at, "", date(at));
        ++at;
    }
    CreateCheckBox(kConfigurations, "Konfiguracije", box(at));
    CreateStatic(kConfigurationsDate, "", date(at));
    ++at;
    CreateCheckBox(kRecipeIds, "Normativi ID", box(at));
    CreateStatic(kRecipeIdsDate, "", date(at));
    EnableItem(kConfigurations, false);
    EnableItem(kRecipeIds, false);

    auto* registerGroup = new QGroupBox(QStringLiteral("Blagajna razmjene:"), this);
    registerGroup->setGeometry(10, 322, 490, 100);
    CreateEdit(kRegisterName, {20, 347, 470, 24});
    AddLabel(this, "Blagajna:", {20, 382, 70, 22});
    CreateEdit(kRegister, {90, 380, 110, 24});
    CreateButton(kRegisterPick, "B", {205, 378, 40, 28});
    SetItemReadOnly(kRegisterName, true);
    SetItemReadOnly(kRegister, true);
    // Ten characters and the terminator are what registerCode_ can hold.
    ItemAs<QLineEdit>(kRegister)->setMaxLength(10);

    prepareGroup_ = new QGroupBox(QStringLiteral("Priprema cjenika "), this);
    prepareGroup_->setGeometry(520, 322, 250, 160);
    prepare_ = new CFlatButton(this);
    AttachControl(kPrepare, prepare_, {535, 345, 220, 50});
    prepare_->setText(QStringLiteral(" Pripremi"));
    AddLabel(this, "Za datum:", {535, 405, 70, 22});
    CreateDatePicker(kDate, {605, 403, 150, 24});
    CreateStatic(kPrepareNote, "", {535, 440, 220, 22});

    CreateEdit(kStatusLine, {10, 470, 500, 24});
    SetItemReadOnly(kStatusLine, true);
    CreateButton(gui::IDCANCEL, "IZLAZ", {650, 500, 120, 44});

    OnCommand(kAll, &CPriceListPrepareDlg::OnAllTables);
    OnCommand(kPrepare, &CPriceListPrepareDlg::OnPrepare);
    OnCommand(kRegisterPick, &CPriceListPrepareDlg::OnRegisterPick);
    // No OK button is created here; the command still gets a handler that does nothing.
    OnCommand(gui::IDOK, [] {});
    // Connected before OnInitDialog runs, so the setDate there can already call OnDateChange.
    // date_ has its clamped value by then.
    connect(ItemAs<QDateEdit>(kDate), &QDateEdit::dateChanged, this, [this] { OnDateChange(); });
}

void CPriceListPrepareDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    prepare_->SetColors(Rgb(50, 100, 200), Rgb(100, 100, 100), 0, 14);
    prepare_->SetIcons(397, 332);
    prepare_->SetButtonFont("MS Sans Serif");
    // Must come before ReadRegister, which looks the row up by registerCode_.
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    prepareGroup_->setFont(bold);
    date_ = central::ClampPrepareDate(QDate(g_serverDateTime.year, g_serverDateTime.month, g_serverDateTime.day));
    ItemAs<QDateEdit>(kDate)->setDate(date_);
    ReadRegister();
    SetItemText(kPrepareNote, "Priprema cjenika !");
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetItemText(kRegister, registerCode_);
    SetCheck(kAll, false);
    OnAllTables();
    ShowTableDates();
}

// Loads the row of registerCode_ into comm_. The record is reset first, so dates of an earlier
// register cannot survive a failed read; the error text is shown and the caller goes on.
void CPriceListPrepareDlg::ReadRegister() {
    comm_ = RegisterCommRec{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKomBlagajne(&g_dbConnection, &comm_, registerCode_, errmsg) == 0)
        Message(errmsg);
}

// Makes each table box follow "Svi", but only where central::TickedByAll agrees; the others are
// unticked. Callers that want an empty selection clear "Svi" first and then call this.
void CPriceListPrepareDlg::OnAllTables() {
    const bool all = IsChecked(kAll);
    for (const central::PrepareTable& t : central::kPrepareTables)
        SetCheck(t.checkBox, all && central::TickedByAll(t));
    SetCheck(kConfigurations, false);
    SetCheck(kRecipeIds, false);
}

void CPriceListPrepareDlg::OnDateChange() {
    QDateEdit* picker = ItemAs<QDateEdit>(kDate);
    date_ = central::ClampPrepareDate(picker->date());
    // Setting the picker emits dateChanged again and re-enters this handler. The second pass finds
    // the picker equal to date_ and stops, so without this test the correction could not settle.
    if (picker->date() != date_)
        picker->setDate(date_);
}

void CPriceListPrepareDlg::ShowTableDates() {
    int row = 0;
    // t.column is a pointer to a member of RegisterCommRec, so each table entry names the field of
    // comm_ that holds its date.
    for (const central::PrepareTable& t : central::kPrepareTables)
        SetItemText(kDateColumn + row++, comm_.*(t.column));
    SetItemText(kConfigurationsDate, "");
    // This date has its own field and control id outside the table list. Konfiguracije has no date
    // to show and stays blank.
    SetItemText(kRecipeIdsDate, comm_.table_dva);
}

void CPriceListPrepareDlg::OnPrepare() {
    wholesale::WaitCursor wait;
    // Refreshes the global server time only; the date that gets stamped remains the chosen date_.
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    PrepareStamps(registerCode_);
}

void CPriceListPrepareDlg::PrepareStamps(const char* registerCode) {
    SetItemText(kStatusLine, "Priprema cjenika");
    char dateText[16];
    // Day and month are padded to two digits: 7 March 2024 becomes "07.03.2024", ten characters
    // and a terminator.
    std::snprintf(dateText, sizeof dateText, "%02d.%02d.%04d", date_.day(), date_.month(), date_.year());
    Llog("PRIPREMA CJENIKA Blagajna %s -> %s (%s)", registerCode, g_currentOperator.ime,
         g_currentOperator.id_radnika);
    g_settingsFlags.bNullJeNula = ConfigGetInt(kConfigProgramWide, "params", "", "bNullJeNula", 0, 1, 0);
    std::array<bool, central::kPrepareTableCount> ticked{};
    // Gathered in kPrepareTables order, which is how central::PrepareStamps can tell the tables
    // apart.
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = IsChecked(central::kPrepareTables[i].checkBox);
    char errmsg[kErrMsgSize] = "";
    if (central::PrepareStamps(registerCode, dateText, ticked, errmsg) == 1) {
        SetItemText(kStatusLine, "Update data finished!");
    } else {
        SetItemText(kStatusLine, errmsg);
        Message(errmsg);
    }
    // Read again after success and failure alike, so the labels show what the database holds and
    // not what was asked for.
    ReadRegister();
    ShowTableDates();
}

void CPriceListPrepareDlg::OnRegisterPick() {
    if (!wholesale::PickWorkingRegister(*this, comm_))
        return;
    // comm_ was already filled by PickWorkingRegister, so no further ReadRegister is needed before
    // the dates are shown.
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetItemText(kRegister, registerCode_);
    SetCheck(kAll, false);
    OnAllTables();
    ShowTableDates();
}
