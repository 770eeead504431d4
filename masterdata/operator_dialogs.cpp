/*
 * Keeps the operators of the working register: a list dialog reads and shows them, and an editor
 * works on one record at a time. Opening the editor first passes a permission gate, and the editor
 * receives a copy of the record that reaches the list only after the database has taken it. An
 * operator's rights are a string of letters, and one table ties each letter to its check box in
 * the editor and its label in the list. Only a current operator of type "A" may change the type
 * field, open another administrator's record or delete inactive operators. The list can also serve
 * as a picker that hands back a name and an id.
 */
#include "masterdata/operator_dialogs.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dates.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

// The position in this table counts, not just the letter: entry i belongs to check box
// kFirstRightBox + i and to label kFirstRightLabel + i. The order also sets the order of the
// letters in a saved rights string. Each letter must stay unique, since rights are looked up by
// letter.
const OperatorRight kOperatorRights[kOperatorRightCount] = {
    {'P', "P -  Prodaja", "Prodaja"},
    {'K', "K - Izdavanje kopije računa", "Izdavanje kopije računa"},
    {'X', "X - Izrada X ", "Izrada X "},
    {'N', "N - Unos negativnih količina", "Unos negativnih količina"},
    {'I', "I - Prijenosi ", "Prijenosi "},
    {'O', "O - Obračuni", "Obračuni"},
    {'S', "S - Storno računa", "Storno računa"},
    {'V', "V - Vlasnik", "Vlasnik"},
    {'R', "R - Predračun", "Predračun"},
    {'C', "C - Promjena cijenika", "Promjena cijenika"},
    {'U', "U - Davanje popusta", "Davanje popusta"},
    {'L', "L - Promjena načina plaćanja", "Promjena načina plaćanja"},
    {'F', "F - Izmjena konfiguracija", "Izmjena konfiguracija"},
    {'E', "E - Izmjena šifre", "Izmjena šifre"},
    {'M', "M - Master", "Master"},
};

namespace {

constexpr Colour kListBack = 0xFCD5C2;  // RGB(194, 213, 252)
constexpr int kActiveIcon = 214;
constexpr int kInactiveIcon = 215;
// Login and card codes are never shown: messages carry this in their place, as the login does.
constexpr char kMaskedCode[] = "*******";
// Stands for "no date" in a record. ShownDate leaves it blank in the list, because its year lies
// before 1971.
constexpr char kEpochDate[] = "01.01.1970";

bool IsAdministrator(const OperatorRec& op) { return std::strcmp(op.tip, "A") == 0; }

// Text that does not parse as dd.MM.yyyy, an empty one included, becomes 1 January 1970, which is
// the earliest day the editor's pickers accept.
QDate DateOfText(const char* text) {
    const QDate date = QDate::fromString(QString::fromUtf8(text), "dd.MM.yyyy");
    return date.isValid() ? date : QDate(1970, 1, 1);
}

std::string ShownDate(const char* text) { return DateYearBefore(text, 1971) != 0 ? "" : text; }

}  // namespace

// Walks the table and not the input, so the result has table order, no repeats and no unknown
// letters: "XPPZ" gives "PX".
std::string ComposeRightsLetters(const std::string& ticked) {
    std::string letters;
    for (const OperatorRight& right : kOperatorRights) {
        if (ticked.find(right.letter) != std::string::npos) {
            letters += right.letter;
        }
    }
    return letters;
}

// The whole text must be the one letter: "a" gives "A", while "B", "AA" or "A " give an empty
// type, an ordinary operator.
std::string FilteredAccessLevel(const std::string& typed) { return typed == "A" || typed == "a" ? "A" : ""; }

// The tests go from the current operator's own standing to a question: type "A" passes, then the
// right 'V', and only then is permission asked for. Each way through writes its own log line, and
// a refusal here writes none.
bool PassOperatorGate() {
    if (IsAdministrator(g_currentOperator)) {
        Llog("Izmjena operatera admin - %s (%s)", g_currentOperator.ime, g_currentOperator.id_radnika);
        return true;
    }
    if (std::strchr(g_currentOperator.key_operatera, 'V') != nullptr) {
        Llog("Izmjena operatera vlasnik - %s (%s)", g_currentOperator.ime, g_currentOperator.id_radnika);
        return true;
    }
    if (Program().AskPermission("AME", 0) != 1) {
        return false;
    }
    Llog("Izmjena operatera - %s (%s)", g_currentOperator.ime, g_currentOperator.id_radnika);
    return true;
}

// ---- the editor (512) ------------------------------------------------------------------------

COperatorEditDlg::COperatorEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Operateri edit");
    RemoveCloseBox();
    const EditField fields[] = {
        {kOperatorId, "ID Operatera :", 110, 0},
        {kLoginCode, "Šifra operatera :", 250, 32},
        {kSecondCode, "Šifra dva :", 250, 32},
        {kShortName, "Ime kratko :", 250, 40},
        {kAccessLevel, "Tip operatera  ( A - Administrator )", 40, 1},
        {kFirstName, "Ime :", 250, 25},
        {kSurname, "Prezime :", 250, 25},
        {kOib, "OIB (porez.br.) :", 250, 20},
    };
    // AddEditFields returns the y below the last field, and the date pickers, the changed-by field
    // and the active box continue from there in steps of 30.
    int y = AddEditFields(*this, fields, 235, 250, 10);
    // The codes are typed unseen.
    for (int id : {kLoginCode, kSecondCode}) {
        ItemAs<QLineEdit>(id)->setEchoMode(QLineEdit::Password);
    }
    UpperCaseEdit(ItemAs<QLineEdit>(kAccessLevel));
    AddLabel(this, "Dolazak :", {10, y, 235, 22});
    CreateDatePicker(kArrival, {250, y, 130, 24});
    y += 30;
    AddLabel(this, "Odlazak :", {10, y, 235, 22});
    CreateDatePicker(kDeparture, {250, y, 130, 24});
    y += 30;
    AddLabel(this, "ID Izmjenio :", {10, y, 235, 22});
    CreateEdit(kChangedBy, {250, y, 110, 24});
    SetItemReadOnly(kChangedBy, true);
    y += 30;
    CreateCheckBox(kActive, "Operater aktivan ", {250, y, 200, 22});

    AddLabel(this, "Ovlasti koje dodjeljujemo operaterima", {520, 10, 270, 22});
    for (int i = 0; i < kOperatorRightCount; ++i) {
        // The id follows the table index, and OnInitDialog and OnOK use the same sum to fill and
        // read the boxes.
        CreateCheckBox(kFirstRightBox + i, kOperatorRights[i].box, {530, 36 + 22 * i, 250, 22});
    }
    AddListButton(*this, gui::IDOK, "OK", {10, 400, 120, 36}, 184, 185);
    AddListButton(*this, gui::IDCANCEL, "Izlaz", {140, 400, 120, 36}, 162, 178);
    AddListButton(*this, kKeyboard, "", {270, 400, 60, 36}, 201, 332);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(ItemAs<QLineEdit>(kAccessLevel), &QLineEdit::textChanged, this, [this] { OnAccessLevelChanged(); });
}

void COperatorEditDlg::OnAccessLevelChanged() {
    if (filtering_) {
        return;
    }
    const std::string typed = ItemText(kAccessLevel);
    const std::string kept = FilteredAccessLevel(typed);
    // Setting the text fires textChanged again, so the flag makes that inner call return at once.
    // Typing "x" yields an empty filtered text, which differs and replaces it; "A" equals its
    // filtered form and is left alone.
    if (kept != typed) {
        filtering_ = true;
        SetItemText(kAccessLevel, kept);
        filtering_ = false;
    }
}

void COperatorEditDlg::OnInitDialog() {
    for (int id : {kArrival, kDeparture}) {
        // The range is set before any date is filled in, so that its lower end can hold the 1970
        // date used for "no date".
        ItemAs<QDateEdit>(id)->setDateRange(QDate(1970, 1, 1), QDate(2037, 1, 1));
    }
    const OperatorRec& rec = *m_pRec;
    if (m_bNew == 0) {
        SetTitle("Operateri -> I Z M J E N A");
        SetItemText(kLoginCode, rec.sifra);
        SetItemText(kSecondCode, rec.sifra_druga);
        SetItemText(kShortName, rec.ime);
        // The stored type is shown as it is: without the flag the change handler would filter it
        // while the form is being filled.
        filtering_ = true;
        SetItemText(kAccessLevel, rec.tip);
        filtering_ = false;
        SetItemText(kOib, rec.mat_broj);
        SetItemText(kFirstName, rec.mat_ime);
        SetItemText(kSurname, rec.mat_prezime);
        SetItemText(kOperatorId, rec.id_radnika);
        SetPickerDate(kArrival, DateOfText(rec.datum_dolaska));
        SetPickerDate(kDeparture, DateOfText(rec.datum_odlaska));
        SetCheck(kActive, rec.aktivan != 0);
    } else {
        SetTitle("Operateri -> N O V I");
        SetCheck(kActive, true);
        // Replaces whatever rights the caller passed: a new operator starts with the single right
        // 'P' ticked.
        StrCopyBounded(m_szRights, "P");
        char id[16] = "";
        char errmsg[kErrMsgSize] = "";
        // Fetches the id proposed for the new operator. Without one the dialog closes with 0, and
        // the remaining set-up is skipped. The id is only a proposal, since the insert in OnOK may
        // come back with another.
        if (QDbGetTemOper(&g_dbConnection, id, errmsg) == 0) {
            Message(errmsg);
            EndDialog(0);
            return;
        }
        SetItemText(kOperatorId, id);
        // A new operator has no departure yet. The disabled picker is also what makes dateText
        // return the 1970 date for it.
        EnableItem(kDeparture, false);
        SetPickerDate(kArrival, QDate(1970, 1, 1));
        SetPickerDate(kDeparture, QDate(1970, 1, 1));
    }
    SetItemText(kChangedBy, g_currentOperator.id_radnika);
    // Only an administrator gives the administrator's level.
    SetItemReadOnly(kAccessLevel, !IsAdministrator(g_currentOperator));
    for (int i = 0; i < kOperatorRightCount; ++i) {
        // The ticks come from m_szRights and not from the record, so the caller has to fill that
        // field before it opens the editor for a change.
        SetCheck(kFirstRightBox + i, std::strchr(m_szRights, kOperatorRights[i].letter) != nullptr);
    }
    gui::Dialog::OnInitDialog();
}

// Saves in stages, each of which can stop and leave the dialog open: required fields, building the
// record, the login code check, the OIB check, for a new operator the search for the same person
// elsewhere, and last the write. The caller's record changes only after a successful write.
void COperatorEditDlg::OnOK() {
    const auto refuse = [this](const std::string& text, int focus) {
        Message(text);
        FocusItem(focus);
    };
    if (ItemText(kLoginCode).empty()) {
        refuse("Mora biti unesena šifra ????", kLoginCode);
        return;
    }
    if (ItemText(kShortName).empty()) {
        refuse("Mora biti uneseno ime ????", kShortName);
        return;
    }
    if (ItemText(kOib).empty()) {
        refuse("Mora biti uneseno OIB ????", kOib);
        return;
    }
    const char* workingRegister = g_registrySettings.Blagajna;
    // Starts from the caller's record so that fields without a control keep their values, and
    // works on a copy so that a refused save leaves the original as it was.
    OperatorRec rec = *m_pRec;
    StrCopyBounded(rec.id_radnika, ItemText(kOperatorId));
    StrCopyBounded(rec.izmjena_sifra_operatera, ItemText(kChangedBy));
    StrCopyBounded(rec.sifra, ItemText(kLoginCode));
    StrCopyBounded(rec.sifra_druga, ItemText(kSecondCode));
    StrCopyBounded(rec.ime, ItemText(kShortName));
    // For anyone else the type stays as it came in the record, whatever the field shows: a
    // non-administrator can neither grant nor remove the administrator's level.
    if (IsAdministrator(g_currentOperator)) {
        StrCopyBounded(rec.tip, FilteredAccessLevel(ItemText(kAccessLevel)));
    }
    StrCopyBounded(rec.mat_ime, ItemText(kFirstName));
    StrCopyBounded(rec.mat_prezime, ItemText(kSurname));
    StrCopyBounded(rec.mat_broj, ItemText(kOib));
    // The record is stored under the working register, whichever register it carried before.
    StrCopyBounded(rec.sifra_blagajne, workingRegister);
    const auto dateText = [this](int id) {
        // A disabled picker counts as "no date" and its shown day is ignored.
        return IsItemEnabled(id) ? PickerDate(id).toString("dd.MM.yyyy").toStdString() : std::string(kEpochDate);
    };
    StrCopyBounded(rec.datum_dolaska, dateText(kArrival));
    StrCopyBounded(rec.datum_odlaska, m_bNew != 0 ? std::string(kEpochDate) : dateText(kDeparture));
    rec.promjenjivost = 0;
    rec.aktivan = IsChecked(kActive) ? 1 : 0;
    std::string ticked;
    for (int i = 0; i < kOperatorRightCount; ++i) {
        if (IsChecked(kFirstRightBox + i)) {
            ticked += kOperatorRights[i].letter;
        }
    }
    // Passing the ticked letters through the table gives the same string for the same set of
    // rights.
    StrCopyBounded(rec.key_operatera, ComposeRightsLetters(ticked));

    // A duplicate stops the save; so does a check that could not be made.
    char otherRegister[11] = "";
    char otherName[81] = "";
    char errmsg[kErrMsgSize] = "";
    char text[1024];
    // The operator's own id and the working register go along with the code. The result has three
    // cases: kCodeFree goes on, kCodeUsed names the other register and operator, and anything else
    // shows the error text of the check.
    int found = QDbBlgLogInCode(&g_dbConnection, rec.sifra, rec.id_radnika, workingRegister, otherRegister,
                                otherName, errmsg);
    if (found != kCodeFree) {
        // The message carries the mask in place of the code, so a clash does not reveal the login
        // code on screen.
        std::snprintf(text, sizeof text, "Error greška šifra(%s), blagajna(%s), operater(%s)", kMaskedCode,
                      otherRegister, otherName);
        refuse(found == kCodeUsed ? text : errmsg, kLoginCode);
        return;
    }
    // Here the OIB is the value being tested, not the login code. The results are read as in the
    // check above, and a refusal puts the focus on the OIB field.
    found = QDbDblLogInCode(&g_dbConnection, rec.mat_broj, rec.id_radnika, workingRegister, otherRegister, otherName,
                            errmsg);
    if (found != kCodeFree) {
        std::snprintf(text, sizeof text, "Error greška na istoj blagajni OIB(%s), blagajna(%s), operater(%s)",
                      rec.mat_broj, otherRegister, otherName);
        refuse(found == kCodeUsed ? text : errmsg, kOib);
        return;
    }
    if (m_bNew != 0) {
        // The lookup gets a copy with the typed data and overwrites that, so what was typed
        // survives in rec if nothing is found or the user says no.
        OperatorRec other = rec;
        if (QDbGetOibOper(&g_dbConnection, &other, errmsg) != 0) {
            // Accepting the found record would also take over its type, so a non-administrator may
            // not bring in an administrator this way.
            if (IsAdministrator(other) && !IsAdministrator(g_currentOperator)) {
                Message("Administrator only");
                return;
            }
            std::snprintf(text, sizeof text,
                          "Operater postoji OIB(%s), blagajna(%s), operater(%s)\n    -- PRIHVATI NAĐENO ?? --",
                          other.mat_broj, other.sifra_blagajne, other.ime);
            if (!AskYesNo(text, gui::Icon::Stop, false)) {
                return;
            }
            // The person joins this register under his own id, with his own data.
            rec = other;
            // The found record replaces everything typed in the dialog, rights and type included.
            // Only the register is changed, so that the insert adds the person to the working one.
            StrCopyBounded(rec.sifra_blagajne, workingRegister);
        }
    }

    // Copied before the write because the insert may put another id into rec. If, say, 105 was
    // proposed and the record comes back with 106, the comparison below sees it and tells the
    // user.
    const std::string proposedId = rec.id_radnika;
    const bool saved = SaveOrStayOpen(*this, [&](char* error) {
        return m_bNew != 0 ? QDbInsertOperater(&g_dbConnection, &rec, error)
                           : QDbSaveOperater(&g_dbConnection, &rec, 0, error);
    });
    if (saved && proposedId != rec.id_radnika) {
        SetItemText(kOperatorId, rec.id_radnika);
        Message("ID operatera " + proposedId + " je u međuvremenu zauzet.\nOperater je spremljen pod ID " +
                rec.id_radnika);
    }
    // Logged before the result is tested, so a failed write leaves a line too. The line carries
    // id, name and OIB but neither of the codes.
    std::snprintf(text, sizeof text, " bNew = %d, Blagajna = %s, Id_oper = %s, Ime = %s, Porezni broj = %s", m_bNew,
                  workingRegister, rec.id_radnika, rec.ime, rec.mat_broj);
    MonthLog(text);
    if (!saved) {
        return;
    }
    *m_pRec = rec;
    // The caller's record has the saved values by now, and the result 1 tells EditOperator to take
    // them over.
    EndDialog(1);
}

// ---- the list (511) --------------------------------------------------------------------------

COperatorListDlg::COperatorListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Operateri");
    RemoveCloseBox();
    CreateEdit(kRegister, {10, 10, 100, 24});
    SetItemReadOnly(kRegister, true);
    ItemAs<QLineEdit>(kRegister)->setAlignment(Qt::AlignCenter);
    CreateButton(kRegisterButton, "B", {115, 10, 30, 24});
    CreateEdit(kCaption, {155, 10, 615, 24});
    SetItemReadOnly(kCaption, true);
    list_ = CreateListControl(kList, {10, 40, 540, 350});
    list_->setRootIsDecorated(false);
    for (int i = 0; i < kOperatorRightCount; ++i) {
        // One label per right, in table order; ShowRights shows or hides each by the same index.
        CreateStatic(kFirstRightLabel + i, kOperatorRights[i].label, {560, 40 + 23 * i, 210, 22});
    }
    AddListButton(*this, gui::IDOK, "Ok", {10, 400, 110, 40}, 184, 185);
    AddListButton(*this, kNew, "Novi", {130, 400, 110, 40}, 182, 183);
    AddListButton(*this, kEdit, "F5", {250, 400, 110, 40}, 179, 181);
    AddListButton(*this, kDeleteInactive, "", {370, 400, 60, 40}, 199, 200);
    AddListButton(*this, kPrint, "Ispis", {440, 400, 100, 40}, 228, 610);
    AddListButton(*this, kHelp, "Help", {550, 400, 100, 40}, 163, 171);
    ApplyDialogColours(*this, kListBack, 0x000000);

    UseListKeys(*this, *list_, [this] { OnOK(); }, [this] { OnCancel(); });
    // F5, the edit button and a double-click outside picker mode lead to the same method, so they
    // share its gate and its checks. Keypad plus and the new button do the same for a new
    // operator.
    OnCommand(gui::kAccF5, [this] { EditOperator(false); });
    OnCommand(gui::kAccKeypadPlus, [this] { EditOperator(true); });
    OnCommand(kEdit, [this] { EditOperator(false); });
    OnCommand(kNew, [this] { EditOperator(true); });
    OnCommand(kDeleteInactive, [this] { OnDeleteInactive(); });
    OnCommand(kRegisterButton, [this] { OnChooseRegister(); });
    OnCommand(kHelp, [] { StartPdfViewer("OperateriZUK.pdf"); });
    OnCommand(kPrint, [this] { OnPrint(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) {
        if (m_bPicker != 0) {
            OnOK();
        } else {
            EditOperator(false);
        }
    });
    // Any change of the selected row, by mouse, keys or code, refreshes the rights labels at the
    // side.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowRights(); });
}

void COperatorListDlg::OnInitDialog() {
    // The position in the image list is what ShowRow passes: 0 is the active icon, 1 the inactive
    // one.
    list_->SetImageList({LoadIconResource(kActiveIcon), LoadIconResource(kInactiveIcon)}, 16);
    // The headings must keep the order of the texts in ShowRow, since both are placed by a running
    // column number. A new column has to be added at the same position in both.
    const ListColumn columns[] = {
        {"Kratko Ime", 145}, {"Blagajan", 80}, {"Tip", 35},     {"Ovlasti", 100},      {"Aktivan", 55},
        {"Id", 100},         {"Ime", 120},     {"Prezime", 120}, {"OIB", 120},         {"(Id) Izmjene", 100},
        {"Dolazak", 100},    {"Odlazak", 100},
    };
    int column = 0;
    for (const ListColumn& c : columns) {
        list_->InsertColumn(column++, c.heading, c.width);
    }
    // Needs the columns in place, because filling the rows writes a text into each of them. A
    // failed read shows its message and the dialog still opens, with an empty list.
    Reload();
    if (std::strcmp(qparams.LangDefault, "SLO") == 0) {
        SetTitle("Operaterji vnos in sprememba");
    }
    SetItemText(kRegister, g_registrySettings.Blagajna);
    SetItemText(kCaption, m_szCaption);
    gui::Dialog::OnInitDialog();
}

bool COperatorListDlg::Reload() {
    // The rows are removed before the read, which itself drops the old records, so after a failure
    // no row refers to a missing record.
    list_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    if (rows_.Read(
            [](ListAnchor* list, char* error) {
                return QDbGetOperateri(&g_dbConnection, list, g_registrySettings.Blagajna, error);
            },
            errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    FillList();
    return true;
}

void COperatorListDlg::ShowRow(int row, const OperatorRec& rec) {
    // One text per column, in the order of the headings. The two dates pass through ShownDate, so
    // a stored 01.01.1970 appears as an empty cell.
    const std::string texts[] = {rec.ime,
                                 rec.sifra_blagajne,
                                 rec.tip,
                                 rec.key_operatera,
                                 rec.aktivan != 0 ? "DA" : "NE",
                                 rec.id_radnika,
                                 rec.mat_ime,
                                 rec.mat_prezime,
                                 rec.mat_broj,
                                 rec.izmjena_sifra_operatera,
                                 ShownDate(rec.datum_dolaska),
                                 ShownDate(rec.datum_odlaska)};
    int column = 0;
    for (const std::string& text : texts) {
        list_->SetItemText(row, column++, text);
    }
    list_->SetItemImage(row, rec.aktivan == 1 ? 0 : 1);
}

void COperatorListDlg::FillList() {
    list_->DeleteAllItems();
    for (int index = 0; index < rows_.Count(); ++index) {
        const int row = list_->InsertItem(index, rows_[index].ime);
        ShowRow(row, rows_[index]);
        // The record index is stored plus one, as SelectedRecordIndex expects, and 0 stays free
        // for "no record".
        list_->SetItemData(row, index + 1);
    }
    if (list_->ItemCount() > 0) {
        list_->SelectRow(0);
    }
    // Called directly as well, so the labels match the first row after a refill even if the
    // selection signal came while that row had no item data yet.
    ShowRights();
}

int COperatorListDlg::SelectedIndex() const { return SelectedRecordIndex(*list_, rows_.Count()); }

void COperatorListDlg::ShowRights() {
    const int index = SelectedIndex();
    // With no usable selection the labels stay as they are.
    if (index < 0) {
        return;
    }
    const char* letters = rows_[index].key_operatera;
    for (int i = 0; i < kOperatorRightCount; ++i) {
        ShowItem(kFirstRightLabel + i, std::strchr(letters, kOperatorRights[i].letter) != nullptr);
    }
}

// Runs the editor for the selected operator or for a new one. The order matters: there must be a
// row, then the gate must be passed, then the selected row's type is checked, and only then does
// the editor open on a copy.
void COperatorListDlg::EditOperator(bool isNew) {
    if (rows_.Count() == 0) {
        if (!isNew) {
            Message("Empty");
            return;
        }
        // A row for the steps below to work on.
        rows_.Add(OperatorRec{});
        // FillList selects row 0, so the blank row just added becomes the selection and the steps
        // below have an index. The list is read afresh once the new operator is saved.
        FillList();
    }
    if (!PassOperatorGate()) {
        return;
    }
    const int row = list_->SelectedRow();
    const int index = SelectedIndex();
    // Without a selected record there is nothing to change, so the call goes on as a new operator.
    if (index < 0) {
        isNew = true;
    }
    // Someone who passed the gate by right or by permission still may not work from an
    // administrator's row; that takes an administrator.
    if (index >= 0 && !IsAdministrator(g_currentOperator) && IsAdministrator(rows_[index])) {
        Message("Administrator only");
        return;
    }
    // The editor writes to this copy, so cancelling it leaves the list's record untouched. For a
    // new operator it starts blank.
    OperatorRec work = isNew ? OperatorRec{} : rows_[index];
    COperatorEditDlg edit(this);
    edit.m_bNew = isNew ? 1 : 0;
    edit.m_pRec = &work;
    // These letters tick the editor's boxes when a record is changed. For a new operator the
    // editor puts its own start value in their place.
    StrCopyBounded(edit.m_szRights, index < 0 ? "P" : rows_[index].key_operatera);
    if (edit.DoModal() != 0) {
        // A new operator is read back from the database with the rest of the register. A change
        // needs no read: the saved copy replaces the record at the same index and its one row is
        // redrawn.
        if (isNew) {
            Reload();
        } else {
            rows_[index] = work;
            ShowRow(row, work);
            ShowRights();
        }
    }
    // A reload selects the first row, so the earlier one is selected again if the list still
    // reaches that far. A row of -1, when nothing was selected, is skipped.
    if (row >= 0 && row < list_->ItemCount()) {
        list_->SelectRow(row);
    }
    list_->setFocus(Qt::OtherFocusReason);
}

void COperatorListDlg::OnDeleteInactive() {
    // Deleting has a stricter test than editing: the right 'V' or a granted permission is not
    // enough here.
    if (!IsAdministrator(g_currentOperator)) {
        Message("Brisanje operatera dozvoljeno je samo administratoru !!");
    } else if (AskYesNo("Svi operateri koji nisu aktivni biti će obrisani ???\n(Opcija brisanja vrijedi samo za "
                        "aktivnu blagajnu)",
                        gui::Icon::Stop, false)) {
        char errmsg[kErrMsgSize] = "";
        // One call covers the whole working register and the selected row plays no part. The list
        // is logged and read again only when it succeeds.
        if (QDbDelOperateri(&g_dbConnection, g_registrySettings.Blagajna, errmsg) == 0) {
            Message(errmsg);
        } else {
            char line[128];
            std::snprintf(line, sizeof line, "Brisanje ne aktivnih operatera za blagajnu br: %s",
                          g_registrySettings.Blagajna);
            MonthLog(line);
            Reload();
        }
    }
    list_->setFocus(Qt::OtherFocusReason);
}

void COperatorListDlg::OnChooseRegister() {
    // The picker is given the global register buffer and its size. A nonzero result means the
    // operators of the register now in it have to be read.
    if (PickFirmRegister(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna) != 0) {
        Reload();
    }
    SetItemText(kRegister, g_registrySettings.Blagajna);
    SetItemText(kCaption, m_szCaption);
}

void COperatorListDlg::OnPrint() {
    if (Program().CheckRights("VMOIEC", "Ispis podataka o operaterima") != 1) {
        return;
    }
    // Comes before the request is filled, because the server date is copied from the global date
    // record below.
    RefreshServerDateTime();
    ReportRequest& r = g_reportRequest;
    // The request is a global that other reports may have filled, so it is cleared first; fields
    // not set here go out as zeros.
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.reportCode, "800");
    StrCopyBounded(r.operatorName, g_currentOperator.ime);
    StrCopyBounded(r.operatorId, g_currentOperator.id_radnika);
    StrCopyBounded(r.serverDate, g_serverDateTime.dateText);
    StrCopyBounded(r.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(r.finalFlag, "T");
    StrCopyBounded(r.printMode, "A");
    std::string message;
    // A message is shown only when the write returned 0 and gave a reason; a failure without text
    // stays silent.
    if (WriteReportRequest(&message) == 0 && !message.empty()) {
        Message(message, gui::Icon::Exclamation);
    }
}

void COperatorListDlg::OnOK() {
    const int index = SelectedIndex();
    // Without a usable selection OK does nothing and the dialog stays open; Esc is the way out.
    if (list_->SelectedRow() < 0 || index < 0) {
        return;
    }
    if (m_bPicker != 0) {
        StrCopyBounded(m_szIme, rows_[index].ime);
        StrCopyBounded(m_szId, rows_[index].id_radnika);
    } else {
        // Outside picker mode the result fields are emptied, so a caller cannot take an earlier
        // choice for a new one, even though the dialog ends with 1.
        m_szIme[0] = '\0';
        m_szId[0] = '\0';
    }
    EndDialog(1);
}

void COperatorListDlg::OnCancel() {
    m_szIme[0] = '\0';
    m_szId[0] = '\0';
    EndDialog(0);
}
