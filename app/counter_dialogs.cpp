/*
 * Lists the document counters of the working register and lets an operator add, change or, as
 * administrator, delete the inactive ones. The list dialog owns the records, and each row carries
 * a pointer to its record. EditCounter asks for permission and opens the edit dialog with the
 * mode, the list and the chosen record; on OK that dialog saves to the database first and only
 * then changes the record or appends a new one. The list dialog afterwards redraws just the
 * affected row, while a delete reloads everything.
 */
#include "app/counter_dialogs.h"

#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "app/permission.h"
#include "common/dates.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/edit_classes.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"

namespace {

constexpr int kIconActive = 214;
constexpr int kIconInactive = 215;

// A reserved counter code with the description that OnCodeKillFocus fills in for it.
struct SystemCounter {
    const char* code;
    const char* opis;
};
constexpr SystemCounter kSystemCounters[] = {
    {"ZAK", "Konačan obračun"},
    {"YND", "Dnevni broj računa"},
    {"XAR", "Arhivski broj računa"},
};

// Text that is not in the form dd.MM.yyyy gives an invalid date, which DoDataExchange then keeps
// away from the picker.
QDate DateOf(const char* text) { return QDate::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy")); }

}  // namespace

// ---- the counter edit (216) ------------------------------------------------------------------

CDocCounterEditDlg::CDocCounterEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    RemoveCloseBox();
    const int x = 200;
    AddLabel(this, "Tekuća godina :", {10, 10, 180, 22});
    CreateEdit(kYear, {x, 10, 40, 24});
    AddLabel(this, "Šifra mjesta troška :", {10, 40, 180, 22});
    UpperCaseEdit(CreateEdit(kCostCentre, {x, 40, 60, 24}));
    AddLabel(this, "Šifra blagajne :", {10, 70, 180, 22});
    CreateEdit(kRegister, {x, 70, 120, 24});
    AddLabel(this, "Šifra temeljnice :", {10, 100, 180, 22});
    QLineEdit* code = CreateEdit(kCode, {x, 100, 60, 24});
    // The reserved codes are compared in capitals, so the field has to turn typed letters into
    // capitals.
    UpperCaseEdit(code);
    AddLabel(this, "( 1 )", {x + 70, 100, 40, 22});
    AddLabel(this, "Opis temeljnice :", {10, 130, 180, 22});
    CreateEdit(kOpis, {x, 130, 320, 24});
    AddLabel(this, "Broj temeljnice :", {10, 160, 180, 22});
    AttachControl(kNumber, new CIntegerEdit(-7), {x, 160, 100, 24});
    AddLabel(this, "Ukljućene vrste dokunta :", {10, 190, 180, 22});
    UpperCaseEdit(CreateEdit(kVeza, {x, 190, 320, 24}));
    AddLabel(this, "Datum aktiviranja :", {10, 220, 180, 22});
    CreateDatePicker(kActivated, {x, 220, 120, 24});
    AddLabel(this, "Datum promjene :", {10, 250, 180, 22});
    CreateDatePicker(kChanged, {x, 250, 120, 24});
    AddLabel(this, "Izmjenu izvršio :", {10, 280, 180, 22});
    CreateEdit(kOperator, {x, 280, 120, 24});
    CreateCheckBox(kActive, "Aktivno ", {x + 140, 220, 100, 22});
    CreateCheckBox(kChangeable, "Promjenjivo", {x + 140, 250, 100, 22});
    AddLabel(this,
             "( 1 ) Prvo slovo šifre temeljnice   [ W, X, Y, Z ] ,  su rezervirani za sistemske temeljnice    ",
             {10, 314, 520, 22});
    AddLabel(this, "ZAK -> Konačan obračun", {10, 338, 300, 20});
    AddLabel(this, "XAR -> Arhivski broj računa", {10, 358, 300, 20});
    AddLabel(this, "YND -> Dnevni broj računa", {10, 378, 300, 20});
    AddDialogButton(*this, gui::IDOK, "OK", {10, 408, 120, 36}, 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {140, 408, 120, 36}, 162, 178);
    AddDialogButton(*this, kKeyboard, "", {270, 408, 60, 36}, 201, 332);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // Qt sends editingFinished on Enter as well as when the field loses the focus, so the
    // description may be filled in more than once.
    connect(code, &QLineEdit::editingFinished, this, [this] { OnCodeKillFocus(); });

    // Neither box is shown or can be clicked. The active one still carries active_ through the
    // data exchange, so a changed counter keeps its state; the other is not read at all.
    for (int id : {kActive, kChangeable}) {
        ShowItem(id, false);
        EnableItem(id, false);
    }
    // The dates are for display: OnInitDialog sets them and nothing reads the pickers back.
    EnableItem(kActivated, false);
    EnableItem(kChanged, false);
    SetItemReadOnly(kRegister, true);
    SetItemReadOnly(kOperator, true);
}

void CDocCounterEditDlg::DoDataExchange(gui::DataExchange& dx) {
    dx.Text(kYear, year_);
    dx.Text(kCostCentre, costCentre_);
    dx.Text(kRegister, register_);
    dx.Text(kCode, code_);
    dx.Text(kOpis, opis_);
    dx.Text(kVeza, veza_);
    dx.Text(kOperator, operator_);
    dx.Check(kActive, active_);
    // The constructor attached a CIntegerEdit under this id, so the cast finds its type; another
    // control class there would make the pointer null.
    auto* number = dynamic_cast<CIntegerEdit*>(Item(kNumber));
    if (dx.Saving()) {
        number_ = number->GetInt();
    } else {
        number->SetInt(number_);
        // The dates go only from the members to the pickers, and an invalid one leaves its picker
        // as it is.
        if (activated_.isValid()) {
            SetPickerDate(kActivated, activated_);
        }
        if (changed_.isValid()) {
            SetPickerDate(kChanged, changed_);
        }
    }
}

void CDocCounterEditDlg::OnInitDialog() {
    // Any mode but 0 makes a new counter and ignores record; mode 0 reads record, which must then
    // not be null.
    if (mode != 0) {
        SetTitle("Temeljnice i brojčanici -> N O V A");
        // Two digits and the terminator: a server date of 05.03.2024 gives the year 24.
        char year2[3];
        StrRight(year2, g_serverDateTime.dateText, 2);
        year_ = year2;
        active_ = 1;
        activated_ = DateOf(g_serverDateTime.dateText);
        register_ = g_registrySettings.Blagajna;
        number_ = 0;
        // The change date of a new counter is the zero date value.
        changed_ = QDate(1899, 12, 30);
    } else {
        SetTitle("Temeljnice i brojčanici -> I Z M J E N A");
        // In a change the cost centre and the code are locked. With the year and the register,
        // which are closed to typing in both modes, the saved record keeps the values that name
        // the counter.
        EnableItem(kCostCentre, false);
        EnableItem(kCode, false);
        activated_ = DateOf(record->datum_aktiviranja);
        // Opening a change already puts the server's date here, and OK stores it as the date of
        // the change.
        changed_ = DateOf(g_serverDateTime.dateText);
        number_ = record->broj_dokumenta;
        costCentre_ = record->sifra_mjesta_troska;
        register_ = record->sifra_blagajne;
        opis_ = record->opis;
        code_ = record->sifra_brojcanika;
        year_ = record->tekuca_godina;
        veza_ = record->veza;
        active_ = record->aktivan;
    }
    // The operator logged on now is stored with the record, in place of the one who saved it
    // before.
    operator_ = g_currentOperator.id_radnika;
    EnableItem(kYear, false);
    LimitText(kYear, 2);
    LimitText(kCostCentre, 3);
    LimitText(kRegister, 10);
    LimitText(kCode, 3);
    LimitText(kOpis, 40);
    LimitText(kVeza, 40);
    gui::Dialog::OnInitDialog();
}

void CDocCounterEditDlg::OnCodeKillFocus() {
    // All fields are read first, so that writing them back below does not undo what was typed
    // elsewhere.
    UpdateData(true);
    const std::string code = TrimmedText(code_);
    for (const SystemCounter& system : kSystemCounters) {
        if (code == system.code) {
            // Entering ZAK, for example, sets the description to "Konačan obračun" and the
            // document types to SYSTEM, replacing whatever stood there.
            opis_ = system.opis;
            veza_ = "SYSTEM";
            UpdateData(false);
            return;
        }
    }
}

void CDocCounterEditDlg::OnOK() {
    UpdateData(true);
    code_ = TrimmedText(code_);
    // The field takes at most 3 characters, so together with this test the code has exactly 3
    // after trimming.
    if (Utf8Length(code_) < 3) {
        Message("Šifra temelnjice mora imati dužinu od (3) znaka !!");
        FocusItem(kCode);
        return;
    }
    // Zeroed at the start, so its id is 0 until something sets it; the change branch below depends
    // on this when it puts the old id back.
    DocCounterRec rec{};
    StrCopyBounded(rec.sifra_mjesta_troska, costCentre_);
    StrCopyBounded(rec.sifra_blagajne, register_);
    StrCopyBounded(rec.sifra_brojcanika, code_);
    StrCopyBounded(rec.tekuca_godina, year_);
    StrCopyBounded(rec.opis, opis_);
    StrCopyBounded(rec.veza, veza_);
    StrCopyBounded(rec.datum_aktiviranja, activated_.toString(QStringLiteral("dd.MM.yyyy")).toStdString());
    // For a new counter this is 30.12.1899, earlier than the activation, and ShowRow therefore
    // leaves the change column empty.
    StrCopyBounded(rec.datum_deaktiviranja, changed_.toString(QStringLiteral("dd.MM.yyyy")).toStdString());
    StrCopyBounded(rec.sifra_operatera, operator_);
    rec.broj_dokumenta = number_;
    // Every save writes 1; the hidden check box has no part in it.
    rec.promjenjivost = 1;
    rec.aktivan = active_;

    // Nothing in memory has changed yet, so a failed save leaves the record and the list as they
    // were and the dialog open.
    if (!SaveOrStayOpen(
            *this, [&](char* errmsg) { return QDbSaveTemeljnice(&g_dbConnection, &rec, mode, errmsg); })) {
        return;
    }
    if (mode == 0) {
        // The whole record is overwritten in place, so its id must be set aside and put back. Its
        // address stays the same, which keeps the pointer in the list row valid.
        const int32_t id = record->id;
        *record = rec;
        record->id = id;
    } else {
        // rec is gone when this method returns, so the list gets a copy of its own. It goes to the
        // end, where EditCounter looks for it.
        ListAppendCopy(list, &rec, sizeof rec);
    }
    EndDialog(1);
}

// EditCounter takes 0 as no change and leaves the rows alone.
void CDocCounterEditDlg::OnCancel() { EndDialog(0); }

// ---- the counter list (213) ------------------------------------------------------------------

CDocCounterListDlg::CDocCounterListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Temeljnice i brojaći dokumenta");
    RemoveCloseBox();
    // Fits the 800x600 screen; the list scrolls sideways to its wider columns.
    listCtrl_ = CreateListControl(kList, {10, 10, 770, 360});
    AddDialogButton(*this, gui::IDOK, "Izlaz", {10, 380, 110, 36}, 162, 178);
    AddDialogButton(*this, kNew, "F4 - Novi", {130, 380, 120, 36}, 182, 183);
    AddDialogButton(*this, kChange, "F5", {260, 380, 90, 36}, 179, 181);
    AddDialogButton(*this, kDeleteInactive, "", {360, 380, 60, 36}, 199, 200);
    AddDialogButton(*this, kHelp, "Help", {430, 380, 100, 36}, 163, 171);
    // A button without action that serves as a warning line.
    auto* warning = new CFlatButton;
    AttachControl(kWarning, warning, {10, 422, 520, 30});
    warning->SetColors(0x0000FF, 0xFF0000, kLayoutIconLeft, 12);
    warning->SetButtonFont("MS Sans Serif");
    warning->setText(QStringLiteral("( Nemojte sami mijenjati temeljnice !! )"));
    // Escape closes the dialog through the accelerator below, with the same result as the exit
    // button; this button is neither seen nor usable.
    CreateButton(gui::IDCANCEL, "C", {0, 0, 1, 1});
    ShowItem(gui::IDCANCEL, false);
    EnableItem(gui::IDCANCEL, false);

    UseAcceleratorTable();
    OnCommand(gui::kAccF4, [this] { EditCounter(1); });
    OnCommand(kNew, [this] { EditCounter(1); });
    OnCommand(gui::kAccF5, [this] { EditCounter(0); });
    OnCommand(kChange, [this] { EditCounter(0); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*listCtrl_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*listCtrl_, -1); });
    OnCommand(gui::kAccEscape, [this] { EndDialog(gui::IDOK); });
    OnCommand(gui::IDOK, [this] { EndDialog(gui::IDOK); });
    OnCommand(kHelp, [] { StartWordViewer("Temeljnice.doc", qparams.LangDefault); });
    OnCommand(kDeleteInactive, &CDocCounterListDlg::DeleteInactive);
    // The clicked row number is not passed on; EditCounter works from the list's selection.
    connect(listCtrl_, &gui::ListControl::RowDoubleClicked, this, [this](int) { EditCounter(0); });
}

void CDocCounterListDlg::OnInitDialog() {
    InsertColumns();
    char errmsg[kErrMsgSize] = "";
    // A failed load shows its message and the dialog still opens, with no rows filled in.
    if (QDbGetTemeljnice(&g_dbConnection, list_.get(), g_registrySettings.Blagajna, errmsg) == 0) {
        Message(errmsg);
    } else {
        FillList();
    }
    gui::Dialog::OnInitDialog();
}

void CDocCounterListDlg::InsertColumns() {
    static const ListColumn columns[] = {
        {"Godina", 50},          {"Mj.trošak", 60},   {"Sif.blag.", 60}, {"Šifra tem.", 60},
        {"Opis temeljnice", 150}, {"Aktivna", 40},     {"Broj tem.", 70}, {"Vrste dok.", 120},
        {"Aktivirano", 80},       {"Promjenjeno", 80}, {"(Id) Izmjene", 70},
    };
    InsertListColumns(*listCtrl_, kIconActive, kIconInactive, 16, columns);
}

// Fills a row that already exists. rec must be a record inside list_, not a local copy, because
// the row keeps its address for as long as it is shown.
void CDocCounterListDlg::ShowRow(int row, const DocCounterRec& rec) {
    listCtrl_->SetItemText(row, 0, rec.tekuca_godina);
    listCtrl_->SetItemText(row, 1, rec.sifra_mjesta_troska);
    listCtrl_->SetItemText(row, 2, rec.sifra_blagajne);
    listCtrl_->SetItemText(row, 3, rec.sifra_brojcanika);
    listCtrl_->SetItemText(row, 4, rec.opis);
    listCtrl_->SetItemText(row, 5, rec.aktivan != 0 ? "DA" : "NE");
    listCtrl_->SetItemText(row, 6, FormatInt(rec.broj_dokumenta, 1, 7));
    listCtrl_->SetItemText(row, 7, rec.veza);
    listCtrl_->SetItemText(row, 8, rec.datum_aktiviranja);
    // A change date before the activation is no change.
    listCtrl_->SetItemText(row, 9, DateToInt(rec.datum_aktiviranja) <= DateToInt(rec.datum_deaktiviranja)
                                       ? rec.datum_deaktiviranja
                                       : "");
    listCtrl_->SetItemText(row, 10, rec.sifra_operatera);
    listCtrl_->SetItemData(row, reinterpret_cast<std::intptr_t>(&rec));
    // The first image is for the value 1 alone, whereas the text column above says DA for anything
    // but 0.
    listCtrl_->SetItemImage(row, rec.aktivan == 1 ? 0 : 1);
}

void CDocCounterListDlg::FillList() {
    // Removes the old rows with their record pointers before the list is walked again.
    listCtrl_->DeleteAllItems();
    int row = 0;
    for (auto* rec = ListFirstAs<DocCounterRec>(list_.get()); rec != nullptr; rec = ListNextAs(rec)) {
        ShowRow(listCtrl_->InsertItem(row++, ""), *rec);
    }
    listCtrl_->SelectRow(0);
}

void CDocCounterListDlg::EditCounter(int32_t newMode) {
    static const struct {
        const char* letters;
        const char* event;
    } prompts[] = {
        {"A", "Nova temeljnica - %s (%s)"},
        {"M", "Izmjena temeljnica - %s (%s)"},
        {"F", "Izmjena temeljnica - %s (%s)"},
    };
    // All three permissions are needed for a new counter and for a change alike. Each one granted
    // is logged at once, so a refusal at the second leaves the first event in the log and opens no
    // dialog.
    for (const auto& prompt : prompts) {
        if (AskPermission(prompt.letters, 0) != 1) {
            return;
        }
        Llog(prompt.event, g_currentOperator.ime, g_currentOperator.id_radnika);
    }

    // The result is the selected row counted from 0; below 0 there is no selection, and even F5
    // then enters a new counter.
    int index = ListCtrlSelIndex(*listCtrl_) - 1;
    DocCounterRec* rec = nullptr;
    if (index < 0) {
        newMode = 1;
    } else {
        rec = reinterpret_cast<DocCounterRec*>(listCtrl_->ItemData(index));
        if (rec == nullptr) {
            return;
        }
    }

    CDocCounterEditDlg edit(this);
    edit.mode = newMode;
    edit.list = list_.get();
    edit.record = rec;
    if (edit.DoModal() != 0) {
        if (newMode != 0) {
            // The new row goes right under the selected one: with row 2 selected it becomes row 3,
            // and with none selected row 0. In list_ the record stands last, so the screen order
            // differs from the list until FillList runs again.
            ++index;
            auto* added = ListLastAs<DocCounterRec>(list_.get());
            ShowRow(listCtrl_->InsertItem(index, ""), *added);
        } else {
            // OnOK wrote the change into the same record, so rec is still valid and the row is
            // simply rebuilt at its old place.
            listCtrl_->DeleteItem(index);
            ShowRow(listCtrl_->InsertItem(index, ""), *rec);
        }
    }
    listCtrl_->SelectRow(index);
    listCtrl_->setFocus(Qt::OtherFocusReason);
}

void CDocCounterListDlg::DeleteInactive() {
    // Tested on the operator logged on now; no permission prompt is offered here, unlike in
    // EditCounter.
    if (std::strcmp(g_currentOperator.tip, "A") != 0) {
        Message("Ovlasti administratora mogu brisati neaktivne temeljnice !!!");
        return;
    }
    if (!AskYesNo("Sve temeljnice koje nisu aktivne će biti obrisane ???", gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // A failed delete keeps both the records and the rows that point at them.
    if (QDbDelTemeljnice(&g_dbConnection, errmsg) == 0) {
        Message(errmsg);
    } else {
        // Releases the records the rows still point at, so FillList has to follow on every way out
        // of this branch, even when the reload fails.
        ListClear(list_.get());
        if (QDbGetTemeljnice(&g_dbConnection, list_.get(), g_registrySettings.Blagajna, errmsg) == 0) {
            Message(errmsg);
        }
        // The rows always follow the list: a row must never point at a released record.
        FillList();
    }
    listCtrl_->setFocus(Qt::OtherFocusReason);
}
