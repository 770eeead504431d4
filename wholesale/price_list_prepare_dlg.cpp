#include "wholesale/price_list_prepare_dlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

#include <cstdio>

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

namespace wholesale {

const std::array<PrepareTable, kPrepareTableCount> kPrepareTables = {{
    {1223, "Cjenici", {"cjenici", nullptr}, &RegisterCommRec::artikli},
    {1073, "Operateri", {"operateri", nullptr}, &RegisterCommRec::konobari},
    {2001, "Partneri", {"partneri", nullptr}, &RegisterCommRec::partneri},
    {1991, "Matrice elementi", {"matrice_elem", nullptr}, &RegisterCommRec::brzi_izbornik},
    {1360, "Načini plaćanja", {"nacin_placanja", nullptr}, &RegisterCommRec::nacin_placanja},
    {1996, "Default NP prema VD-u", {"nacini_placanja_osn", nullptr}, &RegisterCommRec::osnovni_nac_pla},
    {1988, "Dozvoljeni NP po VD-u", {"dozvoljeni_np_vd", nullptr}, &RegisterCommRec::katalog_0},
    {2004, "Slobodni popusti", {"slobodni_popusti", nullptr}, &RegisterCommRec::table_cetiri},
    {2005, "Kalkulativni uvjeti na nivou stavke", {"st_uvjeti", nullptr}, &RegisterCommRec::st_uvjeti},
    {2006, "Kalkulativni uvjeti na nivou zaglavlja", {"zag_uvjeti", nullptr}, &RegisterCommRec::zag_uvjeti},
    {1467, "Default VD", {"dflt_vd", nullptr}, &RegisterCommRec::dflt_vd},
    {1358, "Vrste dokumenta", {"vrste_dokumenata", nullptr}, &RegisterCommRec::vrste_dokumenata},
    {1993, "Mjesta troška", {"mjesta_troska", nullptr}, &RegisterCommRec::mjesta_troska},
    {2033, "Partneri topli obrok", {"partneri_tob", nullptr}, &RegisterCommRec::partneri_tob},
    {1989, "Klijenti partneri", {"klijenti_par", nullptr}, &RegisterCommRec::klijenti_par},
    {1994, "MT klijenata partnera", {"mt_partnera", nullptr}, &RegisterCommRec::mt_partnera},
    {1590, "Klijenti tipovi", {"klijenti_tip", nullptr}, &RegisterCommRec::katalog_1},
    {1999, "Paketni artikli", {"PacketArt", nullptr}, &RegisterCommRec::stolovi},
    {2000, "Paketni artikli sastav", {"PackArtSast", nullptr}, &RegisterCommRec::rajoni_stolovi},
    {2003, "Razlozi storna", {"razlozi_storna", nullptr}, &RegisterCommRec::razlozi_storna},
    {2002, "Razlozi storna grupr", {"razlozi_storna_gr", nullptr}, &RegisterCommRec::razlozi_storna_gr},
    {1997, "Normativi", {"normativi", "normativi_id"}, &RegisterCommRec::table_jedan},
    {1224, "Komponente", {"komponente", nullptr}, &RegisterCommRec::table_tri},
    {2027, "Grupe", {"grupiranje", nullptr}, &RegisterCommRec::grupe},
}};

int PrepareStamps(const char* registerCode, const char* dateText, const std::array<bool, kPrepareTableCount>& ticked,
                  char* errmsg) {
    DbConnection* conn = &g_dbConnection;
    errmsg[0] = '\0';
    if (SqlBeginTransaction(conn, errmsg) == 0)
        return 0;
    conn->callerOwnsTransaction = 1;
    bool ok = true;
    for (size_t i = 0; i < kPrepareTables.size() && ok; ++i) {
        if (!ticked[i])
            continue;
        for (const char* set : kPrepareTables[i].dataSets) {
            if (set != nullptr && ok)
                ok = QDbSaveUdateDate(conn, dateText, set, registerCode, errmsg) == 1;
        }
    }
    conn->callerOwnsTransaction = 0;
    char endText[kErrMsgSize] = "";
    if (ok && SqlCommit(conn, endText) == 1)
        return 1;
    if (ok)
        StrCopyBounded(errmsg, kErrMsgSize, endText[0] != '\0' ? endText : SqlErrorText);
    SqlRollback(conn, endText);
    return 0;
}

QDate ClampPrepareDate(const QDate& date) {
    const QDate first(1901, 1, 1);
    const QDate last(2100, 1, 1);
    if (!date.isValid() || date < first)
        return first;
    return date > last ? last : date;
}

}  // namespace wholesale

namespace {

constexpr Colour kBackground = Rgb(152, 245, 255);

bool TickedByAll(const wholesale::PrepareTable& t) {
    return t.checkBox != 1997 && t.checkBox != 1224 && t.checkBox != 2027;
}

}  // namespace

CPriceListPrepareDlg::CPriceListPrepareDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Priprema cjenika za prijenos - DSN ");
    resize(780, 560);
    CreateCheckBox(kAll, "Svi", {10, 8, 200, 22});
    AddLabel(this, "Datum preuzimanja", {285, 8, 150, 22});
    // Two columns of 13 rows: the table check boxes, then Konfiguracije and Normativi ID.
    auto box = [](int at) { return QRect(10 + (at / 13) * 385, 34 + (at % 13) * 22, 270, 22); };
    auto date = [](int at) { return QRect(285 + (at / 13) * 385, 34 + (at % 13) * 22, 100, 22); };
    int at = 0;
    for (const wholesale::PrepareTable& t : wholesale::kPrepareTables) {
        CreateCheckBox(t.checkBox, t.caption, box(at));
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
    OnCommand(gui::IDOK, [] {});
    connect(ItemAs<QDateEdit>(kDate), &QDateEdit::dateChanged, this, [this] { OnDateChange(); });
}

void CPriceListPrepareDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    prepare_->SetColors(Rgb(50, 100, 200), Rgb(100, 100, 100), 0, 14);
    prepare_->SetIcons(397, 332);
    prepare_->SetButtonFont("MS Sans Serif");
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    prepareGroup_->setFont(bold);
    date_ = wholesale::ClampPrepareDate(QDate(g_serverDateTime.year, g_serverDateTime.month, g_serverDateTime.day));
    ItemAs<QDateEdit>(kDate)->setDate(date_);
    ReadRegister();
    SetItemText(kPrepareNote, "Priprema cjenika !");
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetItemText(kRegister, registerCode_);
    SetCheck(kAll, false);
    OnAllTables();
    ShowTableDates();
}

void CPriceListPrepareDlg::ReadRegister() {
    comm_ = RegisterCommRec{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKomBlagajne(&g_dbConnection, &comm_, registerCode_, errmsg) == 0)
        Message(errmsg);
}

void CPriceListPrepareDlg::OnAllTables() {
    const bool all = IsChecked(kAll);
    for (const wholesale::PrepareTable& t : wholesale::kPrepareTables)
        SetCheck(t.checkBox, all && TickedByAll(t));
    SetCheck(kConfigurations, false);
    SetCheck(kRecipeIds, false);
}

void CPriceListPrepareDlg::OnDateChange() {
    QDateEdit* picker = ItemAs<QDateEdit>(kDate);
    date_ = wholesale::ClampPrepareDate(picker->date());
    if (picker->date() != date_)
        picker->setDate(date_);
}

void CPriceListPrepareDlg::ShowTableDates() {
    int row = 0;
    for (const wholesale::PrepareTable& t : wholesale::kPrepareTables)
        SetItemText(kDateColumn + row++, comm_.*(t.column));
    SetItemText(kConfigurationsDate, "");
    SetItemText(kRecipeIdsDate, comm_.table_dva);
}

void CPriceListPrepareDlg::OnPrepare() {
    wholesale::WaitCursor wait;
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    PrepareStamps(registerCode_);
}

void CPriceListPrepareDlg::PrepareStamps(const char* registerCode) {
    SetItemText(kStatusLine, "Priprema cjenika");
    char dateText[16];
    std::snprintf(dateText, sizeof dateText, "%02d.%02d.%04d", date_.day(), date_.month(), date_.year());
    Llog("PRIPREMA CJENIKA Blagajna %s -> %s (%s)", registerCode, g_currentOperator.ime,
         g_currentOperator.id_radnika);
    g_settingsFlags.bNullJeNula = ConfigGetInt(kConfigProgramWide, "params", "", "bNullJeNula", 0, 1, 0);
    std::array<bool, wholesale::kPrepareTableCount> ticked{};
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = IsChecked(wholesale::kPrepareTables[i].checkBox);
    char errmsg[kErrMsgSize] = "";
    if (wholesale::PrepareStamps(registerCode, dateText, ticked, errmsg) == 1) {
        SetItemText(kStatusLine, "Update data finished!");
    } else {
        SetItemText(kStatusLine, errmsg);
        Message(errmsg);
    }
    ReadRegister();
    ShowTableDates();
}

void CPriceListPrepareDlg::OnRegisterPick() {
    if (!wholesale::PickWorkingRegister(*this, comm_))
        return;
    StrCopyBounded(registerCode_, g_registrySettings.Blagajna);
    SetItemText(kRegisterName, comm_.opis_blagajne);
    SetItemText(kRegister, registerCode_);
    SetCheck(kAll, false);
    OnAllTables();
    ShowTableDates();
}
