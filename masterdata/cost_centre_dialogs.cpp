/*
 * Lists the cost centres for management or for picking, and edits one at a time. The list dialog
 * reads the table into rows_, shows the records that pass CostCentreListed and works back from the
 * selected row to its record by index. Picking copies code and description into the dialog's
 * public buffers and the settings store. Editing runs on rec_, a private copy of the record behind
 * m_pRec, which is written back only after the database has taken it. Flags, mode and m_pRec must
 * be set before DoModal, because OnInitDialog already uses them.
 */
#include "masterdata/cost_centre_dialogs.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/language.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

// The blue part sits in the high byte and the red part in the low one: 0xFC is 252, 0xD5 is 213
// and 0xC2 is 194.
constexpr Colour kListBack = 0xFCD5C2;  // RGB(194, 213, 252)
constexpr Colour kEditBack = 0x50F0F0;  // RGB(240, 240, 80)
constexpr int kCateringIcon = 562;
constexpr int kTradeIcon = 209;
constexpr int kInactiveIcon = 220;

// Only the exact text "T" counts as trade; an empty activity or any other text falls to the
// non-trade side.
bool IsTrade(const CostCentreRec& rec) { return std::strcmp(rec.djelatnost, "T") == 0; }
}  // namespace

// The activity picks which flag decides: a "T" record needs trade, another one needs nonTrade, so
// with both flags off nothing is listed. Management lifts only the firm comparison, not the
// activity test. For example, a "T" record of another firm is listed with trade and management
// set, but not with trade alone.
bool CostCentreListed(const CostCentreRec& rec, bool trade, bool nonTrade, bool management, const char* firmCode) {
    if (IsTrade(rec) ? !trade : !nonTrade) {
        return false;
    }
    return management || std::strcmp(rec.sif_ps, firmCode) == 0;
}

// ---- the edit (510) --------------------------------------------------------------------------

CCostCentreEditDlg::CCostCentreEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // Only the controls are built here. The record cannot be shown yet, because callers set m_pRec
    // and m_nMode after construction.
    SetTitle("Izmjena MT-a");
    RemoveCloseBox();
    const int x = 190;
    AddLabel(this, "Šifra MT-a:", {10, 10, 170, 22});
    QLineEdit* code = CreateEdit(kCode, {x, 10, 120, 24});
    UpperCaseEdit(code);
    code->setAlignment(Qt::AlignCenter);
    // Ten one-byte characters plus the terminator are also just what the picker's m_szMtSif[11]
    // holds, so a longer limit here needs a larger buffer there.
    LimitText(kCode, 10);
    AddLabel(this, "Opis MT-a:", {10, 40, 170, 22});
    CreateEdit(kOpis, {x, 40, 420, 24});
    LimitText(kOpis, 40);
    CreateCheckBox(kActive, "Aktivno", {x, 70, 120, 22});
    AddLabel(this, "Djelatnost:", {10, 100, 170, 22});
    QLineEdit* activity = CreateEdit(kActivity, {x, 100, 40, 24});
    UpperCaseEdit(activity);
    activity->setAlignment(Qt::AlignCenter);
    LimitText(kActivity, 1);
    AddLabel(this, "T -> Trgovina,  Prazno -> Gastro ili proizvodnja", {x + 50, 100, 380, 22});

    CreateButton(kFirmButton, "Šifra poslovnog subjekta", {10, 134, 170, 28});
    CreateEdit(kFirmCode, {x, 136, 120, 24});
    CreateEdit(kFirmName, {x, 166, 420, 24});
    CreateEdit(kFirmNote, {x, 196, 420, 24});
    CreateButton(kDefaultButton, "Blagajna default", {10, 226, 170, 28});
    CreateEdit(kDefaultRegister, {x, 228, 120, 24});
    CreateButton(kAllowedButton, "Dozvoljene blagajne\n po mjestu troška", {10, 258, 170, 44});
    CreateEdit(kAllowedRegisters, {x, 258, 420, 44});
    // These five change only through the buttons. The handlers update rec_ and the field together,
    // and OnOK takes the registers from rec_ instead of from their fields.
    for (int id : {kFirmCode, kFirmName, kFirmNote, kDefaultRegister, kAllowedRegisters}) {
        SetItemReadOnly(id, true);
    }
    AddListButton(*this, gui::IDOK, "OK", {10, 316, 120, 36}, 184, 185);
    AddListButton(*this, gui::IDCANCEL, "Izlaz", {140, 316, 120, 36}, 162, 178);
    AddListButton(*this, kKeyboard, "", {270, 316, 60, 36}, 201, 332);
    ApplyDialogColours(*this, kEditBack, 0x000000);

    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kFirmButton, [this] { OnFirm(); });
    OnCommand(kDefaultButton, [this] {
        const std::string chosen = PickRegister();
        if (chosen.empty()) {
            return;
        }
        // Picking the register that is already the default clears it, which is the way to remove a
        // default: with "3" stored, picking "3" leaves an empty text, while picking "5" replaces
        // it.
        StrCopyBounded(rec_.blg_dflt, chosen == rec_.blg_dflt ? "" : chosen.c_str());
        SetItemText(kDefaultRegister, rec_.blg_dflt);
    });
    OnCommand(kAllowedButton, [this] {
        std::string chosen = PickRegister();
        if (chosen.empty()) {
            return;
        }
        // The allowed list is edited in place inside rec_, so the caller's record does not see it
        // before a successful save. The local string is not const because the call takes a
        // writable pointer.
        WordListEdit(rec_.blg_possible, chosen.data(), 1);
        SetItemText(kAllowedRegisters, rec_.blg_possible);
    });
    // textChanged also fires when the program itself sets the text, so OnActivityChanged relies on
    // loading_ to tell those writes from typing.
    connect(activity, &QLineEdit::textChanged, this, [this] { OnActivityChanged(); });
}

void CCostCentreEditDlg::OnInitDialog() {
    // Working on a copy means that cancelling needs no undo. m_pRec must point to a record by now.
    rec_ = *m_pRec;
    if (IsBlankText(rec_.djelatnost)) {
        rec_.djelatnost[0] = '\0';
    }
    ShowRecord();
    // An existing cost centre keeps its code: the field is read-only, so OnOK reads back the same
    // value for the update.
    if (m_nMode == 0) {
        SetItemReadOnly(kCode, true);
    } else {
        SetTitle("Unos novog MT-a");
    }
    gui::Dialog::OnInitDialog();
    PlaceForTouch(*this, 390, 90);
}

// Fills the fields from rec_ with loading_ raised. Without it, setting the activity field would
// run OnActivityChanged, which empties rec_.djelatnost for anything but "T" just because it was
// displayed.
void CCostCentreEditDlg::ShowRecord() {
    loading_ = true;
    SetItemText(kFirmCode, rec_.sif_ps);
    SetItemText(kOpis, rec_.opis);
    SetItemText(kCode, rec_.sifra);
    SetCheck(kActive, rec_.aktivan != 0);
    SetItemText(kDefaultRegister, rec_.blg_dflt);
    SetItemText(kAllowedRegisters, rec_.blg_possible);
    SetItemText(kFirmName, rec_.opis_ps);
    SetItemText(kFirmNote, rec_.opis_ps2);
    SetItemText(kActivity, rec_.djelatnost);
    loading_ = false;
}

// Keeps the activity to "T" or nothing. Typing "A" empties rec_.djelatnost and then the field;
// loading_ is raised around that second step so that the change signal it causes returns at once.
void CCostCentreEditDlg::OnActivityChanged() {
    if (loading_) {
        return;
    }
    const std::string typed = ItemText(kActivity);
    if (typed == "T") {
        StrCopyBounded(rec_.djelatnost, "T");
        return;
    }
    rec_.djelatnost[0] = '\0';
    if (!typed.empty()) {
        loading_ = true;
        SetItemText(kActivity, "");
        loading_ = false;
    }
}

void CCostCentreEditDlg::OnFirm() {
    // Zero leaves the record as it was. Otherwise the code and both descriptions are replaced
    // together, since PickRegister hands all three to the register picker and they must describe
    // the same firm.
    if (Program().SelectFirm() == 0) {
        return;
    }
    // The picker has made the chosen firm the program's current firm.
    StrCopyBounded(rec_.sif_ps, g_registrySettings.FirSifra);
    StrCopyBounded(rec_.opis_ps, g_registrySettings.FirVlasnik);
    StrCopyBounded(rec_.opis_ps2, g_registrySettings.FirVl2);
    SetItemText(kFirmCode, rec_.sif_ps);
    SetItemText(kFirmName, rec_.opis_ps);
    SetItemText(kFirmNote, rec_.opis_ps2);
}

// Returns the code by value because the picker ends with this call. Both callers take an empty
// result as no choice and leave the record alone.
std::string CCostCentreEditDlg::PickRegister() {
    CRegisterPickDlg picker(this);
    StrCopyBounded(picker.firmCode, rec_.sif_ps);
    StrCopyBounded(picker.firmName, rec_.opis_ps);
    StrCopyBounded(picker.firmNote, rec_.opis_ps2);
    if (picker.DoModal() == 0) {
        return {};
    }
    return picker.registerCode;
}

// Collects the fields into rec_, checks them, saves, and only then closes. The checks stop at the
// first failure, so one message appears at a time and the dialog stays open with the entries kept.
void CCostCentreEditDlg::OnOK() {
    StrCopyBounded(rec_.opis, ItemText(kOpis));
    StrCopyBounded(rec_.sifra, ItemText(kCode));
    StrCopyBounded(rec_.sif_ps, ItemText(kFirmCode));
    const auto refuse = [this](const char* text, int focus) {
        Message(text);
        FocusItem(focus);
    };
    if (IsBlankText(rec_.opis)) {
        refuse("Opis mjesta troška ??", kOpis);
        return;
    }
    if (IsBlankText(rec_.sifra)) {
        refuse("Šifra mjesta troška ??", kCode);
        return;
    }
    if (IsBlankText(rec_.sif_ps)) {
        refuse("Šifra poslovnog subjekat (firme) ??", kCode);
        return;
    }
    // Allowed registers need a default among the choices made. Having neither is accepted, and so
    // is a default without an allowed list.
    if (IsBlankText(rec_.blg_dflt) && !IsBlankText(rec_.blg_possible)) {
        Message("Potrebno je odabrati default blagajnu??");
        return;
    }
    if (!IsBlankText(rec_.blg_dflt)) {
        // The word is passed as a copy of the same size, so nothing is cut and rec_.blg_dflt
        // itself stays out of the call's reach. With a blank default this step is not needed,
        // because the check above has made sure that the allowed list is blank too.
        char word[sizeof rec_.blg_dflt];
        StrCopyBounded(word, rec_.blg_dflt);
        WordListEdit(rec_.blg_possible, word, 3);
    }
    rec_.aktivan = IsChecked(kActive) ? 1 : 0;
    // The activity is normalised once more from the field: a record loaded with some other letter,
    // and not retyped, is stored with an empty activity.
    StrCopyBounded(rec_.djelatnost, ItemText(kActivity) == "T" ? "T" : "");
    RefreshServerDateTime();

    // Mode 1 inserts and every other mode updates. The call gets a pointer to rec_, so the log
    // line and the copy to the caller use the record as it stands after the save.
    const auto save = [this](char* errmsg) {
        return m_nMode == 1 ? QDbSaveMjestTro(&g_dbConnection, &rec_, errmsg)
                            : QDbUpdateMjestTro(&g_dbConnection, &rec_, errmsg);
    };
    // On failure the caller's record is still untouched, and the user can correct the entries or
    // cancel.
    if (!SaveOrStayOpen(*this, save, SaveFailureLog::Yes)) {
        return;
    }
    char line[1024];
    // snprintf cuts the line at 1023 characters and still terminates it, so long texts cannot run
    // past the buffer.
    std::snprintf(line, sizeof line, "%s: Šifra=%s, Opis=%s , Aktivno=%d -> Operater: %s %s, PS=%s ",
                  m_nMode == 1 ? "Novo mjesto troska" : "Izmjena mjesta troska", rec_.sifra, rec_.opis, rec_.aktivan,
                  g_currentOperator.id_radnika, g_currentOperator.ime, rec_.sif_ps);
    MonthLog(line);
    *m_pRec = rec_;
    // OnEdit and OnNew test for exactly 1, and by then the caller's record already holds the saved
    // values.
    EndDialog(1);
}

// ---- the list (509) --------------------------------------------------------------------------

CCostCentreDlg::CCostCentreDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // The management buttons are created in both modes, since m_bManage is still at its default
    // here; OnInitDialog hides them for a picker.
    SetTitle("Mjesto troška (MT)");
    RemoveCloseBox();
    list_ = CreateListControl(kList, {10, 10, 760, 380});
    list_->setRootIsDecorated(false);
    AddListButton(*this, gui::IDOK, "Ok", {10, 400, 110, 40}, 184, 185);
    AddListButton(*this, gui::IDCANCEL, "Izlaz", {130, 400, 110, 40}, 162, 178);
    AddListButton(*this, kNew, "Novo", {250, 400, 110, 40}, 182, 183);
    AddListButton(*this, kEdit, "Izmjena", {370, 400, 110, 40}, 179, 181);
    ApplyDialogColours(*this, kListBack, 0x000000);

    UseListKeys(*this, *list_, [this] { OnOK(); }, [this] { OnCancel(); });
    // The key works even where the edit button is hidden; in a picker ManagedSelection answers -1
    // and OnEdit does nothing.
    OnCommand(gui::kAccF5, [this] { OnEdit(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kNew, [this] { OnNew(); });
    // In a picker a single click already chooses the row, while in management it only selects. The
    // mode is tested at click time because callers set it after construction.
    connect(list_, &QTreeWidget::itemClicked, this, [this] {
        if (m_bManage == 0) {
            OnOK();
        }
    });
}

void CCostCentreDlg::OnInitDialog() {
    // With this parameter set, non-trade cost centres are listed even when the caller asked for
    // trade ones only. It must happen before FillList, which applies the flag.
    if (qparams.bJointMt != 0) {
        m_bNonTrade = 1;
    }
    RefreshServerDateTime();
    // After a failed read the dialog still opens, but without columns or rows. An empty table
    // counts as a successful read and gets its first records before the list is filled, so they
    // appear straight away.
    if (ReadRows()) {
        if (rows_.Count() == 0) {
            CreateFirstCostCentres();
        }
        InsertColumns();
        FillList();
    }
    if (m_bManage == 0) {
        ShowItem(kNew, false);
        ShowItem(kEdit, false);
    }
    gui::Dialog::OnInitDialog();
}

// Replaces the contents of rows_ and reports a failure itself, so callers only have to stop.
bool CCostCentreDlg::ReadRows() {
    char errmsg[kErrMsgSize] = "";
    if (rows_.Read([](ListAnchor* list, char* error) { return QDbGetMt(&g_dbConnection, list, 0, error); },
                   errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    return true;
}

// Saves three starting records independently. If "4001" fails, "2001" and "6001" still reach
// rows_, and the collected errors are shown in one message after the loop.
void CCostCentreDlg::CreateFirstCostCentres() {
    const struct {
        const char* code;
        const char* opis;
        const char* activity;
    } firsts[] = {{"2001", "Šank", ""}, {"4001", "Kuhinja", ""}, {"6001", "Trgovina", "T"}};
    std::string failures;
    for (const auto& first : firsts) {
        CostCentreRec rec{};
        StrCopyBounded(rec.sifra, first.code);
        StrCopyBounded(rec.opis, first.opis);
        StrCopyBounded(rec.djelatnost, first.activity);
        rec.aktivan = 1;
        char errmsg[kErrMsgSize] = "";
        if (QDbSaveMjestTro(&g_dbConnection, &rec, errmsg) == 0) {
            failures += failures.empty() ? errmsg : std::string("\n") + errmsg;
            continue;
        }
        // Only saved records are added, so the list shows them without reading the table again.
        rows_.Add(rec);
    }
    if (!failures.empty()) {
        Message(failures);
    }
}

void CCostCentreDlg::InsertColumns() {
    // The order fixes the image numbers used by ShowRow: 0 catering, 1 trade, 2 inactive.
    list_->SetImageList({LoadIconResource(kCateringIcon), LoadIconResource(kTradeIcon), LoadIconResource(kInactiveIcon)},
                        RowIconSize(g_registrySettings.Height));
    // The language also decides two widths: the description column gets 280 for "SLO" and 200
    // otherwise, the firm description 280 for "EN" or "SLO" and 200 otherwise.
    const bool english = std::strcmp(qparams.LangDefault, "EN") == 0;
    const bool slovenian = std::strcmp(qparams.LangDefault, "SLO") == 0;
    const struct {
        const char* heading;
        int width;
        gui::ColumnAlign align;
    } columns[] = {
        {ByLanguage("     Cost place", "     SM", "     MT"), 70, gui::ColumnAlign::Left},
        {ByLanguage("Description", "Opis", "Opis"), slovenian ? 280 : 200, gui::ColumnAlign::Left},
        {ByLanguage("Activity", "Dejavnost", "Djelatnost"), 80, gui::ColumnAlign::Left},
        {"PS", 40, gui::ColumnAlign::Centre},
        {ByLanguage("Decription BS", "Opis firme", "Opis firme"), english || slovenian ? 280 : 200,
         gui::ColumnAlign::Left},
        {ByLanguage("CR default", "Blag. default", "Blag. default"), 60, gui::ColumnAlign::Centre},
        {ByLanguage("CR possible", "Dozvoljene blagajne", "Dozvoljene blagajne"), 400, gui::ColumnAlign::Left},
        {"Operater ID", 120, gui::ColumnAlign::Left},
    };
    // Columns are numbered by their place in the array, and ShowRow writes to the same numbers 0
    // to 7, so both must change together.
    int column = 0;
    for (const auto& c : columns) {
        list_->InsertColumn(column++, c.heading, c.width, c.align);
    }
}

void CCostCentreDlg::ShowRow(int row, const CostCentreRec& rec) {
    list_->SetItemText(row, 0, rec.sifra);
    list_->SetItemText(row, 1, rec.opis);
    list_->SetItemText(row, 2, IsTrade(rec) ? "Trgovina" : "Gastro / Proizvodnja");
    list_->SetItemText(row, 3, rec.sif_ps);
    list_->SetItemText(row, 4, rec.opis_ps);
    list_->SetItemText(row, 5, rec.blg_dflt);
    list_->SetItemText(row, 6, rec.blg_possible);
    list_->SetItemText(row, 7, rec.sifra_operatera);
    // Inactive is tested first, so an inactive trade cost centre gets image 2 and not 1.
    list_->SetItemImage(row, rec.aktivan == 0 ? 2 : IsTrade(rec) ? 1 : 0);
}

void CCostCentreDlg::FillList() {
    list_->DeleteAllItems();
    // Row 0 is the fallback when m_szMtSif matches no listed record.
    int selected = 0;
    for (int index = 0; index < rows_.Count(); ++index) {
        const CostCentreRec& rec = rows_[index];
        if (!CostCentreListed(rec, m_bTrade != 0, m_bNonTrade != 0, m_bManage != 0, g_registrySettings.FirSifra)) {
            continue;
        }
        const int row = list_->InsertItem(list_->ItemCount(), rec.sifra);
        ShowRow(row, rec);
        // Filtering makes list rows and record numbers differ, so each row carries its record
        // number plus one. If record 0 is skipped, record 1 lands in row 0 with the value 2.
        list_->SetItemData(row, index + 1);
        if (std::strcmp(rec.sifra, m_szMtSif) == 0) {
            selected = row;
        }
    }
    if (list_->ItemCount() > 0) {
        list_->SelectRow(selected);
        list_->EnsureVisible(selected);
    }
}

// The result is a position in rows_, not a list row; callers treat a negative value as no
// selection.
int CCostCentreDlg::SelectedIndex() const { return SelectedRecordIndex(*list_, rows_.Count()); }

void CCostCentreDlg::OnOK() {
    const int index = SelectedIndex();
    if (index < 0) {
        Message(gui::kNoRowSelected);
        return;
    }
    const CostCentreRec& rec = rows_[index];
    // Inactive cost centres are listed with their own icon but cannot be chosen; the dialog stays
    // open for another choice.
    if (rec.aktivan == 0) {
        Message("MT je neaktivno ??");
        return;
    }
    StrCopyBounded(m_szMtSif, rec.sifra);
    StrCopyBounded(m_szMtOpis, rec.opis);
    // The choice is also stored as the last one used, besides being handed to the caller.
    ProgramSettings().SetString("Others", "sLastMtSif", m_szMtSif);
    ProgramSettings().SetString("Others", "sLastMtOpis", m_szMtOpis);
    EndDialog(1);
}

int CCostCentreDlg::ManagedSelection() {
    if (m_bManage == 0) {
        return -1;
    }
    const int index = SelectedIndex();
    if (index < 0) {
        Message(gui::kNoRowSelected);
    }
    return index;
}

void CCostCentreDlg::OnEdit() {
    const int index = ManagedSelection();
    if (index < 0) {
        return;
    }
    // Two numbers are needed: row addresses the line on screen, index the record in rows_.
    const int row = list_->SelectedRow();
    CCostCentreEditDlg edit(this);
    edit.m_nMode = 0;
    // The edit dialog writes straight into rows_ after saving, so rows_ must not be read again or
    // extended while it is open.
    edit.m_pRec = &rows_[index];
    if (edit.DoModal() == 1) {
        ShowRow(row, rows_[index]);
        list_->SelectRow(row);
    }
}

void CCostCentreDlg::OnNew() {
    const int index = ManagedSelection();
    if (index < 0) {
        return;
    }
    // Remembered before the list is emptied, since the selection is lost with the rows.
    const int row = list_->SelectedRow();
    // The new cost centre starts from the selected one's values; that row itself stays as it is.
    CostCentreRec rec = rows_[index];
    CCostCentreEditDlg edit(this);
    edit.m_nMode = 1;
    edit.m_pRec = &rec;
    if (edit.DoModal() != 1) {
        return;
    }
    // The rows go first because their stored record numbers refer to the old contents of rows_. If
    // the reading fails, the list stays empty after the message.
    list_->DeleteAllItems();
    if (!ReadRows()) {
        return;
    }
    FillList();
    // Restores the former position, which after the new reading may hold another record. If the
    // list has become too short, the selection made by FillList stands.
    if (row < list_->ItemCount()) {
        list_->SelectRow(row);
    }
}
