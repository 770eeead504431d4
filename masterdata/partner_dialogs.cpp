/*
 * Lists the working register's partners, lets one be picked or deleted, and edits one at a time.
 * The rows are filled from records_, which a load, a name search or a tax number lookup replaces.
 * RunEdit hands the edit a pointer to one of these records; the edit's OK checks the fields, fills
 * a copy and gives both to SaveEdited. Picking goes through Accept, which asks PartnerRefusal
 * before Choose copies the partner into the global SelectedPartner. The year rules read
 * g_serverDateTime, refreshed when either dialog opens and again before a partner is accepted or
 * saved.
 */
#include "masterdata/partner_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <string>

#include "common/dates.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/register_delete.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/translations.h"
#include "masterdata/edit_look.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/language.h"

// Filled by CPartnerListDlg::Choose just before the picker ends with 1. A cancelled or refused
// pick leaves the previous partner in it, so the dialog's result has to be checked before it is
// read.
SelectedPartnerRec SelectedPartner{};

namespace {

constexpr const char* kNoRow = "Nije odabrana ni jedna stavka ??";
// From this server year the OIB replaces the registration number.
constexpr int32_t kOibYear = 2010;
// Deactivation dates before this year stand for none.
constexpr int32_t kFirstDateYear = 1971;

// The message with the texts put in for its "%s" in order; a "%s" within a text stays as it is.
std::string RefusalText(const char* format, const std::string& a, const std::string& b = {},
                        const std::string& c = {}) {
    std::string text = format;
    // Start of the part not yet searched. It moves past each text put in: with "Partner(%s)" and
    // the text "A%sB" the match is at 8 and the search goes on from 12, so the "%s" of the text is
    // not taken for a placeholder.
    std::size_t from = 0;
    for (const std::string* value : {&a, &b, &c}) {
        const auto at = text.find("%s", from);
        // A format with fewer placeholders than texts ends here; the texts left over are dropped.
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, *value);
        from = at + value->size();
    }
    return text;
}

// Why the picker refuses the partner, or an empty text when it may be chosen. serverDate is
// "dd.mm.yyyy"; the OIB rule holds for the language "CRO" from the server year 2010.
std::string PartnerRefusal(const PartnerRec& rec, const char* serverDate, int32_t serverYear, const char* language,
                           const char* expiredText) {
    std::string refusal;
    // The inactive flag goes before the date, so the two give one message. The date refuses from
    // the day after it: with "31.12.2020" a partner passes on that day and is refused on
    // "01.01.2021".
    if (rec.aktivan == 0) {
        refusal = RefusalText("Partner(%s) - Nije aktivan !!", rec.naziv_partnera);
    } else if (!IsBlankText(DateIfYearFrom(rec.datum_deaktiviranja, kFirstDateYear).c_str()) &&
               DateCompare(rec.datum_deaktiviranja, serverDate) < 0) {
        refusal = RefusalText("Partner(%s [%s]) - %s !!", rec.naziv_partnera, rec.datum_deaktiviranja, expiredText);
    }
    // Tested apart from the checks above and able to replace their text: an inactive partner
    // without OIB is refused with the OIB message.
    if (std::string(language) == "CRO" && serverYear >= kOibYear && IsBlankText(rec.text_cetiri)) {
        refusal = RefusalText("Partner(%s) - Nije unesen OIB !!", rec.naziv_partnera);
    }
    return refusal;
}

}  // namespace

// ---- the edit (515) --------------------------------------------------------------------------

CPartnerEditDlg::CPartnerEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("New");
    RemoveCloseBox();
    constexpr int kLabelX = 10;
    constexpr int kX = 190;
    // One row of the form per entry. A labelId of 0 makes a plain label that can't be addressed
    // later; captions that change with the language or the foreigner box need an id. A limit of 0
    // leaves the field's length unset.
    const struct {
        int labelId;
        const char* label;
        int id;
        int width;
        int limit;
    } fields[] = {
        {0, "Šifra partnera:", kCode, 100, 0},
        {kNameLabel, "Naziv partnera: ", kName, 330, 40},
        {0, "Duži naziv partnera: ", kLongName, 500, 80},
        {0, "Vlasnik (za obrt): ", kOwner, 330, 40},
        {kAddressLabel, "Adresa:", kAddress, 330, 35},
        {0, "Broj pošte:", kPostCode, 100, 7},
        {kPostPlaceLabel, "Mjesto pošte:", kPostPlace, 330, 35},
        {kOibLabel, "OIB :", kOib, 200, 11},
        {kTaxNumberLabel, "Matični broj:", kTaxNumber, 200, 20},
        {0, "Tip računa:", kBillType, 60, 3},
    };
    int y = 10;
    for (const auto& f : fields) {
        if (f.labelId != 0) {
            CreateStatic(f.labelId, f.label, {kLabelX, y + 2, 170, 22});
        } else {
            AddLabel(this, f.label, {kLabelX, y + 2, 170, 22});
        }
        CreateEdit(f.id, {kX, y, f.width, 24});
        if (f.limit > 0) {
            LimitText(f.id, f.limit);
        }
        y += 30;
    }
    SetItemReadOnly(kCode, true);
    // The 7 is the index of the OIB entry in the table above, so label and box stand on that row,
    // at y = 10 + 7 * 30 = 220. A row added or removed before the OIB must change it here and in
    // the next line.
    CreateStatic(kVerifyLabel, "Verifikacija", {kX + 210, 10 + 7 * 30 + 2, 110, 22});
    CreateCheckBox(kForeigner, "Stranac", {kX + 330, 10 + 7 * 30, 100, 22});
    // After ten rows y is 310, so y - 30 = 280 puts the note beside the last row, the bill type.
    // The four types it names are the ones OnOK accepts.
    AddLabel(this, " R1, R2  --> poduzeće, obrt  \n INT       --> interno\n 0R        --> ostalo",
             {kX + 70, y - 30, 260, 60});
    y += 40;
    CreateCheckBox(kActive, "Aktivan", {kX, y, 120, 22});
    AddEditButtons(*this, y + 40);
    if (auto* box = ItemAs<QAbstractButton>(kForeigner)) {
        connect(box, &QAbstractButton::clicked, this, [this] { OnForeigner(); });
    }
}

// Tells which language gets the OIB captions and the foreigner box. It is the fallback: a code
// other than "EN" and "SLO" counts as Croatian here, while the OIB check of OnOK asks for "CRO"
// itself.
bool CPartnerEditDlg::Croatian() const {
    const std::string language = qparams.LangDefault;
    return language != "EN" && language != "SLO";
}

// Switches caption, verification label and length together. A foreign number may have 20
// characters, an OIB 11.
void CPartnerEditDlg::OnForeigner() {
    const bool foreigner = IsChecked(kForeigner);
    SetItemText(kOibLabel, foreigner ? "Porezni broj:" : "OIB :");
    SetItemText(kVerifyLabel, foreigner ? "" : "(Verifikacija)");
    LimitText(kOib, foreigner ? 20 : 11);
}

void CPartnerEditDlg::OnInitDialog() {
    const std::string language = qparams.LangDefault;
    RefreshServerDateTime();
    if (language == "EN") {
        SetItemText(gui::IDCANCEL, "Cancel");
        SetItemText(kPostPlaceLabel, "Post place:");
        SetItemText(kTaxNumberLabel, "Mat. code.:");
        // The English "Name:" belongs to the name's label, not the address's.
        SetItemText(kNameLabel, "Name:");
    } else if (language == "SLO") {
        SetItemText(gui::IDCANCEL, "Izhod");
        SetItemText(kAddressLabel, "Naslov:");
        SetItemText(kPostPlaceLabel, "Mesto pošte:");
        SetItemText(kTaxNumberLabel, "M.Š. :");
        SetItemText(kOibLabel, "IDŠT :");
        // In the Slovenian form the old number can be typed up to the server year 2009; from 2010
        // the field is disabled and OnOK still stores what it shows.
        EnableItem(kTaxNumber, g_serverDateTime.year <= 2009);
    } else {
        SetItemText(gui::IDCANCEL, "Izlaz");
        SetItemText(kVerifyLabel, "(Verifikacija)");
        SetItemText(kTaxNumberLabel, "M.B. :");
        SetItemText(kOibLabel, "OIB :");
    }
    // With the box hidden it also stays unchecked, since the code below checks it under the same
    // condition. OnOK can therefore ask IsChecked in every language.
    ShowItem(kForeigner, Croatian());
    LimitText(kOib, Croatian() ? 11 : 20);
    SetTitle(m_bNew != 0 ? "Novi partner" : "Izmjena partnera");

    // The caller must have set m_pRec before DoModal, for a new partner too: its active flag is
    // the starting value of the check box.
    const PartnerRec& rec = *m_pRec;
    if (m_bNew != 0) {
        char code[11] = "";
        char errmsg[kErrMsgSize] = "";
        // Drawn now; a cancelled edit leaves the code unused, it is never handed out twice.
        if (QDbGetTemPartner(&g_dbConnection, code, errmsg) == 0) {
            Message(errmsg);
            EndDialog(0);
            return;
        }
        SetItemText(kCode, code);
        SetItemText(kBillType, "");
        SetCheck(kActive, rec.aktivan != 0);
    } else {
        // A foreign tax number longer than an OIB would be cut by the OIB's limit.
        if (Croatian() && Utf8Length(TrimmedText(rec.text_cetiri)) > 11) {
            SetCheck(kForeigner, true);
            // Called directly because a Qt button sends clicked for a user's click and not for a
            // check set by code. It has to come before the number is put in the field, so that the
            // limit is already 20.
            OnForeigner();
        }
        SetItemText(kCode, rec.sifra_partnera);
        SetItemText(kName, rec.naziv_partnera);
        SetItemText(kLongName, rec.kontak_osoba);
        SetItemText(kOwner, rec.naziv_drugi);
        SetItemText(kAddress, rec.adresa);
        SetItemText(kPostCode, rec.postanski_broj);
        SetItemText(kPostPlace, rec.opis_poste);
        SetItemText(kOib, rec.text_cetiri);
        SetItemText(kTaxNumber, rec.porezni_broj);
        // Trimmed in a local buffer, so the caller's record stays as read: a padded "R1 " is shown
        // as "R1".
        char billType[sizeof rec.tip_partnera];
        StrCopyRTrim(billType, rec.tip_partnera);
        SetItemText(kBillType, billType);
        SetCheck(kActive, rec.aktivan != 0);
    }
    gui::Dialog::OnInitDialog();
    // The code is shown, never typed: the name comes first.
    FocusItem(kName);
}

void CPartnerEditDlg::Refuse(const std::string& text, int id) {
    Message(text);
    FocusItem(id);
}

void CPartnerEditDlg::OnOK() {
    // The checks run one after another and the first that fails ends OK with the dialog still open
    // and the focus on its field. Nothing has been written to the record by then.
    if (TrimmedText(ItemText(kName)).empty()) {
        Refuse("Naziv ??", kName);
        return;
    }
    RefreshServerDateTime();
    const std::string oib = TrimmedText(ItemText(kOib));
    // The OIB check is for "CRO" and partners not marked foreign: a number that is given must pass
    // it, and an empty one is let through before 2010. In the other cases the number must be
    // there, but its form is not tested.
    if (std::string(qparams.LangDefault) == "CRO" && !IsChecked(kForeigner)) {
        if (!oib.empty() && OibCheck(oib.c_str()) == 0) {
            Refuse("Error ovjera OIB-a ??", kOib);
            return;
        }
        if (oib.empty() && g_serverDateTime.year >= kOibYear) {
            Refuse("OIB ??", kOib);
            return;
        }
    } else if (oib.empty()) {
        Refuse("IDŠT ??", kOib);
        return;
    }
    const struct {
        int id;
        const char* message;
    } required[] = {
        {kPostPlace, "Mesto ??"},
        {kAddress, "Adresa ??"},
        {kPostCode, "Broj pošte ??"},
        {kBillType, "Tip računa ??"},
    };
    // Walked in the order of the table, so with several fields empty the first entry's message is
    // the one shown.
    for (const auto& r : required) {
        if (TrimmedText(ItemText(r.id)).empty()) {
            Refuse(r.message, r.id);
            return;
        }
    }
    const std::string billType = TrimmedText(ItemText(kBillType));
    // Compared exactly after trimming: "r1" is refused, and "0R" starts with a zero, not the
    // letter O.
    if (billType != "R1" && billType != "R2" && billType != "INT" && billType != "0R") {
        Refuse("Error tip računa <R1,R2,INT,0R> ??", kBillType);
        return;
    }

    RefreshServerDateTime();
    // Starts from the caller's record so that fields the form doesn't show, such as the phone and
    // the deactivation date, keep their values. Being a copy, it can be dropped by the returns
    // below without touching the list's record.
    PartnerRec rec = *m_pRec;
    StrCopyBounded(rec.sifra_partnera, ItemText(kCode));
    StrCopyBounded(rec.naziv_partnera, ItemText(kName));
    StrCopyBounded(rec.porezni_broj, ItemText(kTaxNumber));
    StrCopyBounded(rec.opis_poste, ItemText(kPostPlace));
    StrCopyBounded(rec.adresa, ItemText(kAddress));
    StrCopyBounded(rec.postanski_broj, ItemText(kPostCode));
    StrCopyBounded(rec.kontak_osoba, ItemText(kLongName));
    StrCopyBounded(rec.naziv_drugi, ItemText(kOwner));
    StrCopyBounded(rec.text_cetiri, oib);
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.tip_partnera, billType);
    // The condition covers both sides of the "||": the partner "SVI" stays active even with the
    // box unchecked. OnDeleteInactive refuses to delete it as well.
    rec.aktivan = IsChecked(kActive) || TrimmedText(rec.sifra_partnera) == "SVI" ? 1 : 0;

    // A partner without OIB (allowed before 2010) has nothing to be matched by.
    if (!oib.empty()) {
        char otherRegister[11] = "";
        char otherName[81] = "";
        char errmsg[kErrMsgSize] = "";
        // A database error here does not stop the save; only a partner found does.
        if (QDbDblOibPartner(&g_dbConnection, rec.text_cetiri, rec.sifra_partnera, rec.sifra_blagajne, otherRegister,
                             otherName, errmsg) == kOibTaken) {
            Refuse(RefusalText("Error greška na istoj blagajni OIB(%s), blagajna(%s), operater(%s)", oib,
                               otherRegister, otherName),
                   kOib);
            return;
        }
        // The lookup gets a copy of the typed record to work on, so rec still holds the user's
        // input when nothing is found. Results other than 1 go on to the save as if there were no
        // such partner.
        PartnerRec found = rec;
        if (m_bNew != 0 && QDbGetOibPartner(&g_dbConnection, &found, errmsg) == 1) {
            const std::string question =
                RefusalText("Partner postoji OIB(%s), blagajna(%s), partner(%s)\n    -- PRIHVATI NAĐENO ?? --", oib,
                            found.sifra_blagajne, found.naziv_partnera);
            // A no returns to the open form, so an existing OIB is either taken over or changed;
            // the new partner is not saved beside the found one.
            if (!AskYesNo(question, gui::Icon::Question, false)) {
                return;
            }
            // Taken over with its own code and fields into the working register.
            StrCopyBounded(found.sifra_blagajne, g_registrySettings.Blagajna);
            // Replaces the whole record: name, address and the code drawn in OnInitDialog give way
            // to those of the partner found.
            rec = found;
        }
    }
    // A new partner is saved and an edited one updated. The "+" turns the lambda into a plain
    // function pointer, which works only while it captures nothing.
    if (m_bNew != 0) {
        SaveEdited(*this, *m_pRec, rec, +[](DbConnection* conn, PartnerRec* r, char* errmsg) {
            return QDbSavePartneri(conn, r, errmsg);
        });
    } else {
        SaveEdited(*this, *m_pRec, rec, +[](DbConnection* conn, PartnerRec* r, char* errmsg) {
            return QDbUpdatePartneri(conn, r, errmsg);
        });
    }
}

void CPartnerEditDlg::OnCancel() { EndDialog(0); }

// ---- the list (513) --------------------------------------------------------------------------

CPartnerListDlg::CPartnerListDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Partneri", false, true, 373, 375}, parent) {
    AddLabel(this, "Naziv", {155, 12, 45, 22});
    CreateEdit(kNameSearch, {200, 10, 200, 24});
    LimitText(kNameSearch, 25);
    CreateCheckBox(kAll, "Svi", {410, 10, 60, 24});
    CreateEdit(kTaxSearch, {475, 10, 165, 24});
    LimitText(kTaxSearch, 20);
    CreateButton(kTaxSearchButton, "OIB", {645, 10, 125, 24});
    if (auto* edit = ItemAs<QLineEdit>(kNameSearch)) {
        // Qt sends textChanged for each change, also one made by code, so the search runs again
        // with every typed character.
        connect(edit, &QLineEdit::textChanged, this, [this] { OnNameSearch(); });
    }
    if (auto* box = ItemAs<QAbstractButton>(kAll)) {
        connect(box, &QAbstractButton::clicked, this, [this] { OnNameSearch(); });
    }
    OnCommand(kTaxSearchButton, [this] { OnTaxSearch(); });
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
}

void CPartnerListDlg::OnInitDialog() {
    RefreshServerDateTime();
    // Reset before the base's OnInitDialog, so that a read started from there has the flag at 0,
    // as the "Svi" box is unchecked at that point.
    allLoaded_ = 0;
    CMasterDataListDlg::OnInitDialog();
    const bool oibYears = g_serverDateTime.year > 2009;
    SetItemText(kAll, ByLanguage("All", "Vsi", "Svi"));
    const std::string language = qparams.LangDefault;
    if (language == "EN") {
        SetItemText(kTaxSearchButton, g_settingsFlags.bPartMatic != 0 ? "Tax number" : "Code number");
    } else if (language == "SLO") {
        SetItemText(kTaxSearchButton, oibYears ? "IDŠT" : "M.Š.");
    } else {
        SetItemText(kTaxSearchButton, oibYears ? "OIB" : "M.B.");
    }
    FocusItem(kNameSearch);
}

// The type filter is applied to the records in memory after the read, and the read's own result is
// returned, so filtering everything away doesn't look like an error.
int CPartnerListDlg::ReadRecords(char* errmsg) {
    const int result = records_.Read(
        [this](ListAnchor* list, char* error) {
            return QDbGetPar(&g_dbConnection, list, 1, g_registrySettings.Blagajna, allLoaded_, error);
        },
        errmsg);
    KeepFilteredType();
    return result;
}

void CPartnerListDlg::KeepFilteredType() {
    if (m_cTypeFilter != '\0') {
        // Compares the first character alone: 'R' keeps both R1 and R2 and drops INT and 0R. A
        // filter of '\0' keeps the records as read.
        records_.KeepIf([this](const PartnerRec& rec) { return rec.tip_partnera[0] == m_cTypeFilter; });
    }
}

void CPartnerListDlg::InsertColumns() {
    // ShowRecord fills the columns by number, so the order here must match it: index 2 is
    // text_cetiri, 3 is porezni_broj and 7 is the deactivation date. An entry put in between
    // shifts the numbers after it.
    const ListColumn columns[] = {
        {ByLanguage("     Description", "     Opis", "     Opis"), 200},
        {ByLanguage("Partner's code", "Šif.Part", "Šif.Part"), 60},
        {ByLanguage("Task No.", "IDŠT", "OIB"), 80},
        {ByLanguage("Mat. No.", "M.Š.", "M.B."), 80},
        {ByLanguage("Phone", "Telefon", "Telefon"), 80},
        {"Tip", 40},
        {"Telefax", 80},
        {ByLanguage("Inactive", "Neaktiven", "Neaktivan"), 80},
        {ByLanguage("Address", "Naslov", "Adresa"), 150},
        {ByLanguage("Post", "Pošta", "Pošta"), 80},
        {ByLanguage("post description", "Opis pošte", "Opis pošte"), 120},
    };
    InsertIcons(columns);
}

void CPartnerListDlg::ShowRecord(int row, int index) {
    const PartnerRec& rec = records_[index];
    // A blank name gets a visible text; this is also how the empty record of a tax number lookup
    // without result appears.
    list_->SetItemText(row, 0, IsBlankText(rec.naziv_partnera) ? "NEPOZNAT !!" : rec.naziv_partnera);
    list_->SetItemText(row, 1, rec.sifra_partnera);
    list_->SetItemText(row, 2, rec.text_cetiri);
    list_->SetItemText(row, 3, rec.porezni_broj);
    list_->SetItemText(row, 4, rec.telefon);
    list_->SetItemText(row, 5, rec.tip_partnera);
    list_->SetItemText(row, 6, rec.telefax);
    list_->SetItemText(row, 7, DateIfYearFrom(rec.datum_deaktiviranja, kFirstDateYear));
    list_->SetItemText(row, 8, rec.adresa);
    list_->SetItemText(row, 9, rec.postanski_broj);
    list_->SetItemText(row, 10, rec.opis_poste);
}

void CPartnerListDlg::OnNameSearch() {
    const std::string name = ItemText(kNameSearch);
    // Taken from the box on each run, since its click comes here too. It must be set before either
    // read, which passes it on.
    allLoaded_ = IsChecked(kAll) ? 1 : 0;
    if (name.empty()) {
        Reload();
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // The typed text is bound as the pattern's prefix: quotes and wildcards find rows or none.
    if (records_.Read(
            [&](ListAnchor* list, char* error) {
                return QDbGetTraPar(&g_dbConnection, list, 1, g_registrySettings.Blagajna, name.c_str(), allLoaded_,
                                    error);
            },
            errmsg) == 0) {
        Message(errmsg);
    }
    KeepFilteredType();
    if (list_->ColumnCount() == 0) {
        InsertColumns();
    }
    // Runs after a failed read as well, to keep the rows in step with what records_ now holds.
    FillList();
}

void CPartnerListDlg::OnTaxSearch() {
    const std::string key = ItemText(kTaxSearch);
    if (key.empty()) {
        Message("Error empty!!");
        return;
    }
    // Zeroed first, so a lookup that fills nothing leaves aktivan at 0 and PartnerRefusal turns
    // the row down if it is picked.
    PartnerRec found{};
    char errmsg[kErrMsgSize] = "";
    // A failed lookup is not told: the list shows one unknown partner.
    if (g_serverDateTime.year < kOibYear) {
        QDbGetZukPart(&g_dbConnection, &found, 1, g_registrySettings.Blagajna, key.c_str(), errmsg);
    } else {
        QDbGetOibPart(&g_dbConnection, &found, 1, g_registrySettings.Blagajna, key.c_str(), errmsg);
    }
    records_.Clear();
    records_.Add(found);
    if (list_->ColumnCount() == 0) {
        InsertColumns();
    }
    FillList();
}

void CPartnerListDlg::Accept() {
    if (list_->SelectedRow() < 0) {
        Message(kNoRow);
        return;
    }
    // The row and the record index are separate: a selected row without a record behind it ends
    // here without a message.
    const int index = SelectedIndexQuiet();
    if (index < 0) {
        return;
    }
    RefreshServerDateTime();
    const std::string refusal = PartnerRefusal(records_[index], g_serverDateTime.dateText, g_serverDateTime.year,
                                               qparams.LangDefault, UiText(25));
    // A refused partner also closes the picker, with 0, and SelectedPartner keeps its former
    // content.
    if (!refusal.empty()) {
        Message(refusal);
        EndDialog(0);
        return;
    }
    Choose(index);
    EndDialog(1);
}

void CPartnerListDlg::Choose(int index) {
    const PartnerRec& rec = records_[index];
    StrCopyBounded(SelectedPartner.naziv_partnera, rec.naziv_partnera);
    StrCopyBounded(SelectedPartner.sifra_partnera, rec.sifra_partnera);
    StrCopyBounded(SelectedPartner.porezni_broj, rec.porezni_broj);
    StrCopyBounded(SelectedPartner.text_cetiri, rec.text_cetiri);
    StrCopyBounded(SelectedPartner.tip_partnera, rec.tip_partnera);
    // Street, post code and place go into one field: "A 5", "10000" and "Zagreb" become "A 5 ;
    // 10000 Zagreb".
    StrCopyBounded(SelectedPartner.adresa,
                   std::string(rec.adresa) + " ; " + rec.postanski_broj + " " + rec.opis_poste);
}

void CPartnerListDlg::OnOK() { Accept(); }

void CPartnerListDlg::OnListDblClk() {
    if (m_bPickMode != 0) {
        Accept();
    } else {
        OnEdit();
    }
}

void CPartnerListDlg::OnListClick() {
    if (m_bClickChoose != 0) {
        Accept();
    }
}

int CPartnerListDlg::RunEdit(int index, int isNew) {
    CPartnerEditDlg edit(this);
    edit.m_bNew = isNew;
    // Points into records_, so the list must not be read again while the edit is open. It is set
    // before DoModal because OnInitDialog reads through it.
    edit.m_pRec = &records_[index];
    return edit.DoModal();
}

void CPartnerListDlg::OnEdit() {
    const int index = SelectedRecord();
    if (index < 0) {
        return;
    }
    // The row shows the changed record; the list is not read again.
    const int row = list_->SelectedRow();
    if (RunEdit(index, 0) != 0) {
        // Row and index are passed apart, and the row was taken before the edit ran. The icon has
        // to follow too, as the edit can change the active flag: 0 is active, 1 inactive.
        ShowRecord(row, index);
        list_->SetItemImage(row, RecordActive(index) ? 0 : 1);
    }
}

int CPartnerListDlg::SaveFirstRecord(char* errmsg) {
    PartnerRec rec{};
    StrCopyBounded(rec.sifra_partnera, "SVI");
    StrCopyBounded(rec.naziv_partnera, "SVI");
    // A value that isn't blank: with an empty field PartnerRefusal would refuse this partner for
    // "CRO" from 2010.
    StrCopyBounded(rec.text_cetiri, ".");
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    rec.aktivan = 1;
    return QDbSavePartneri(&g_dbConnection, &rec, errmsg);
}

int CPartnerListDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDelMPartneri(&g_dbConnection, records_[index].sifra_partnera, errmsg);
}

void CPartnerListDlg::OnDeleteInactive() {
    const int index = SelectedIndexQuiet();
    if (index < 0) {
        Message(kNoRow);
        return;
    }
    // A copy, because the log entry after the delete still needs the code.
    const PartnerRec rec = records_[index];
    if (rec.aktivan != 0) {
        Message("Error - partner mora biti ne aktivan !!");
        return;
    }
    if (TrimmedText(rec.sifra_partnera) == "SVI") {
        Message("Error - partner SVI se ne može obrisati !!");
        return;
    }
    const std::string text = std::string(rec.sifra_partnera) + " - " + rec.naziv_partnera;
    // Only the first button, "DA", gives 1; another answer leaves the partner in place.
    if (AskChoice(host(), "BRISANJE PARTNERA", text.c_str(), "DA", "ODUSTANI", "", "") != 1) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (DeleteRecord(index, errmsg) == 0) {
        Message("Error - brisanje partnera !!");
    } else {
        Llog("PARTNER_DELETE: Šifra=%s, Operater= %s (%s)", rec.sifra_partnera, g_currentOperator.ime,
             g_currentOperator.id_radnika);
    }
    // Reached after a failed delete too, so the list shows what the database holds. The flag is
    // taken from the box first because ReadRecords passes it to the query.
    allLoaded_ = IsChecked(kAll) ? 1 : 0;
    Reload();
}
