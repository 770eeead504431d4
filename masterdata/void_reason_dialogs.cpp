/*
 * Ties two lists together through currentGroup_ and groupListActive_: the first picks whose
 * reasons the lower list queries, the second decides whether new and edit work on a group or on a
 * reason. Both actions fill the members of the edit dialog before DoModal and give it a save
 * callback, which OK runs after copying the controls back into those members. The callback stores
 * a record, and the affected list is then read again from the database. Where both lists are
 * reloaded the groups come first, because showing them is what refills a blank currentGroup_.
 */
#include "masterdata/void_reason_dialogs.h"

#include <QLineEdit>

#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_save.h"
#include "ui/icon_resources.h"

namespace {

constexpr int kActiveReasonIcon = 667;
constexpr int kInactiveReasonIcon = 664;

// The fields a new group and a new reason share: register, dates, operator, state.
template <class Rec>
void FillNew(Rec& rec, const char* opis, int32_t active) {
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.opis, opis);
    // Both dates start as the same server date, so callers run RefreshServerDateTime just before;
    // the flag in aktivan, not the second date, tells whether the row is active.
    StrCopyBounded(rec.datum_aktiviranja, g_serverDateTime.dateText);
    StrCopyBounded(rec.datum_deaktiviranja, g_serverDateTime.dateText);
    StrCopyBounded(rec.sifra_operatera, g_currentOperator.id_radnika);
    rec.aktivan = active;
}

}  // namespace

// ---- the edit (669) --------------------------------------------------------------------------

CVoidReasonEditDlg::CVoidReasonEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Edit");
    RemoveCloseBox();
    AddLabel(this, "Grupa:", {10, 10, 120, 22});
    CreateEdit(kGroupCode, {130, 10, 80, 24});
    AddLabel(this, "Razlog:", {10, 40, 120, 22});
    CreateEdit(kReasonCode, {130, 40, 80, 24});
    AddLabel(this, "Opis:", {10, 70, 120, 22});
    CreateEdit(kOpis, {130, 70, 420, 24});
    CreateCheckBox(kActive, "Aktivan :", {130, 100, 100, 22});
    AddLabel(this, "(Samo razloge storna koji nisu aktivni možete obrisati)", {240, 100, 320, 22});
    // The codes are shown but cannot be typed over, since they identify the record; this has to
    // follow CreateEdit, because an id without a control is ignored.
    for (int id : {kGroupCode, kReasonCode}) {
        SetItemReadOnly(id, true);
    }
    LimitText(kOpis, 64);
    AddEditButtons(*this, 140);
}

void CVoidReasonEditDlg::OnInitDialog() {
    if (m_bGroup != 0) {
        SetTitle(m_bNew != 0 ? "Unos nove grupe razloga storna" : "Izmjena grupe razloga storna");
    } else {
        SetTitle(m_bNew != 0 ? "Unos novog razloga storna" : "Izmjena razloga storna");
    }
    // The members must be set before DoModal, as this is where they reach the controls. The base
    // call afterwards does not overwrite them, because this dialog exchanges no data of its own.
    SetItemText(kGroupCode, m_szGroupCode);
    SetItemText(kReasonCode, m_szReasonCode);
    SetItemText(kOpis, m_szOpis);
    SetCheck(kActive, m_bActive != 0);
    gui::Dialog::OnInitDialog();
}

void CVoidReasonEditDlg::OnOK() {
    const std::string opis = ItemText(kOpis);
    if (opis.empty()) {
        Message("Opis razloga storna ??");
        FocusItem(kOpis);
        return;
    }
    // The flag and the text go into the members before save runs, because the callbacks read
    // edit.m_szOpis and edit.m_bActive rather than the controls.
    m_bActive = IsChecked(kActive) ? 1 : 0;
    StrCopyBounded(m_szOpis, opis);
    // Without a callback OK simply closes with 1, and the caller can read the members.
    if (save && !SaveOrStayOpen(*this, save)) {
        return;
    }
    EndDialog(1);
}

void CVoidReasonEditDlg::OnCancel() { EndDialog(0); }

// ---- the groups and reasons (662) ------------------------------------------------------------

CVoidReasonDlg::CVoidReasonDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kGroupListId, "Razlozi storna", false, true, 663, 665}, parent) {
    AddLabel(this, "GRUPE RAZLOGA STORNA", {160, 10, 300, 22});
    list_->setGeometry(10, 40, 760, 150);
    AddLabel(this, "RAZLOZI STORNA", {10, 194, 300, 20});
    reasons_ = CreateListControl(kReasonListId, {10, 216, 760, 154});
    // itemClicked comes from the user's mouse and not from SelectRow, so the row selected by a
    // reload does not change which list is active.
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnGroupListClick(); });
    connect(reasons_, &QTreeWidget::itemClicked, this, [this] { OnReasonListClick(); });
}

int CVoidReasonDlg::ReadRecords(char* errmsg) {
    return groups_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetGrRazStorna(&g_dbConnection, list, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

void CVoidReasonDlg::InsertColumns() {
    const ListColumn groupColumns[] = {{"     Blagajne", 70}, {"Šifra grupe", 50}, {"Opis grupe storna", 450}};
    InsertIcons(groupColumns);
    const ListColumn reasonColumns[] = {
        {"     Blagajne", 70}, {"Grupa šifra", 50}, {"Šifra razloga storna", 50}, {"Opis razloga storna", 450}};
    InsertListColumns(*reasons_, kActiveReasonIcon, kInactiveReasonIcon, RowIconSize(g_registrySettings.Height),
                      reasonColumns);
}

void CVoidReasonDlg::ShowRecord(int row, int index) {
    const StornoReasonGroupRec& rec = groups_[index];
    list_->SetItemText(row, 0, rec.sifra_blagajne);
    list_->SetItemText(row, 1, rec.sif_grupe);
    list_->SetItemText(row, 2, rec.opis);
    // Just a blank current group is replaced, so the first row shown after a reset becomes
    // current, while a group already chosen survives a reload.
    if (IsBlankText(currentGroup_)) {
        StrCopyBounded(currentGroup_, rec.sif_grupe);
    }
}

void CVoidReasonDlg::ReloadGroups() {
    // A failed read shows its text and leaves no row without its record.
    Reload();
}

void CVoidReasonDlg::ReloadReasons() {
    char errmsg[kErrMsgSize] = "";
    // The old rows go before the query, so a failed read leaves the lower list empty instead of
    // showing the reasons of another group.
    reasons_->DeleteAllItems();
    const int ok = reasonRows_.Read(
        [this](ListAnchor* list, char* error) {
            return QDbGetRazStornaGr(&g_dbConnection, list, g_registrySettings.Blagajna, currentGroup_, error);
        },
        errmsg);
    if (ok == 0) {
        Message(errmsg);
        return;
    }
    for (int index = 0; index < reasonRows_.Count(); ++index) {
        const StornoReasonRec& rec = reasonRows_[index];
        const int row = reasons_->InsertItem(index, "");
        reasons_->SetItemText(row, 0, rec.sifra_blagajne);
        reasons_->SetItemText(row, 1, rec.sif_grupe);
        reasons_->SetItemText(row, 2, rec.sif_razloga);
        reasons_->SetItemText(row, 3, rec.opis);
        // The item data is the record index plus one, so 0 can mean no record: the third record
        // carries 3, and OnEdit turns it back into index 2.
        reasons_->SetItemData(row, index + 1);
        // Image 0 marks an active reason and 1 an inactive one, matching the order in which
        // InsertColumns passes the two icons.
        reasons_->SetItemImage(row, rec.aktivan != 0 ? 0 : 1);
    }
    if (reasons_->ItemCount() > 0) {
        reasons_->SelectRow(0);
    }
}

void CVoidReasonDlg::OnInitDialog() {
    groupListActive_ = 1;
    CMasterDataListDlg::OnInitDialog();
    // Columns are inserted here just when the lower list still has none, so they are not added
    // twice.
    if (reasons_->ColumnCount() == 0) {
        InsertColumns();
    }
    // Comes last because the query needs currentGroup_, which ShowRecord sets while the group rows
    // are being shown.
    ReloadReasons();
}

void CVoidReasonDlg::OnOK() { EndDialog(gui::IDOK); }

void CVoidReasonDlg::OnGroupListClick() {
    // Set before the selection is checked, so a click that finds no selected row still makes the
    // groups the target of new and edit.
    groupListActive_ = 1;
    const int index = SelectedIndexQuiet();
    if (index < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    StrCopyBounded(currentGroup_, groups_[index].sif_grupe);
    ReloadReasons();
}

void CVoidReasonDlg::OnReasonListClick() { groupListActive_ = 0; }

void CVoidReasonDlg::OnNew() {
    if (groupListActive_ != 0) {
        NewGroup();
    } else {
        NewReason();
    }
}

void CVoidReasonDlg::NewGroup() {
    CVoidReasonEditDlg edit(this);
    edit.m_bGroup = 1;
    edit.m_bNew = 1;
    edit.m_bActive = 1;
    // The lambda captures edit by reference; that holds because it is stored in edit itself and
    // runs inside DoModal, while this function is still on the stack.
    edit.save = [&](char* errmsg) {
        char code[26] = "";
        // The code is asked for at save time, not when the dialog opens, so a cancelled entry
        // requests no number. A result of 0 passes the failure on with its text in errmsg.
        if (QDbNextRazStorna(&g_dbConnection, 1, g_registrySettings.Blagajna, "", code, errmsg) == 0) {
            return 0;
        }
        if (IsBlankText(edit.m_szOpis) || IsBlankText(code)) {
            return 1;
        }
        RefreshServerDateTime();
        // Clearing the current group lets the reload after DoModal choose the first group shown,
        // and the reasons then follow that group.
        currentGroup_[0] = '\0';
        StornoReasonGroupRec rec{};
        FillNew(rec, edit.m_szOpis, edit.m_bActive);
        StrCopyBounded(rec.sif_grupe, code);
        return QDbSaveGrRazStorna(&g_dbConnection, &rec, errmsg);
    };
    edit.DoModal();
    // Runs after a cancel too; with currentGroup_ untouched the same group stays current.
    ReloadGroups();
    ReloadReasons();
}

void CVoidReasonDlg::NewReason() {
    CVoidReasonEditDlg edit(this);
    edit.m_bNew = 1;
    edit.m_bActive = 1;
    edit.save = [&](char* errmsg) {
        // A reason belongs to a group, so without a current one neither the number query nor the
        // save is run.
        if (IsBlankText(currentGroup_)) {
            return 1;
        }
        char code[26] = "";
        // The number is requested for a reason (0, where NewGroup passes 1) and within the current
        // group.
        if (QDbNextRazStorna(&g_dbConnection, 0, g_registrySettings.Blagajna, currentGroup_, code, errmsg) == 0) {
            return 0;
        }
        if (IsBlankText(edit.m_szOpis) || IsBlankText(code)) {
            return 1;
        }
        RefreshServerDateTime();
        StornoReasonRec rec{};
        FillNew(rec, edit.m_szOpis, edit.m_bActive);
        StrCopyBounded(rec.sif_grupe, currentGroup_);
        StrCopyBounded(rec.sif_razloga, code);
        return QDbSaveRazloziStorna(&g_dbConnection, &rec, errmsg);
    };
    edit.DoModal();
    ReloadReasons();
}

void CVoidReasonDlg::OnEdit() {
    gui::ListControl& active = groupListActive_ != 0 ? *list_ : *reasons_;
    const int count = groupListActive_ != 0 ? groups_.Count() : reasonRows_.Count();
    if (count == 0) {
        Message("Ne postoje podaci za izmjenu");
        return;
    }
    const int row = active.SelectedRow();
    if (row < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    const auto data = static_cast<int>(active.ItemData(row));
    // Guards the index: with 4 records just 1 to 4 pass, giving indexes 0 to 3.
    if (data < 1 || data > count) {
        return;
    }
    const int index = data - 1;
    CVoidReasonEditDlg edit(this);
    edit.m_bGroup = groupListActive_;
    if (groupListActive_ != 0) {
        // The edit works on a copy, so a failed save leaves the record behind the list as it was.
        // The copy also carries over the fields the dialog does not show.
        StornoReasonGroupRec rec = groups_[index];
        StrCopyBounded(edit.m_szOpis, rec.opis);
        StrCopyBounded(edit.m_szGroupCode, rec.sif_grupe);
        edit.m_bActive = rec.aktivan;
        edit.save = [&](char* errmsg) {
            StrCopyBounded(rec.opis, edit.m_szOpis);
            rec.aktivan = edit.m_bActive;
            return QDbUpdateGRS(&g_dbConnection, &rec, errmsg);
        };
        if (edit.DoModal() != 1) {
            return;
        }
        // The group code cannot change in the edit, so the reasons below remain valid and only the
        // upper list is read again.
        ReloadGroups();
        SelectRowAt(row);
        return;
    }
    StornoReasonRec rec = reasonRows_[index];
    StrCopyBounded(edit.m_szOpis, rec.opis);
    StrCopyBounded(edit.m_szGroupCode, rec.sif_grupe);
    StrCopyBounded(edit.m_szReasonCode, rec.sif_razloga);
    edit.m_bActive = rec.aktivan;
    edit.save = [&](char* errmsg) {
        if (IsBlankText(currentGroup_)) {
            return 1;
        }
        StrCopyBounded(rec.opis, edit.m_szOpis);
        rec.aktivan = edit.m_bActive;
        return QDbUpdateRS(&g_dbConnection, &rec, errmsg);
    };
    if (edit.DoModal() != 1 || IsBlankText(currentGroup_)) {
        return;
    }
    ReloadReasons();
    // The reread list may be shorter than before, so the old row is selected again only if it
    // still exists; otherwise the first row selected by the reload stands.
    if (row < reasons_->ItemCount()) {
        reasons_->SelectRow(row);
    }
}

void CVoidReasonDlg::OnDeleteInactive() {
    if (!AskYesNo(DeleteQuestion(), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelRazStorna(&g_dbConnection, g_registrySettings.Blagajna, errmsg) == 0) {
        Message(errmsg);
    }
    // The current group may be among the deleted ones, so it is cleared and the reload picks the
    // first remaining group. This happens after a failed deletion as well.
    currentGroup_[0] = '\0';
    ReloadGroups();
    ReloadReasons();
}

void CVoidReasonDlg::OnChooseRegister() {
    // A copy of the text is needed, since the base call may change the setting in place and there
    // would be nothing left to compare with.
    const std::string before = g_registrySettings.Blagajna;
    CMasterDataListDlg::OnChooseRegister();
    if (before != g_registrySettings.Blagajna) {
        ReloadReasons();
    }
}

// Group codes are read per register, so the code of the former register must not be used to query
// reasons in the new one.
void CVoidReasonDlg::RegisterSwitched() { currentGroup_[0] = '\0'; }
