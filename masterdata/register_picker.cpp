/*
 * Lets the user pick a cash register, or the auxiliary code of a register's price list, from rows
 * read out of the database. Callers fill the public char arrays before DoModal; OnInitDialog then
 * loads the records into rows_ and hangs a pointer to each record on its list row. A choice copies
 * the codes from that record into the members and ends the dialog with 1, while a cancel ends it
 * with 0. Choosing a register also changes the shared g_registrySettings and qparams, so its
 * effect goes beyond the caller's own copy.
 */
#include "masterdata/register_picker.h"

#include <QLineEdit>

#include <cstring>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/register_list.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/register_price_lists.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/language.h"

namespace {

// The bytes run blue, green, red: the lowest one, 0xC2 = 194, is the red part.
constexpr Colour kPickerBack = 0xFCD5C2;  // RGB(194, 213, 252)
constexpr int kRegisterIcon = 320;

}  // namespace

CRegisterPickDlg::CRegisterPickDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Izbor blagajne");
    RemoveCloseBox();
    AddLabel(this, "Blagajna default", {10, 10, 120, 22});
    CreateEdit(kWorkingRegister, {135, 10, 100, 24});
    SetItemReadOnly(kWorkingRegister, true);
    list_ = CreateListControl(kList, {10, 40, 300, 260});
    CreateStatic(kFirmName, "", {10, 306, 300, 20});
    CreateStatic(kFirmNote, "", {10, 328, 300, 20});
    CFlatButton* exit = AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {10, 354, 120, 36}, 162, 178);
    exit->SetColors(0x000000, 0xFFFF00, kLayoutIconLeft, 12);
    exit->SetButtonFont("MS Sans Serif");
    ApplyDialogColours(*this, kPickerBack, 0x000000);
    // This dialog has no OK button, so Enter and a double click on a row are the ways to accept.
    UseAcceleratorTable();
    OnCommand(gui::kAccEnter, [this] { OnOK(); });
    OnCommand(gui::kAccEscape, [this] { OnCancel(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnOK(); });
}

void CRegisterPickDlg::OnInitDialog() {
    RefreshServerDateTime();
    char errmsg[kErrMsgSize] = "";
    // Zero means the read failed. The dialog then ends with 0, which a caller can't tell from a
    // cancel.
    if (QDbGetBlagKomu(&g_dbConnection, rows_.get(), 0, errmsg) == 0) {
        Message(errmsg);
        EndDialog(0);
        return;
    }
    list_->InsertColumn(0, ByLanguage("     Cash Register", "     Blagajna", "     Blagajana"), 70);
    list_->InsertColumn(1, ByLanguage("Description", "Opis", "Opis"), 200);
    list_->SetImageList({LoadIconResource(kRegisterIcon)}, RowIconSize(g_registrySettings.Height));
    FillList();
    // Shows the working register from the settings, which may differ from registerCode, the row to
    // be selected first.
    SetItemText(kWorkingRegister, g_registrySettings.Blagajna);
    // Name and note describe one firm, so they are emptied when the list isn't narrowed to a firm.
    if (IsBlankText(firmCode)) {
        firmName[0] = '\0';
        firmNote[0] = '\0';
    }
    SetItemText(kFirmName, firmName);
    SetItemText(kFirmNote, firmNote);
    gui::Dialog::OnInitDialog();
}

// A record must pass both filters, and a blank filter lets everything through. With firm "1" and
// allowed "01 07", register 01 of firm 1 is listed, 02 of firm 1 fails the second filter and 07 of
// firm 2 the first.
void CRegisterPickDlg::FillList() {
    const std::string firm = TrimmedText(firmCode);
    char allowed[sizeof allowedRegisters];
    StrCopyBounded(allowed, TrimmedText(allowedRegisters));
    int selected = 0;
    int row = 0;
    for (auto* rec = ListFirstAs<RegisterCommRec>(rows_.get()); rec != nullptr; rec = ListNextAs(rec)) {
        if (!firm.empty() && firm != TrimmedText(rec->sifra_ps)) {
            continue;
        }
        if (allowed[0] != '\0') {
            char word[sizeof rec->sifra_blagajne];
            StrCopyBounded(word, TrimmedText(rec->sifra_blagajne));
            // Works on trimmed local copies, so allowedRegisters keeps its text; a zero result
            // means the code isn't in the list.
            if (WordListEdit(allowed, word, 0) == 0) {
                continue;
            }
        }
        list_->InsertItem(row, rec->sifra_blagajne, 0);
        list_->SetItemText(row, 1, rec->opis_blagajne);
        // The pointer leads into rows_, so rows_ must not be cleared or refilled while the list
        // shows these rows.
        list_->SetItemData(row, reinterpret_cast<std::intptr_t>(rec));
        // An exact comparison, without trimming. If no row matches, the first one is selected.
        if (std::strcmp(rec->sifra_blagajne, registerCode) == 0) {
            selected = row;
        }
        // Counts accepted records only, so skipped ones leave no gaps in the row numbers.
        ++row;
    }
    if (row > 0) {
        list_->SelectRow(selected);
        list_->EnsureVisible(selected);
    }
}

void CRegisterPickDlg::OnOK() {
    const int row = list_->SelectedRow();
    const auto* rec = row < 0 ? nullptr : reinterpret_cast<const RegisterCommRec*>(list_->ItemData(row));
    if (rec == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // registerCode must be set first: the working register and the label lookup below both read
    // the new code from it.
    StrCopyBounded(registerCode, rec->sifra_blagajne);
    StrCopyBounded(registerName, rec->opis_blagajne);
    StrCopyBounded(g_registrySettings.Blagajna, registerCode);
    // The label of the new register; a missing row leaves it empty and is not written back.
    char label[24] = "";
    ConfigGetString(registerCode, "pkorisnik", "", "FiskOznPros", "", label, 23, nullptr);
    StrCopyBounded(qparams.FiskOznPros, label);
    EndDialog(1);
}

void CRegisterPickDlg::OnCancel() { EndDialog(0); }

// dest is written only after a choice. By then OnOK has already switched the working register,
// even if the caller ignores dest.
int PickFirmRegister(char* dest, std::size_t destSize) {
    CRegisterPickDlg picker;
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (picker.DoModal() == 0) {
        return 0;
    }
    StrCopyBounded(dest, destSize, picker.registerCode);
    return 1;
}

// ---- the auxiliary-register picker (670) -----------------------------------------------------

CAuxRegisterPickDlg::CAuxRegisterPickDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Izbor pomočne blagajne");
    list_ = CreateListControl(kList, {10, 10, 290, 240});
    CreateButton(gui::IDOK, "OK", {10, 260, 90, 30});
    CreateButton(gui::IDCANCEL, "IZLAZ", {210, 260, 90, 30});
    // The button stays hidden and disabled and OnOK does nothing, so a row is chosen by clicking
    // it.
    ShowItem(gui::IDOK, false);
    EnableItem(gui::IDOK, false);
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
}

void CAuxRegisterPickDlg::OnInitDialog() {
    // The columns are made before the read, so a failed read still leaves a table with its
    // headings.
    list_->SetImageList({LoadIconResource(kRegisterIcon)}, RowIconSize(g_registrySettings.Height));
    list_->InsertColumn(0, "        Blagajna", 100);
    list_->InsertColumn(1, "Pomočna", 80);
    list_->InsertColumn(2, "Broj redova", 80, gui::ColumnAlign::Right);
    char errmsg[kErrMsgSize] = "";
    if (QDbGetBlgCjenici(&g_dbConnection, rows_.get(), registerCode, errmsg) == 0) {
        // The list stays empty; the reason is told rather than kept.
        Message(errmsg);
    } else {
        int row = 0;
        for (auto* rec = ListFirstAs<TextRowRec>(rows_.get()); rec != nullptr; rec = ListNextAs(rec)) {
            list_->InsertItem(row, rec->code, 0);
            list_->SetItemText(row, 1, rec->code2);
            list_->SetItemText(row, 2, rec->number);
            list_->SetItemData(row, reinterpret_cast<std::intptr_t>(rec));
            ++row;
        }
        if (row > 0) {
            // Selecting by code doesn't emit itemClicked, so this marks the first row without
            // choosing it.
            list_->SelectRow(0);
        }
    }
    gui::Dialog::OnInitDialog();
}

void CAuxRegisterPickDlg::OnListClick() {
    const int row = list_->SelectedRow();
    const auto* rec = row < 0 ? nullptr : reinterpret_cast<const TextRowRec*>(list_->ItemData(row));
    if (rec == nullptr) {
        return;
    }
    // The result is code2, the text of the second column, not the code in the first.
    StrCopyBounded(priceListCode, rec->code2);
    EndDialog(1);
}
