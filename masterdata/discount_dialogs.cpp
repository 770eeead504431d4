/*
 * Shows the free discounts of the working register in a list, from which one can be chosen, added,
 * changed or deleted. The list reads its rows into records_ and runs the edit on a pointer to one
 * of them, or on a blank record when there are none. The edit needs m_bNew, m_pRec and taken set
 * before DoModal, since OnInitDialog and OnOK read them. OnOK checks the input, saves a copy of
 * the record and ends with 1, on which OnNew reads the list again.
 */
#include "masterdata/discount_dialogs.h"

#include <QColor>
#include <QPalette>

#include <cstdio>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "platform/gui/list_control.h"
#include "ui/language.h"

// ---- the edit (525) --------------------------------------------------------------------------

CDiscountEditDlg::CDiscountEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // Stands only until OnInitDialog: m_bNew is not yet set while the constructor runs, so the
    // real title cannot be chosen here.
    SetTitle("SP");
    RemoveCloseBox();
    const int x = 160;
    AddLabel(this, "Blagajna:", {10, 10, 140, 22});
    CreateEdit(kRegisterLine, {x, 10, 100, 24});
    SetItemReadOnly(kRegisterLine, true);
    AddLabel(this, "Šifra popusta:", {10, 40, 140, 22});
    UpperCaseEdit(CreateEdit(kCode, {x, 40, 120, 24}));
    AddLabel(this, "Opis popusta:", {10, 70, 140, 22});
    CreateEdit(kOpis, {x, 70, 330, 24});
    AddLabel(this, "Popstotak popusta:", {10, 100, 140, 22});
    CreateEdit(kPercent, {x, 100, 120, 24});
    CreateCheckBox(kManual, "Ručni unos", {x, 130, 140, 22});
    LimitText(kPercent, 12);
    LimitText(kOpis, 40);
    LimitText(kCode, 10);
    AddEditButtons(*this, 170);
}

// Reads m_pRec without a null check, so the caller must have set it. For a new discount the code
// and description stay empty, even though m_pRec may point to the selected row.
void CDiscountEditDlg::OnInitDialog() {
    const FreeDiscountRec& rec = *m_pRec;
    SetItemText(kRegisterLine, g_registrySettings.Blagajna);
    SetCheck(kManual, false);
    if (m_bNew != 0) {
        SetTitle("Novi slobodan popust");
        SetItemText(kPercent, "         0.00");
    } else {
        SetTitle("Izmjena slobodnog popusta");
        SetItemText(kCode, rec.sifra_sl_popusta);
        SetItemText(kOpis, rec.opis);
        char percent[64];
        StrPrintfTo(percent, sizeof percent, "%10.2f", rec.vrijednost);
        SetItemText(kPercent, percent);
        // Only the exact text "DA" ticks the box; an empty or other value leaves it clear.
        SetCheck(kManual, std::string(rec.rucni_unos) == "DA");
    }
    gui::Dialog::OnInitDialog();
}

void CDiscountEditDlg::OnOK() {
    const std::string code = ItemText(kCode);
    if (TrimmedText(code).empty()) {
        Message("Šifra slobodnog popusta !!");
        FocusItem(kCode);
        return;
    }
    const std::string opis = ItemText(kOpis);
    if (TrimmedText(opis).empty()) {
        Message("Opis slobodnog popusta !!");
        FocusItem(kOpis);
        return;
    }
    // Saving goes by register and code: another discount's code would overwrite that discount.
    if (const TakenCode* other = FindTakenCode(taken, code)) {
        Message("Šifra popusta " + TrimmedText(code) + " već postoji: " + other->opis + " !!");
        FocusItem(kCode);
        return;
    }
    // A percent out of range is corrected without a message: 150 is saved as 100 and -5 as 0.
    double percent = TypedNumber(ItemText(kPercent));
    if (percent > 100) {
        percent = 100;
    } else if (!(percent >= 0)) {
        // The negated test also catches a NaN, for which both percent > 100 and percent >= 0 are
        // false.
        percent = 0;
    }

    // Starts from the whole record, so what the form does not show and the lines below do not set,
    // such as id, goes into the save as it was.
    FreeDiscountRec rec = *m_pRec;
    rec.vrijednost = percent;
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra_sl_popusta, code);
    StrCopyBounded(rec.opis, opis);
    StrCopyBounded(rec.rucni_unos, IsChecked(kManual) ? "DA" : "NE");
    // These four do not come from the form: a save from here writes the same values whatever the
    // record held before.
    StrCopyBounded(rec.dozvoljeno, "DA");
    StrCopyBounded(rec.master, "NE");
    StrCopyBounded(rec.s_aktivnost, "NE");
    StrCopyBounded(rec.dflt, "NE");
    // The plus turns the lambda into a plain function pointer with the three arguments SaveEdited
    // passes.
    SaveEdited(*this, *m_pRec, rec, +[](DbConnection* conn, FreeDiscountRec* r, char* errmsg) {
        return QDbSaveSlobPop(conn, r, errmsg);
    });
}

void CDiscountEditDlg::OnCancel() { EndDialog(0); }

// ---- the list (524) --------------------------------------------------------------------------

CDiscountListDlg::CDiscountListDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Slobodni popusti", true, true, 214, 215}, parent) {
    QPalette palette = List().palette();
    palette.setColor(QPalette::Text, QColor(50, 50, 50));
    List().setPalette(palette);
}

int CDiscountListDlg::ReadRecords(char* errmsg) {
    return records_.Read(
        [](ListAnchor* list, char* error) {
            // The register is looked up at the time of the read, so a reload after a register
            // switch fetches the new register's discounts.
            return QDbGetPop(&g_dbConnection, list, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

void CDiscountListDlg::InsertColumns() {
    // The order must match the column numbers 0 to 7 in ShowRecord.
    const ListColumn columns[] = {
        {ByLanguage("     Description", "     Opis", "     Opis"), 200},
        {ByLanguage("Percent", "Posto", "Posto"), 80},
        {ByLanguage("Allowed", "Dozvoljeno", "Dozvoljeno"), 40},
        {ByLanguage("Hand", "Ročno", "Ručno"), 40},
        {"Master", 40},
        {ByLanguage("Activ", "Aktivan", "Aktivan"), 40},
        {"Dflt", 40},
        {ByLanguage("Item Id", "Id", "Id"), 80},
    };
    InsertIcons(columns);
}

void CDiscountListDlg::ShowRecord(int row, int index) {
    const FreeDiscountRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.opis);
    list_->SetItemText(row, 1, FormatFixed(rec.vrijednost, 2, 9));
    list_->SetItemText(row, 2, rec.dozvoljeno);
    list_->SetItemText(row, 3, rec.rucni_unos);
    list_->SetItemText(row, 4, rec.master);
    list_->SetItemText(row, 5, rec.s_aktivnost);
    list_->SetItemText(row, 6, rec.dflt);
    list_->SetItemText(row, 7, rec.sifra_sl_popusta);
}

// Takes the record itself rather than an index, so that OnNew can pass one that is not in
// records_. The row at except is left out of the taken codes.
int CDiscountListDlg::RunEditOn(FreeDiscountRec& rec, int isNew, int except) {
    CDiscountEditDlg edit(this);
    edit.m_bNew = isNew;
    edit.m_pRec = &rec;
    edit.taken = TakenCodes(except);
    return edit.DoModal();
}

int CDiscountListDlg::RunEdit(int index, int isNew) {
    // An edited discount leaves out its own code, which would otherwise be refused as taken when
    // unchanged. A new one passes -1, because the code of the row it starts from stays in use.
    return RunEditOn(records_[index], isNew, isNew != 0 ? -1 : index);
}

// Not reached: "Novi" on an empty list opens the edit on an empty record (OnNew).
int CDiscountListDlg::SaveFirstRecord(char*) { return 0; }

void CDiscountListDlg::OnNew() {
    if (RecordCount() == 0) {
        // Lives only as long as the edit; the saved discount enters the list through Reload.
        FreeDiscountRec blank{};
        StrCopyBounded(blank.dozvoljeno, "DA");
        if (RunEditOn(blank, 1, -1) != 0) {
            Reload();
        }
        return;
    }
    const int index = SelectedRecord();
    if (index < 0) {
        return;
    }
    // The new discount starts from the selected row; the list is filled again with the first row.
    if (RunEdit(index, 1) != 0) {
        Reload();
    }
}

int CDiscountListDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDeleteSp(&g_dbConnection, g_registrySettings.Blagajna, records_[index].id, errmsg);
}

void CDiscountListDlg::Choose(int index) { StrCopyBounded(m_szChosen, records_[index].sifra_sl_popusta); }

TakenCode CDiscountListDlg::CodeOf(int index) const {
    return {records_[index].sifra_sl_popusta, records_[index].opis};
}
