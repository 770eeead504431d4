/*
 * Shows the payment methods of one register in a list, edits one of them in a dialog, and moves
 * records between the database and the controls. The list fills in the steps its base class runs:
 * reading, showing, editing, deleting and choosing records, with the register code taken from the
 * registry settings. The edit gets a pointer to a record of the list, loads the controls from it,
 * checks the input on OK and passes a changed copy to the shared save step. The caller sets m_pRec
 * before DoModal, because OnInitDialog dereferences it at once.
 */
#include "masterdata/payment_method_dialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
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

namespace {

// The payment-method codes of the tax administration, first letter stored.
constexpr const char* kFiscalItems[] = {
    "G – gotovina ", "K – kartice ", "C – ček ", "T – transakcijski račun ", "O – ostalo ",
};

}  // namespace

// ---- the edit (518) --------------------------------------------------------------------------

CPayMethodEditDlg::CPayMethodEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("NP");
    RemoveCloseBox();
    const int x = 150;
    AddLabel(this, "Šifra NP:", {10, 10, 130, 22});
    UpperCaseEdit(CreateEdit(kCode, {x, 10, 60, 24}));
    AddLabel(this, "Opis NP:", {10, 40, 130, 22});
    CreateEdit(kOpis, {x, 40, 330, 24});
    AddLabel(this, "Tip kupca:", {10, 70, 130, 22});
    CreateEdit(kBuyerType, {x, 70, 40, 24});
    AddLabel(this, "NP koji imaju isti tip kupca se mogu dijeliti na istom\nračunu kod prodaje na blagajni",
             {x + 50, 66, 330, 34});
    AddLabel(this, "Vrsta poreza:", {10, 104, 130, 22});
    CreateEdit(kTaxKind, {x, 104, 40, 24});
    AddLabel(this, "M = Izlazi račun R1\nK = Za knjigu KEUB, povrat maloprodaje\nk =  Za knjigu KEUB, izdano u "
                   "veleprodaji  ",
             {x + 50, 100, 330, 50});
    AddLabel(this, "Broj kopija:", {10, 156, 130, 22});
    CreateEdit(kCopies, {x, 156, 40, 24});
    AddLabel(this, "Redosljed:", {10, 186, 130, 22});
    CreateEdit(kOrder, {x, 186, 60, 24});
    AddLabel(this, "Oporezivo:", {10, 216, 130, 22});
    CreateEdit(kTaxable, {x, 216, 60, 24});
    AddLabel(this, "Minimalni iznos:", {10, 246, 130, 22});
    CreateEdit(kMinAmount, {x, 246, 120, 24});
    AddLabel(this, "NP por. uprava:", {10, 276, 130, 22});
    CreateComboBox(kFiscalCode, {x, 276, 220, 24});
    // OnOK uses the combo's selection as an index into kFiscalItems, so the entries have to be
    // added in the order of the array.
    for (const char* item : kFiscalItems) {
        AddComboString(kFiscalCode, item);
    }
    CreateCheckBox(kActive, "Aktivano :", {x + 240, 156, 100, 22});
    // These two fields cannot be typed in. What OnOK reads back from them is the text OnInitDialog
    // put there.
    for (int id : {kTaxable, kMinAmount}) {
        SetItemReadOnly(id, true);
    }
    // The limit stops a longer code while it is typed; OnOK still has to refuse a shorter one.
    LimitText(kCode, 3);
    LimitText(kOpis, 40);
    LimitText(kBuyerType, 1);
    LimitText(kTaxKind, 1);
    LimitText(kCopies, 1);
    LimitText(kOrder, 3);
    AddEditButtons(*this, 316);
}

// For a new method the code, description, buyer type, tax kind, copies and order stay blank, even
// though m_pRec points to an existing record as template. An edit loads them from the record.
void CPayMethodEditDlg::OnInitDialog() {
    PaymentMethodRec& rec = *m_pRec;
    if (m_bNew != 0) {
        SetTitle("Novi način plaćanja");
        SetComboSel(kFiscalCode, 0);
        SetItemText(kTaxable, "DA");
        SetItemText(kMinAmount, "         0.00");
        SetCheck(kActive, true);
    } else {
        SetTitle("Izmjena načina plaćanja");
        SetItemText(kCode, rec.sifra_nacina_placanja);
        SetItemText(kOpis, rec.opis);
        SetItemText(kBuyerType, rec.tip_kupca);
        SetItemText(kTaxKind, rec.sifra_vrste_poreza);
        SetItemText(kCopies, std::to_string(rec.broj_kopija));
        char order[64];
        StrPrintfTo(order, sizeof order, "%5.0f", rec.red_listanja);
        SetItemText(kOrder, order);
        SetCheck(kActive, rec.aktivan != 0);
        // The stored code is one letter, matched with the start of an entry: "K" selects the
        // second one, index 1.
        SetComboSel(kFiscalCode, ComboIndexStartingWith(kFiscalItems, rec.sifra_fiskal));
        SetItemText(kTaxable, "DA");
        SetItemText(kMinAmount, "          0.00");
    }
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    gui::Dialog::OnInitDialog();
}

// The checks run before a field of the record is touched. Each refusal shows its message, moves
// the focus and returns, so the dialog stays open with the typed texts.
void CPayMethodEditDlg::OnOK() {
    const std::string code = ItemText(kCode);
    // Utf8Length is used rather than size() because the code may hold letters such as Č: "ČEK" is
    // three characters but four bytes.
    if (Utf8Length(code) != 3) {
        Message("Šifra NP mora imati tri znaka !!");
        FocusItem(kCode);
        return;
    }
    const std::string opis = ItemText(kOpis);
    // Trimming serves the test alone: a description of spaces is refused, but an accepted one is
    // saved as typed.
    if (TrimmedText(opis).empty()) {
        Message("Opis načina plačanja ??");
        FocusItem(kOpis);
        return;
    }
    const int fiscal = ComboSel(kFiscalCode);
    // A negative selection means that nothing is chosen and must not index the array. Otherwise
    // the first byte is the code, so selection 3 gives "T".
    const std::string fiscalCode = fiscal < 0 ? std::string() : std::string(1, kFiscalItems[fiscal][0]);
    if (fiscalCode.empty()) {
        Message("Nedostaje šifra NP za PU (G,K,C,T,O) ??");
        FocusItem(kOpis);
        return;
    }
    // RunEdit leaves the edited method's own code out of taken, so an unchanged code is not
    // refused as a duplicate.
    if (const TakenCode* other = FindTakenCode(taken, code)) {
        Message("Šifra NP " + TrimmedText(code) + " već postoji: " + other->opis + " !!");
        FocusItem(kCode);
        return;
    }

    RefreshServerDateTime();
    // Fields without a control here, such as id, m_pop and promjenjivost, keep the values of the
    // record because the input is laid over a copy of it.
    PaymentMethodRec rec = *m_pRec;
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra_nacina_placanja, code);
    StrCopyBounded(rec.opis, opis);
    StrCopyBounded(rec.tip_kupca, ItemText(kBuyerType));
    StrCopyBounded(rec.sifra_vrste_poreza, ItemText(kTaxKind));
    StrCopyBounded(rec.oporezivo, ItemText(kTaxable));
    StrCopyBounded(rec.sifra_fiskal, fiscalCode);
    rec.broj_kopija = LeadingInt(ItemText(kCopies).c_str());
    rec.red_listanja = TypedNumber(ItemText(kOrder));
    rec.aktivan = IsChecked(kActive) ? 1 : 0;
    rec.m_iznos = TypedNumber(ItemText(kMinAmount));

    // Closing the dialog after a save is left to SaveEdited, as this method has no EndDialog of
    // its own.
    SaveEdited(*this, *m_pRec, rec, QDbSaveNacPla);
}

void CPayMethodEditDlg::OnCancel() { EndDialog(0); }

// ---- the list (517) --------------------------------------------------------------------------

CPayMethodListDlg::CPayMethodListDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Načini plaćanja", true, true, 214, 215}, parent) {}

// The register code is read when the query runs, so a register changed in the settings takes
// effect with the next load.
int CPayMethodListDlg::ReadRecords(char* errmsg) {
    return records_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetNp(&g_dbConnection, list, 1, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

// The order of this table fixes the column numbers 0 to 10 that ShowRecord writes to; a column
// moved here must be moved there too.
void CPayMethodListDlg::InsertColumns() {
    const ListColumn columns[] = {
        {ByLanguage("     Payment mode", "     Način plačila", "     Način plaćanja"), 250},
        {ByLanguage("code", "Šifra", "Šifra"), 50},
        {ByLanguage("Buyer tip", "Tip kupca", "Tip kupca"), 30},
        {ByLanguage("TA", "PU", "PU"), 30},
        {ByLanguage("TT", "VP", "VP"), 35},
        {"No.Copy", 60},
        {ByLanguage("Tax", "Davek", "Porez"), 40},
        {ByLanguage("Amount min", "Iznos min", "Iznos min"), 100},
        {ByLanguage("Percent min", "Posto min", "Posto min"), 60},
        {ByLanguage("Bringer", "Nosilec", "Nositelj"), 60},
        {"Limit", 60},
    };
    InsertIcons(columns);
}

// The row in the control and the index in records_ are passed separately and must not be swapped,
// as they need not be equal.
void CPayMethodListDlg::ShowRecord(int row, int index) {
    const PaymentMethodRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.opis);
    list_->SetItemText(row, 1, rec.sifra_nacina_placanja);
    list_->SetItemText(row, 2, rec.tip_kupca);
    list_->SetItemText(row, 3, rec.sifra_fiskal);
    list_->SetItemText(row, 4, rec.sifra_vrste_poreza);
    list_->SetItemText(row, 5, FormatInt(rec.broj_kopija, 0, 3));
    list_->SetItemText(row, 6, rec.oporezivo);
    list_->SetItemText(row, 7, FormatFixed(rec.m_iznos, 2, 12));
    list_->SetItemText(row, 8, FormatFixed(rec.m_pop, 2, 7));
    list_->SetItemText(row, 9, rec.nosioc_za_his);
    list_->SetItemText(row, 10, rec.promjenjivost != 0 ? "DA" : "NE");
}

// The edit works on the element inside records_, so the records must not be reread while it runs.
// For a new method index names the template, and -1 makes TakenCodes leave no code out.
int CPayMethodListDlg::RunEdit(int index, int isNew) {
    CPayMethodEditDlg edit(this);
    edit.m_bNew = isNew;
    edit.m_pRec = &records_[index];
    edit.taken = TakenCodes(isNew != 0 ? -1 : index);
    return edit.DoModal();
}

// Saves a cash method with code GOT, one copy and the active mark. Fields not set here stay zero
// or empty through the initialisation of rec.
int CPayMethodListDlg::SaveFirstRecord(char* errmsg) {
    PaymentMethodRec rec{};
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra_nacina_placanja, "GOT");
    StrCopyBounded(rec.opis, "Gotovina");
    StrCopyBounded(rec.tip_kupca, "3");
    StrCopyBounded(rec.sifra_vrste_poreza, "M");
    StrCopyBounded(rec.oporezivo, "DA");
    rec.broj_kopija = 1;
    rec.aktivan = 1;
    return QDbSaveNacPla(&g_dbConnection, &rec, errmsg);
}

int CPayMethodListDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDeleteNp(&g_dbConnection, g_registrySettings.Blagajna, records_[index].id, errmsg);
}

// Code and description are copied together, so the pair in the settings belongs to one method and
// outlasts the records of the list.
void CPayMethodListDlg::Choose(int index) {
    StrCopyBounded(g_registrySettings.SelNp, records_[index].sifra_nacina_placanja);
    StrCopyBounded(g_registrySettings.SelNpOpis, records_[index].opis);
}

void CPayMethodListDlg::ClearChoice() {
    g_registrySettings.SelNp[0] = '\0';
    g_registrySettings.SelNpOpis[0] = '\0';
}

// The description travels with the code because the edit names the other method in its duplicate
// message.
TakenCode CPayMethodListDlg::CodeOf(int index) const {
    return {records_[index].sifra_nacina_placanja, records_[index].opis};
}
