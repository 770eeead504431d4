/*
 * Lists the item groups of one division, trade or production, and edits, deletes or picks them.
 * m_bTrade selects the division and is handed on to the edit, where it decides which codes may be
 * typed and whether a consumption tax applies. m_szPreset carries a group's code across reads of
 * the list, so that SelectPreset can find its row again. A choice is left in m_szCode and m_szOpis
 * of the dialog and in the global SelectedGroupCode.
 */
#include "masterdata/group_dialogs.h"

#include <QLineEdit>

#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/language.h"

// Written by CGroupListDlg::Choose and not cleared when the list opens, so after a cancelled pick
// it still holds the earlier code. It has room for 20 bytes and the terminator.
char SelectedGroupCode[21] = "";

namespace {

// The bytes run blue, green, red from the top: 0xFD is 253, 0xE4 is 228 and 0xD7 is 215.
constexpr Colour kTradeBack = 0xFDE4D7;    // RGB(215, 228, 253)
constexpr Colour kProductBack = 0xBDF9D8;  // RGB(216, 249, 189)

// Two decimals with a decimal comma: 25.5 gives "25,50".
std::string WithComma(double value) {
    std::string text = FormatFixed(value, 2, 0);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

// Cuts the spaces at the end and keeps those at the start. For a text of spaces only,
// find_last_not_of returns npos, npos + 1 wraps to 0 and the result is empty.
std::string Trailing(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Whether the division already has a group with this code (codes are case-sensitive).
int DivisionHasCode(int32_t trade, const std::string& code, bool* found, char* errmsg) {
    OwnedList list;
    // Passes 1 where the list passes its m_bAll, so the check does not depend on which groups the
    // list is showing. On a failed read found is left untouched, and the caller must look at the
    // result first.
    if (QDbGetGroup(&g_dbConnection, list.get(), trade, 1, errmsg) == 0) {
        return 0;
    }
    *found = false;
    for (auto* rec = ListFirstAs<GroupingRec>(list.get()); rec != nullptr; rec = ListNextAs(rec)) {
        if (Trailing(rec->sifra_grupiranja) == Trailing(code)) {
            *found = true;
        }
    }
    return 1;
}

}  // namespace

// Returns the part of a typed code that may stay in the field, judging only the first two
// characters. For trade "X" becomes "", "TA1" becomes "T" and "TK1" stays; for production "T1"
// becomes "" and "1_K" stays. A lone "T" has to pass for trade, or the second character could
// never be typed.
std::string FilteredGroupCode(const std::string& typed, bool trade) {
    if (typed.empty()) {
        return typed;
    }
    if (trade) {
        if (typed[0] != 'T') {
            return "";
        }
        if (typed.size() >= 2 && typed[1] != 'B' && typed[1] != 'K' && typed[1] != 'U') {
            return "T";
        }
        return typed;
    }
    return typed[0] == ' ' || typed[0] == 'T' ? "" : typed;
}

// ---- the edit (584) --------------------------------------------------------------------------

CGroupEditDlg::CGroupEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("GRUPE");
    RemoveCloseBox();
    const EditField fields[] = {
        {kCode, "Šifra grupe:", 60, 3},  {kOpis, "Opis grupe:", 400, 120}, {kOrder, "Redosljed:", 80, 6},
        {kDivision, "Podjela:", 60, 0},  {kOrigin, "Uneseno:", 60, 0},
    };
    int y = AddEditFields(*this, fields, 130, 150, 10);
    // Five rows of 30 pixels from 10 leave y at 160, so y - 30 puts this text at 130, beside the
    // origin field it explains.
    AddLabel(this,
             "Ako je prazno -> Osnovna grupa koju ne možemo brisati\n"
             "Ako je 'NEW' -> Naknadno unesena grupa i možemo je brisati",
             {220, y - 30, 380, 40});
    CreateCheckBox(kActive, "Aktivna:", {150, y, 100, 22});
    y += 30;
    AddLabel(this, "Default PDV [%]:", {10, y, 130, 22});
    AttachControl(kVat, new CNumericEdit(-4, 2), {150, y, 100, 24});
    y += 30;
    AddLabel(this, "Default PP [%]:", {10, y, 130, 22});
    AttachControl(kConsumptionTax, new CNumericEdit(-3, 2), {150, y, 100, 24});
    CreateButton(kRules, "?", {220, 10, 30, 24});
    AddEditButtons(*this, y + 40);

    OnCommand(kRules, [this] {
        Message("TRGOVINA: (Obvezna prva dva karaktera: TB, TK, TU)\n   TBx -> Trgovačka roba\n"
                "   TKx -> Roba na komisiji\n   TUx -> Usluga\nPROIZVODNJA (GASTRO): (Obvezan prvi karakter)\n"
                "   Yxx -> Prvi znak (Y) ne može biti (T)");
    });
    if (auto* code = ItemAs<QLineEdit>(kCode)) {
        // textChanged also fires when the program sets the text, not just on typing, which is why
        // filtering_ is needed.
        connect(code, &QLineEdit::textChanged, this, [this] { OnCodeChanged(); });
    }
}

void CGroupEditDlg::OnCodeChanged() {
    // Set while the code field is written by the program, so that such a write is not filtered as
    // if it had been typed.
    if (filtering_) {
        return;
    }
    const std::string typed = ItemText(kCode);
    const std::string kept = FilteredGroupCode(typed, m_bTrade != 0);
    if (kept != typed) {
        filtering_ = true;
        SetItemText(kCode, kept);
        filtering_ = false;
    }
}

void CGroupEditDlg::OnInitDialog() {
    GroupingRec& rec = *m_pRec;
    double vat = 0;
    double consumptionTax = 0;
    if (m_bNew != 0) {
        SetTitle("Unos nove grupe");
        rec.aktivna = 1;
        // For a new group the defaults go into the caller's record, from which the fields are
        // filled further down. Division and origin are read-only, and OnOK reads them back from
        // the fields, so this is how they reach the save.
        StrCopyBounded(rec.text_2, "NEW");
        StrCopyBounded(rec.podjela, m_bTrade != 0 ? "T" : "G");
    } else {
        SetTitle("Izmjena postojeće grupe");
        SetItemReadOnly(kCode, true);
        char errmsg[kErrMsgSize] = "";
        // A failed read is reported, but the edit still opens.
        if (QDbGetGroupTax(&g_dbConnection, rec.sifra_grupiranja, &vat, &consumptionTax, errmsg) == 0) {
            Message(errmsg);
        }
        if (m_bTrade != 0) {
            consumptionTax = 0;
        }
    }
    SetItemText(kVat, WithComma(vat));
    SetItemText(kConsumptionTax, WithComma(consumptionTax));
    // Shows the stored code unfiltered. Otherwise a code that breaks the typing rules would be cut
    // or emptied here, and in an edit the read-only field would give no way to restore it before
    // OnOK saves it.
    filtering_ = true;
    SetItemText(kCode, rec.sifra_grupiranja);
    filtering_ = false;
    SetItemText(kOpis, rec.opis);
    SetItemText(kOrder, rec.red);
    SetItemText(kDivision, rec.podjela);
    SetItemText(kOrigin, rec.text_2);
    SetCheck(kActive, rec.aktivna != 0);
    gui::Dialog::OnInitDialog();
}

void CGroupEditDlg::OnOK() {
    const std::string code = ItemText(kCode);
    const auto refuse = [this](const std::string& text) {
        Message(text);
        FocusItem(kCode);
    };
    // The field takes at most three characters, so a trade code has exactly three, while a
    // production code may have one to three.
    if (m_bTrade != 0 && Utf8Length(code) < 3) {
        refuse("Za trgovinu šifra grupe najmanje tri znaka ?");
        return;
    }
    if (code.empty()) {
        refuse("Za proizvodnju (Gastro) šifra grupe najmanje jedan znak ?");
        return;
    }
    // Only a new group is checked: an existing one keeps its read-only code and would be found as
    // its own duplicate. If the check itself fails, nothing is saved.
    if (m_bNew != 0) {
        char errmsg[kErrMsgSize] = "";
        bool found = false;
        if (DivisionHasCode(m_bTrade, code, &found, errmsg) == 0) {
            refuse(errmsg);
            return;
        }
        if (found) {
            refuse("Postojeća šifra grupe ?");
            return;
        }
    }

    GroupingRec rec = *m_pRec;
    StrCopyBounded(rec.sifra_grupiranja, code);
    StrCopyBounded(rec.opis, ItemText(kOpis));
    StrCopyBounded(rec.red, ItemText(kOrder));
    StrCopyBounded(rec.podjela, ItemText(kDivision));
    StrCopyBounded(rec.text_2, ItemText(kOrigin));
    rec.aktivna = IsChecked(kActive) ? 1 : 0;
    // Has to come before the time and date are copied from g_serverDateTime, or the record would
    // carry an older stamp.
    RefreshServerDateTime();
    StrCopyBounded(rec.vrijeme, g_serverDateTime.timeText);
    StrCopyBounded(rec.datum_promjene, g_serverDateTime.dateText);
    StrCopyBounded(rec.id_operatera, g_currentOperator.id_radnika);
    const double vat = TypedNumber(ItemText(kVat));
    const double consumptionTax = m_bTrade != 0 ? 0.0 : TypedNumber(ItemText(kConsumptionTax));
    // Both rates share text_1, each formatted to kGroupTaxWidth with the VAT first, so the second
    // starts at a fixed position. Unlike in the fields, the decimal sign is not turned into a
    // comma.
    const std::string first = FormatFixed(vat, 2, kGroupTaxWidth);
    const std::string second = FormatFixed(consumptionTax, 2, kGroupTaxWidth);
    StrCopyBounded(rec.text_1, first + second);

    SaveEdited(*this, *m_pRec, rec, QDbSaveZukGroup);
}

void CGroupEditDlg::OnCancel() { EndDialog(0); }

// ---- the list (583) --------------------------------------------------------------------------

CGroupListDlg::CGroupListDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Grupiranje (osnovne grupe)", true, true, 582, 588}, parent) {}

void CGroupListDlg::OnInitDialog() {
    ApplyDialogColours(*this, m_bTrade != 0 ? kTradeBack : kProductBack, 0x000000);
    // Emptied at the start, so after a cancel the caller finds no code here rather than that of an
    // earlier run.
    m_szCode[0] = '\0';
    m_szOpis[0] = '\0';
    CMasterDataListDlg::OnInitDialog();
    // The register stays hidden: groups are the same for every register.
    ShowItem(kRegister, false);
    ShowItem(kRegisterButton, false);
    ShowItem(kInfoLine, false);
    // Comes last because it searches the rows, which must have been read by then.
    SelectPreset();
}

// Takes the first row whose code equals the preset, spaces at the end ignored. Without a match the
// selection stays as it was.
void CGroupListDlg::SelectPreset() {
    for (int index = 0; index < RecordCount(); ++index) {
        if (Trailing(records_[index].sifra_grupiranja) == Trailing(m_szPreset)) {
            SelectRowAt(index);
            return;
        }
    }
}

int CGroupListDlg::ReadRecords(char* errmsg) {
    return records_.Read(
        [this](ListAnchor* list, char* error) { return QDbGetGroup(&g_dbConnection, list, m_bTrade, m_bAll, error); },
        errmsg);
}

void CGroupListDlg::InsertColumns() {
    // Five columns, filled by position in ShowRecord; the last shows text_1 with both tax rates as
    // stored.
    const ListColumn columns[] = {
        {ByLanguage("Group code", "Skupina kodo", "Šifra grupe"), 80},
        {ByLanguage("Description", "Opis", "Opis"), 377},
        {ByLanguage("Division", "Oddelek", "Podjela"), 60},
        {ByLanguage("Order", "Zaporedje", "Redosljed"), 70},
        {ByLanguage("Default tax ", "Default davek DDV", "Default porezi PDV i PP"), 280},
    };
    InsertIcons(columns);
}

void CGroupListDlg::ShowRecord(int row, int index) {
    const GroupingRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.sifra_grupiranja);
    list_->SetItemText(row, 1, rec.opis);
    list_->SetItemText(row, 2, rec.podjela);
    list_->SetItemText(row, 3, rec.red);
    list_->SetItemText(row, 4, rec.text_1);
}

int CGroupListDlg::RunEdit(int index, int isNew) {
    // Noted before the edit runs: a new group, once saved, takes over records_[index], and the
    // code of the row it started from would be gone. No taken codes are passed, since the edit
    // asks the database itself.
    StrCopyBounded(m_szPreset, records_[index].sifra_grupiranja);
    CGroupEditDlg edit(this);
    edit.m_bNew = isNew;
    edit.m_bTrade = m_bTrade;
    edit.m_pRec = &records_[index];
    return edit.DoModal();
}

int CGroupListDlg::SaveFirstRecord(char* errmsg) {
    GroupingRec rec{};
    const bool trade = m_bTrade != 0;
    StrCopyBounded(rec.red, trade ? "2000" : "1000");
    StrCopyBounded(rec.podjela, trade ? "T" : "G");
    // Both starter codes keep to the rules of FilteredGroupCode: "TB0" begins with T and B, "1_K"
    // does not begin with T. text_1 stays empty, so the row shows no rates until an edit saves
    // them.
    StrCopyBounded(rec.sifra_grupiranja, trade ? "TB0" : "1_K");
    StrCopyBounded(rec.opis, trade ? "Trgovačka roba" : "Kava");
    StrCopyBounded(rec.text_2, "NEW");
    rec.aktivna = 1;
    return QDbSaveZukGroup(&g_dbConnection, &rec, errmsg);
}

int CGroupListDlg::DeleteRecord(int index, char* errmsg) {
    StrCopyBounded(m_szPreset, records_[index].sifra_grupiranja);
    // Every inactive later-added group of both divisions goes; a failure is not reported.
    QDbDeleteGroup(&g_dbConnection, records_[index].id, errmsg);
    return 1;
}

void CGroupListDlg::OnDeleteInactive() {
    CMasterDataListDlg::OnDeleteInactive();
    // The base has finished with the list by now. If the noted group was itself deleted, no row
    // matches and the selection is left alone.
    SelectPreset();
}

void CGroupListDlg::OnOK() {
    const int index = SelectedIndexQuiet();
    if (index < 0) {
        // With nothing selected the dialog is closed with 0, as after a cancel, instead of staying
        // open for another try.
        Message("Nije selektirana stavka ??");
        EndDialog(0);
        return;
    }
    Choose(index);
    EndDialog(1);
}

void CGroupListDlg::Choose(int index) {
    const GroupingRec& rec = records_[index];
    // Kept as the preset too, so the same dialog object opens on this group the next time.
    StrCopyBounded(m_szPreset, rec.sifra_grupiranja);
    StrCopyBounded(SelectedGroupCode, rec.sifra_grupiranja);
    StrCopyBounded(m_szCode, rec.sifra_grupiranja);
    StrCopyBounded(m_szOpis, rec.opis);
}
