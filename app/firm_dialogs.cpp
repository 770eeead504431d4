/*
 * Lets the user pick the current firm from a list and add or change firms in a second dialog. The
 * list dialog owns the loaded records and its rows carry their addresses, so rows and records have
 * to be renewed together. OK copies the chosen active firm into the registry settings in memory
 * and from there into the stored settings. The edit dialog works on a copy of the record it is
 * given, writes it back after a successful save, and tells by its result whether the list needs
 * refreshing.
 */
#include "app/firm_dialogs.h"

#include <QGroupBox>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/counter_dialogs.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/language.h"

namespace {

constexpr std::uint32_t kBackground = 0x00FCD5C2;  // RGB(194, 213, 252)
constexpr int kIconActive = 149;
constexpr int kIconInactive = 165;
constexpr int kTaxChars = 100;
constexpr int kIbanChars = 50;

// The text padded with blanks to width characters (a longer text stays whole).
std::string PadChars(const std::string& text, size_t width) {
    // Counts characters, not bytes: "Š" is two bytes in UTF-8 but fills one place. The comparison
    // guards the unsigned subtraction, which would wrap to a huge count for a text longer than
    // width.
    const size_t length = Utf8Length(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}

QGroupBox* AddGroup(QWidget* dialog, const char* title, const QRect& rect) {
    auto* box = new QGroupBox(QString::fromUtf8(title), dialog);
    box->setGeometry(rect);
    box->lower();
    return box;
}

}  // namespace

// Tax numbers of 11 characters get 89 blanks, so the second IBAN starts at character 101, where
// UnpackFirmText1 looks for it. Tax numbers over 100 characters would push it off that place; the
// edit field stops at 60.
std::string PackFirmText1(const std::string& taxNumbers, const std::string& iban2) {
    return PadChars(taxNumbers, kTaxChars) + PadChars(iban2, kIbanChars);
}

void UnpackFirmText1(const char* text1, std::string* taxNumbers, std::string* iban2) {
    char tax[256];
    // 60 is also the limit of the edit field, so the rest of a text packed from the dialog, up to
    // character 100, is padding. At four bytes a character, 60 characters need 241 bytes with the
    // terminator.
    StrLeft(tax, text1, 60);
    StrTrim(tax, 1);
    *taxNumbers = tax;
    iban2->clear();
    // A text of 100 characters or fewer has no IBAN part, and iban2 stays empty. StrMid counts
    // from 1, hence the + 1.
    if (Utf8Length(text1 != nullptr ? text1 : "") > static_cast<size_t>(kTaxChars)) {
        char iban[256];
        StrMid(iban, text1, kTaxChars + 1, kIbanChars);
        *iban2 = TrimmedText(iban);
    }
}

// ---- the firm edit (600) ---------------------------------------------------------------------

CFirmEditDlg::CFirmEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    RemoveCloseBox();
    SetBackgroundColour(kBackground);
    const int x = 220;
    struct Row {
        int id;
        const char* label;
        int y;
        int width;
    };
    // The first four rows stand in the group of the A4 reports, the others in that of the invoices.
    AddGroup(this, " Izvještaji A4 ", {6, 4, 628, 160});
    AddGroup(this, "Veleprodajne fakture", {6, 170, 628, 284});
    const Row rows[] = {
        {kCode, "Šifra firme :", 24, 100},
        {kOpis, "Naziv firme, mjesto, OIB:", 54, 400},
        {kOpis2, "Naziv dva, vlasnik:", 84, 400},
        {kBillType, "Tip računa (R1, R2, __):", 114, 60},
        {kNaziv, "Naziv firme:", 190, 400},
        {kKonOsobe, "Izdvojeno mjesto firme:", 220, 400},
        {kAdresa, "Adresa:", 250, 400},
        {kMjesto, "Mjesto:", 280, 300},
        {kBrojPoste, "Poštanski broj:", 310, 120},
        {kTaxNumbers, "OIB, MB, Porezni broj:", 340, 400},
        {kText2, "Telefon, fax, web, e-Mail:", 370, 400},
        {kIban1, "IBAN:  1.", 400, 300},
        {kIban2, "IBAN:  2.", 426, 300},
    };
    for (const Row& r : rows) {
        AddLabel(this, r.label, {16, r.y, x - 20, 22});
        CreateEdit(r.id, {x, r.y, r.width, 24});
    }
    CreateCheckBox(kActive, "Aktivna", {x + 100, 114, 100, 22});
    ItemAs<QLineEdit>(kCode)->setAlignment(Qt::AlignCenter);
    ItemAs<QLineEdit>(kBillType)->setAlignment(Qt::AlignCenter);
    UpperCaseEdit(ItemAs<QLineEdit>(kBillType));
    // The code is shown but not typed; a new firm gets it from the save.
    SetItemReadOnly(kCode, true);
    AddDialogButton(*this, gui::IDOK, "OK", {16, 462, 120, 36}, 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {146, 462, 120, 36}, 162, 178);
    AddDialogButton(*this, kKeyboard, "", {276, 462, 60, 36}, 201, 332);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
}

// Carries the values both ways between controls and members. A new field needs a line here, one in
// OnInitDialog and one in OnOK, or its value is lost on the way.
void CFirmEditDlg::DoDataExchange(gui::DataExchange& dx) {
    dx.Text(kCode, code_);
    dx.Text(kOpis, opis_);
    dx.Text(kOpis2, opis2_);
    dx.Text(kBillType, billType_);
    dx.Check(kActive, active_);
    dx.Text(kNaziv, naziv_);
    dx.Text(kKonOsobe, konOsobe_);
    dx.Text(kAdresa, adresa_);
    dx.Text(kMjesto, mjesto_);
    dx.Text(kBrojPoste, brojPoste_);
    dx.Text(kTaxNumbers, taxNumbers_);
    dx.Text(kText2, text2_);
    dx.Text(kIban1, iban1_);
    dx.Text(kIban2, iban2_);
}

void CFirmEditDlg::OnInitDialog() {
    static const struct {
        int id;
        int chars;
    } limits[] = {
        {kOpis, 250},   {kOpis2, 250},    {kBillType, 3},    {kNaziv, 120},  {kKonOsobe, 120},
        {kAdresa, 120}, {kMjesto, 60},    {kBrojPoste, 40},  {kTaxNumbers, 60}, {kText2, 100},
        {kIban1, 40},   {kIban2, 40},
    };
    for (const auto& limit : limits) {
        LimitText(limit.id, limit.chars);
    }
    // The record must be set before the dialog runs, since it is read without a test for null. The
    // members are filled before the base class call below, as nothing else here brings them to the
    // controls.
    code_ = record->sifra_ps;
    opis_ = record->opis_ps;
    opis2_ = record->opis_ps2;
    billType_ = record->mt_t;
    naziv_ = record->naziv;
    konOsobe_ = record->kon_osobe;
    adresa_ = record->adresa;
    mjesto_ = record->mjesto;
    brojPoste_ = record->broj_poste;
    text2_ = record->text_2;
    // The first IBAN is kept in operater_ime, and OnOK writes it back there.
    iban1_ = record->operater_ime;
    active_ = record->aktivan;
    UnpackFirmText1(record->text_1, &taxNumbers_, &iban2_);
    if (mode != 0) {
        SetTitle("Unos nove firme");
        active_ = 1;
    } else {
        SetTitle("Izmjena postojeće firme");
    }
    gui::Dialog::OnInitDialog();
}

void CFirmEditDlg::OnOK() {
    UpdateData(true);
    if (opis_.empty()) {
        Message("Opis firme ??");
        FocusItem(kOpis);
        return;
    }
    // The caller's record changes only when the save succeeds, so that a list row and its record
    // never disagree.
    BusinessUnitRec rec = *record;
    // Fields that have no control in this dialog keep the values copied from the record.
    rec.aktivan = active_;
    StrCopyBounded(rec.sifra_ps, code_);
    StrCopyBounded(rec.opis_ps, opis_);
    StrCopyBounded(rec.opis_ps2, opis2_);
    StrCopyBounded(rec.mt_t, billType_);
    StrCopyBounded(rec.naziv, naziv_);
    StrCopyBounded(rec.kon_osobe, konOsobe_);
    StrCopyBounded(rec.adresa, adresa_);
    StrCopyBounded(rec.mjesto, mjesto_);
    StrCopyBounded(rec.broj_poste, brojPoste_);
    StrCopyBounded(rec.text_2, text2_);
    StrCopyBounded(rec.operater_ime, iban1_);
    StrCopyBounded(rec.text_1, PackFirmText1(taxNumbers_, TrimmedText(iban2_)));

    RefreshServerDateTime();
    // The save gets the address of rec, so what an insert fills in, such as the new firm's code,
    // is there for the copy into the record and for the log line.
    const auto save = [&](char* errmsg) {
        return mode != 0 ? QDbInsPoslSub(&g_dbConnection, &rec, errmsg)
                         : QDbUpdatePoslSub(&g_dbConnection, &rec, errmsg);
    };
    if (!SaveOrStayOpen(*this, save, SaveFailureLog::Yes)) {
        return;
    }
    *record = rec;
    std::string line(mode != 0 ? "Novi PS (Firma): " : "Izmjena PS (Firme): ");
    line += std::string("Šifra_PS=") + rec.sifra_ps + ", Opis_PS=" + rec.opis_ps + " , Aktivna" +
            std::to_string(rec.aktivan) + " -> Operater: " + g_currentOperator.id_radnika + " " +
            g_currentOperator.ime;
    MonthLog(line.c_str());
    // A result other than 0 makes the caller refresh: EditFirm redraws one row, NewFirm reloads
    // the list.
    EndDialog(1);
}

void CFirmEditDlg::OnCancel() { EndDialog(0); }

// ---- the firm selection (599) ----------------------------------------------------------------

CFirmSelectDlg::CFirmSelectDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Izbor firme (PS)");
    RemoveCloseBox();
    SetBackgroundColour(kBackground);
    // Fits the 800x600 screen; the list scrolls sideways to its wider columns.
    listCtrl_ = CreateListControl(kList, {10, 10, 770, 380});
    AddDialogButton(*this, gui::IDOK, "Ok", {10, 400, 110, 40}, 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {130, 400, 110, 40}, 162, 178);
    AddDialogButton(*this, kNew, "Nova", {250, 400, 110, 40}, 182, 183);
    AddDialogButton(*this, kEdit, "Izmjena", {370, 400, 110, 40}, 179, 181);

    UseAcceleratorTable();
    OnCommand(gui::kAccEnter, [this] { OnOK(); });
    OnCommand(gui::kAccEscape, [this] { OnCancel(); });
    OnCommand(gui::kAccF5, &CFirmSelectDlg::EditFirm);
    OnCommand(kEdit, &CFirmSelectDlg::EditFirm);
    OnCommand(kNew, &CFirmSelectDlg::NewFirm);
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*listCtrl_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*listCtrl_, -1); });
    connect(listCtrl_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnOK(); });
}

void CFirmSelectDlg::OnInitDialog() {
    RefreshServerDateTime();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetPs(&g_dbConnection, list_.get(), errmsg) == 0) {
        Message(errmsg);
        // After a failed load there are neither records nor columns; NewFirm adds the columns if a
        // firm is entered later.
        ListClear(list_.get());
    } else {
        InsertColumns();
        FillList();
    }
    gui::Dialog::OnInitDialog();
}

void CFirmSelectDlg::InsertColumns() {
    const ListColumn columns[] = {
        {ByLanguage("    Code PS", "    Šifra PS", "    Šifra PS"), 65},
        {ByLanguage("Name, Place", "Naziv firme, mjesto", "Naziv firme, Mjesto"), 400},
        {ByLanguage("Name 2", "Valasnik - naziv", "Vlasnik - Naziv"), 280},
        {ByLanguage("Tip of bill", "Tip racuna", "Tip racuna"), 80},
        {ByLanguage("Id Operater", "Id Operatera", "Id Operatera"), 100},
    };
    // The active icon is passed first and has index 0, the inactive one index 1; ShowRow chooses
    // between them.
    InsertListColumns(*listCtrl_, kIconActive, kIconInactive, 32, columns);
}

// Leaves out column 0: InsertItem writes the code, and the edit dialog cannot change it. The row
// keeps the address of rec, so rec must be a record held by list_, not a temporary one.
void CFirmSelectDlg::ShowRow(int row, const BusinessUnitRec& rec) {
    listCtrl_->SetItemText(row, 1, rec.opis_ps);
    listCtrl_->SetItemText(row, 2, rec.opis_ps2);
    listCtrl_->SetItemText(row, 3, rec.mt_t);
    listCtrl_->SetItemText(row, 4, rec.operater_id);
    listCtrl_->SetItemData(row, reinterpret_cast<std::intptr_t>(&rec));
    listCtrl_->SetItemImage(row, rec.aktivan != 0 ? 0 : 1);
}

void CFirmSelectDlg::FillList() {
    listCtrl_->DeleteAllItems();
    int row = 0;
    // Stays 0, the first row, when no code equals FirSifra. With the codes 01, 02, 03 and FirSifra
    // 02 it becomes 1.
    int current = 0;
    for (auto* rec = ListFirstAs<BusinessUnitRec>(list_.get()); rec != nullptr; rec = ListNextAs(rec), ++row) {
        listCtrl_->InsertItem(row, rec->sifra_ps);
        ShowRow(row, *rec);
        if (std::strcmp(rec->sifra_ps, g_registrySettings.FirSifra) == 0) {
            current = row;
        }
    }
    listCtrl_->SelectRow(row > 0 ? current : -1);
    if (row > 0) {
        listCtrl_->EnsureVisible(current);
    }
}

BusinessUnitRec* CFirmSelectDlg::SelectedFirm(int* row) {
    *row = ListCtrlSelIndex(*listCtrl_) - 1;
    // ListCtrlSelIndex counts from 1 and gives 0 without a selection, so *row is a list index or
    // -1.
    if (*row < 0) {
        Message(gui::kNoRowSelected);
        return nullptr;
    }
    return reinterpret_cast<BusinessUnitRec*>(listCtrl_->ItemData(*row));
}

void CFirmSelectDlg::OnOK() {
    int row = 0;
    const BusinessUnitRec* rec = SelectedFirm(&row);
    if (rec == nullptr) {
        return;
    }
    // An inactive firm is listed and can be edited, but it cannot become the current one; the
    // dialog stays open for another choice.
    if (rec->aktivan == 0) {
        Message("Poslovni subjekt je ne aktivan??");
        return;
    }
    RegistrySettings& rs = g_registrySettings;
    StrCopyBounded(rs.FirSifra, rec->sifra_ps);
    StrCopyBounded(rs.FirVlasnik, rec->opis_ps);
    StrCopyBounded(rs.FirVl2, rec->opis_ps2);
    StrCopyBounded(rs.TipRacuna, rec->mt_t);
    // The settings get what memory holds, so that the next start shows the same firm.
    SettingsStore& store = ProgramSettings();
    store.SetString("ZUK", "FirSifra", rs.FirSifra);
    store.SetString("ZUK", "FirVlasnik", rs.FirVlasnik);
    store.SetString("ZUK", "FirVl2", rs.FirVl2);
    store.SetString("ZUK", "TipRacuna", rs.TipRacuna);
    EndDialog(1);
}

void CFirmSelectDlg::OnCancel() { EndDialog(0); }

void CFirmSelectDlg::EditFirm() {
    int row = 0;
    BusinessUnitRec* rec = SelectedFirm(&row);
    if (rec == nullptr) {
        return;
    }
    CFirmEditDlg edit(this);
    edit.mode = 0;
    // The edit dialog writes into the list's own record, so redrawing this one row is enough after
    // a change.
    edit.record = rec;
    if (edit.DoModal() != 0) {
        ShowRow(row, *rec);
    }
    listCtrl_->SelectRow(row);
    listCtrl_->setFocus(Qt::OtherFocusReason);
}

void CFirmSelectDlg::NewFirm() {
    BusinessUnitRec rec{};
    CFirmEditDlg edit(this);
    edit.mode = 1;
    edit.record = &rec;
    if (edit.DoModal() == 0) {
        return;
    }
    // Releases the old records while the rows still carry their addresses, so no row's record may
    // be read before FillList has run.
    ListClear(list_.get());
    char errmsg[kErrMsgSize] = "";
    if (QDbGetPs(&g_dbConnection, list_.get(), errmsg) == 0) {
        Message(errmsg);
    }
    // The rows always follow the list: a row must never point at a released record.
    if (listCtrl_->ColumnCount() == 0) {
        // Needed when the first load failed and OnInitDialog skipped the columns; without the test
        // a second set would be added.
        InsertColumns();
    }
    // The selection goes to the stored current firm or the first row, not to the firm just added.
    FillList();
}
