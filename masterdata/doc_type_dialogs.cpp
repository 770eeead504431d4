/*
 * Lists the document types of the working register, edits one of them and passes a chosen one on
 * through the registry settings. AddDocTypeFields creates the form's controls and
 * ShowDocTypeFields fills them; both take a plain gui::Dialog, so another dialog can show the same
 * fields. The edit creates the controls in its constructor, fills them in OnInitDialog and, in
 * OnOK, checks them and saves a copy of the record. The list owns the rows and must set m_bNew,
 * m_pRec and taken before it runs the edit.
 */
#include "masterdata/doc_type_dialogs.h"

#include <QLineEdit>

#include <cstdlib>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/language.h"

using Ids = CDocTypeEditDlg::ControlId;

// Has to run before ShowDocTypeFields, which fills the controls created here under the ids of
// CDocTypeEditDlg. Upper-casing the code is left to the edit dialog.
void AddDocTypeFields(gui::Dialog& dialog) {
    const int x = 150;
    const struct {
        int id;
        const char* label;
        int width;
        int limit;
    } fields[] = {
        {Ids::kCode, "Šifra VD:", 60, 3},         {Ids::kOpis, "Opis VD:", 330, 40},
        {Ids::kPrintText, "POS opis:", 330, 80},   {Ids::kCopies, "Broj kopija:", 40, 1},
        {Ids::kHotMeal, "Topli obrok:", 40, 2},    {Ids::kPartnerRequired, "Obvezan partner:", 40, 2},
        {Ids::kClientRequired, "Obvezan klijent:", 40, 2},
    };
    // Seven rows of 30 pixels from 10: the last field starts at 190 and ends at 214, just above
    // the edit's buttons at 226. Another row would run into them.
    int y = 10;
    for (const auto& f : fields) {
        AddLabel(&dialog, f.label, {10, y, 130, 22});
        dialog.CreateEdit(f.id, {x, y, f.width, 24});
        dialog.LimitText(f.id, f.limit);
        y += 30;
    }
    // Shares the row of the copies field, the fourth, at 10 + 3 * 30 = 100. That field ends at 150
    // + 40 = 190, so the box at 210 stays clear of it.
    dialog.CreateCheckBox(Ids::kActive, "Aktivan", {x + 60, 100, 100, 22});
}

void ShowDocTypeFields(gui::Dialog& dialog, const DocTypeRec& rec) {
    dialog.SetItemText(Ids::kCode, rec.sifra);
    dialog.SetItemText(Ids::kOpis, rec.opis);
    dialog.SetItemText(Ids::kPrintText, rec.text_za_ispis);
    dialog.SetItemText(Ids::kCopies, std::to_string(rec.broj_kopija));
    dialog.SetItemText(Ids::kHotMeal, rec.dozvoljen_tob);
    dialog.SetItemText(Ids::kPartnerRequired, rec.obvezan_partner);
    dialog.SetItemText(Ids::kClientRequired, rec.obvezan_klient);
    // Any value other than 0 counts as active; OnOK writes back 1 or 0.
    dialog.SetCheck(Ids::kActive, rec.aktivan != 0);
}

// ---- the edit (520) --------------------------------------------------------------------------

CDocTypeEditDlg::CDocTypeEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("VD_EDIT");
    RemoveCloseBox();
    AddDocTypeFields(*this);
    if (auto* code = ItemAs<QLineEdit>(kCode)) {
        UpperCaseEdit(code);
    }
    AddEditButtons(*this, 226);
}

void CDocTypeEditDlg::OnInitDialog() {
    DocTypeRec& rec = *m_pRec;
    if (m_bNew != 0) {
        SetTitle("Novi vrsta dokumenta");
        // A new type starts active, with one copy and the three flags at "NE". The code,
        // description and print text stay empty, although m_pRec points to an existing row.
        SetCheck(kActive, true);
        SetItemText(kCopies, "1");
        for (int id : {kHotMeal, kPartnerRequired, kClientRequired}) {
            SetItemText(id, "NE");
        }
    } else {
        SetTitle("Izmjena vrste dokumenta");
        ShowDocTypeFields(*this, rec);
    }
    // Goes straight into the caller's record, before OK and also when the edit is then cancelled.
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    gui::Dialog::OnInitDialog();
}

void CDocTypeEditDlg::OnOK() {
    const std::string code = ItemText(kCode);
    // The field takes at most three characters, so this refuses shorter codes and an empty one.
    if (Utf8Length(code) != 3) {
        Message("Šifra VD-a mora imati tri znaka !!");
        FocusItem(kCode);
        return;
    }
    const std::string opis = ItemText(kOpis);
    if (TrimmedText(opis).empty()) {
        Message("Opis vrste dokumenta ??");
        FocusItem(kOpis);
        return;
    }
    // For an edit the list has left out the type's own code, so saving it unchanged passes; a new
    // type is compared with the codes of all rows.
    if (const TakenCode* other = FindTakenCode(taken, code)) {
        Message("Šifra VD-a " + TrimmedText(code) + " već postoji: " + other->opis + " !!");
        FocusItem(kCode);
        return;
    }

    RefreshServerDateTime();
    DocTypeRec rec = *m_pRec;
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra, code);
    StrCopyBounded(rec.opis, opis);
    StrCopyBounded(rec.text_za_ispis, ItemText(kPrintText));
    StrCopyBounded(rec.dozvoljen_tob, ItemText(kHotMeal));
    StrCopyBounded(rec.obvezan_partner, ItemText(kPartnerRequired));
    StrCopyBounded(rec.obvezan_klient, ItemText(kClientRequired));
    // The field is limited to one character, so the count has a single digit, 9 at most.
    rec.broj_kopija = LeadingInt(ItemText(kCopies).c_str());
    rec.aktivan = IsChecked(kActive) ? 1 : 0;

    SaveEdited(*this, *m_pRec, rec, QDbSaveVrsteDok);
}

void CDocTypeEditDlg::OnCancel() { EndDialog(0); }

// ---- the list (519) --------------------------------------------------------------------------

CDocTypeListDlg::CDocTypeListDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Vrste dokumenta", false, true, 149, 165}, parent) {}

int CDocTypeListDlg::ReadRecords(char* errmsg) {
    return records_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetVd(&g_dbConnection, list, 1, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

void CDocTypeListDlg::InsertColumns() {
    // ShowRecord addresses these columns by position, 0 to 6, so a column added or moved here
    // needs the same change there. The active flag has no column; RecordActive reports it instead.
    const ListColumn columns[] = {
        {ByLanguage("     Document type", "     Vrsta dokumenta", "     Vrsta dokumenta"), 250},
        {ByLanguage("Code", "Šifra", "Šifra"), 50},
        {"Partner", 60},
        {"Klient", 60},
        {ByLanguage("Hoat Meal", "Topli ob.", "Topli ob."), 60},
        {ByLanguage("No.of copy.", "Št.kop.", "Br.kop."), 60},
        {"Text", 500},
    };
    InsertIcons(columns);
}

void CDocTypeListDlg::ShowRecord(int row, int index) {
    const DocTypeRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.opis);
    list_->SetItemText(row, 1, rec.sifra);
    list_->SetItemText(row, 2, rec.obvezan_partner);
    list_->SetItemText(row, 3, rec.obvezan_klient);
    list_->SetItemText(row, 4, rec.dozvoljen_tob);
    list_->SetItemText(row, 5, FormatInt(rec.broj_kopija, 0, 3));
    list_->SetItemText(row, 6, rec.text_za_ispis);
}

int CDocTypeListDlg::RunEdit(int index, int isNew) {
    CDocTypeEditDlg edit(this);
    edit.m_bNew = isNew;
    // The edit works on the row in place: after a successful save the row holds the saved values.
    // For a new type that is the row it was started from, so the rows have to be read again to
    // show both.
    edit.m_pRec = &records_[index];
    edit.taken = TakenCodes(isNew != 0 ? -1 : index);
    return edit.DoModal();
}

int CDocTypeListDlg::SaveFirstRecord(char* errmsg) {
    // Zeroed first, so what is not set below, such as the print text, is saved empty. The code has
    // the three characters the edit also demands.
    DocTypeRec rec{};
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra, "512");
    StrCopyBounded(rec.opis, "Prodaja na dan");
    StrCopyBounded(rec.dozvoljen_tob, "NE");
    StrCopyBounded(rec.obvezan_partner, "NE");
    StrCopyBounded(rec.obvezan_klient, "NE");
    rec.broj_kopija = 1;
    rec.aktivan = 1;
    return QDbSaveVrsteDok(&g_dbConnection, &rec, errmsg);
}

int CDocTypeListDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDeleteVd(&g_dbConnection, g_registrySettings.Blagajna, records_[index].id, errmsg);
}

void CDocTypeListDlg::Choose(int index) {
    // The settings keep only the last choice, so a caller that picks twice has to copy the first
    // one in between.
    StrCopyBounded(g_registrySettings.SelVd, records_[index].sifra);
    StrCopyBounded(g_registrySettings.SelVdOpis, records_[index].opis);
}
