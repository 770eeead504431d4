/*
 * Keeps the component master data: a list dialog that searches, picks, edits, deletes and prints,
 * and an edit dialog for a single component. The list owns the records in components_ and its rows
 * point into them, so each Refill replaces records and rows together. For an edit the list passes
 * a copy of the record to the edit dialog, which checks the input and fills that copy; the list
 * then saves it and takes it over only on success. Program settings carry the last values entered
 * from one new component to the next.
 */
#include "stock/component_dlgs.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/components.h"
#include "db/discounts.h"
#include "masterdata/edit_look.h"
#include "masterdata/group_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/flat_button.h"
#include "ui/format_list_ctrl.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

using gui::ColumnAlign;

constexpr int kColumns = 9;
constexpr int kReservedBelow = 50;
constexpr const char* kPrintEntries[] = {"", "Ispis komponenti (A4) ", "Ispis komponenti (POS)  "};
constexpr const char kOthers[] = "Others";

// The nine texts must stay in the order of kListColumns in the list dialog's constructor, and
// their number must agree with kColumns.
std::vector<std::string> RowTexts(const ItemRec& c) {
    return {c.sifra_robe,       c.roba,    c.jedinica_mjere,           FormatFixed(c.posto_poreza, 2, 9),
            c.sif_gr,           c.sif_pod, FormatFixed(c.kalo, 5, 9), c.roba_duzi_naziv,
            c.sifra_operatera};
}

int RowImage(const ItemRec& c) { return c.aktivna != 0 ? 0 : 1; }

}  // namespace

// Both conditions must hold: "49" is reserved and "50" is free, while "049" is free too, because
// it has three characters.
bool IsReservedComponentCode(const std::string& code) {
    return Utf8Length(code) < 3 && LeadingInt(code.c_str()) < kReservedBelow;
}

// The index is the position in kPrintEntries: 1 is the A4 print with report 006 and mode A, and 2
// is the POS print with report 005 and an empty mode.
void FillComponentPrintRequest(int index) {
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, "", "", true);
    StrCopyBounded(r.programCode, "001");
    StrCopyBounded(r.reportCode, index == 1 ? "006" : "005");
    StrCopyBounded(r.title, "ISPIS KOMPONENTI");
    StrCopyBounded(r.printMode, index == 1 ? "A" : "");
}

// ---- the list (536) -----------------------------------------------------------------------------

CComponentListDlg::CComponentListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    components_ = ListCreate();
    SetTitle("Izbornik komponenti");
    RemoveCloseBox();
    CreateEdit(kSearch, {10, 10, 250, 24});
    CreateStatic(kModeLabel, "Pretraživanje", {265, 12, 110, 22});
    CreateCheckBox(kAllRows, "Svi", {380, 10, 60, 24});
    static constexpr StockColumn kListColumns[kColumns] = {
        {"   Šifra", 80, ColumnAlign::Left},       {"Naziv", 150, ColumnAlign::Left},
        {"JM", 40, ColumnAlign::Right},            {"PDV", 60, ColumnAlign::Right},
        {"Grupa", 50, ColumnAlign::Right},         {"PodGr", 50, ColumnAlign::Right},
        {"Kalo", 80, ColumnAlign::Right},          {"Duži naziv", 200, ColumnAlign::Left},
        {"Id operatera", 80, ColumnAlign::Left},
    };
    list_ = AddStockList(*this, kList, {10, 40, 780, 420}, "background: rgb(240,255,240); color: rgb(50,50,50);",
                         kListColumns, ListRowHeight(ProgramSettings()));
    static constexpr StockButton kButtons[] = {
        {kNew, "Nova", 182, 332}, {kEdit, "Izmjena", 179, 332}, {kDelete, "Briši", 199, 200},
        {kKeyboard, "Keyboard", 201, 332},
    };
    AddStockButtons(*this, kButtons, 470);
    CreateComboBox(kPrintChoice, {415, 475, 190, 24});
    for (const char* entry : kPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    CFlatButton* exit = AddListButton(*this, gui::IDCANCEL, "Izlaz", {670, 470, 120, 34}, 162, 178);
    exit->SetColors(0xFFFFFF, 0xFFFF00, kLayoutIconLeft, 12);

    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kAllRows, [this] { Refill(ItemText(kSearch)); });
    // Qt emits clicked only for the user's own click and not for a state set by the program, so
    // setting the box in code starts no read.
    if (auto* allRows = ItemAs<QCheckBox>(kAllRows)) {
        connect(allRows, &QCheckBox::clicked, this, [this] { Command(kAllRows); });
    }
    OnCommand(gui::kAccKeypadPlus, [this] { OnNew(); });
    OnCommand(gui::kAccF5, [this] { OnEdit(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnCommand(gui::kAccEnter, [this] { OnOK(); });
    OnCommand(gui::kAccEscape, [this] { OnCancel(); });
    if (auto* search = ItemAs<QLineEdit>(kSearch)) {
        // textChanged also fires when the program sets the text. quiet_ tells the two apart, so
        // that only typing starts a search here.
        connect(search, &QLineEdit::textChanged, this, [this] {
            if (!quiet_) {
                OnSearchChanged();
            }
        });
    }
    // In picker mode a double click chooses the component; otherwise it opens the edit.
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) {
        if (m_bPicker != 0) {
            OnPick();
        } else {
            OnEdit();
        }
    });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
    UseAcceleratorTable();
}

CComponentListDlg::~CComponentListDlg() { ListDestroy(&components_); }

void CComponentListDlg::OnInitDialog() {
    ApplyDialogColours(*this, 0x84BEC7, 0xD94D07);  // RGB(199,190,132), text RGB(7,77,217)
    LimitText(kSearch, 27);
    // Searching by code is the mode until a first typed character decides otherwise, so the start
    // filter set below is looked up as a code.
    m_bByCode = 1;
    gui::Dialog::OnInitDialog();
    SetSearchQuiet(m_sStartFilter);
    // Has to be called here, because the quiet setting of the search field has just suppressed the
    // read that a changed text would start.
    Refill(m_sStartFilter);
    FocusItem(kSearch);
}

void CComponentListDlg::SetSearchQuiet(const std::string& text) {
    quiet_ = true;
    SetItemText(kSearch, text);
    quiet_ = false;
}

// Returns 1 after a successful read and 0 after a failure, when the old records and rows stay in
// place. A text of spaces alone counts as no filter and reads the whole list; any other text goes
// to the filtered read with the current mode.
int CComponentListDlg::Refill(const std::string& text) {
    m_bAllRows = IsChecked(kAllRows) ? 1 : 0;
    // Read into a list of its own: the rows shown point into the old one until the new one is in.
    ListAnchor* read = ListCreate();
    char errmsg[kErrMsgSize] = "";
    const int ok = TrimmedText(text).empty()
                       ? QDbGetKomponente(&g_dbConnection, read, 0, m_bAllRows, errmsg)
                       : QDbGetTraKompon(&g_dbConnection, read, 0, text.c_str(), m_bByCode, m_bAllRows, errmsg);
    if (ok == 0) {
        ListDestroy(&read);
        Message(errmsg);
        return 0;
    }
    // FillList must follow at once, since the rows on screen still point into the destroyed
    // records until it has replaced them.
    ListDestroy(&components_);
    components_ = read;
    FillList();
    return 1;
}

void CComponentListDlg::FillList() {
    ShowRecords<ItemRec>(*list_, components_, RowTexts, RowImage, m_nSelIndex, m_nSelIndex + 1);
}

void CComponentListDlg::ShowRow(int row, const ItemRec& rec) { ShowRowTexts(*list_, row, RowTexts(rec), RowImage(rec)); }

// The pointer leads into components_, so it must not be used after Refill has destroyed that list.
ItemRec* CComponentListDlg::SelectedComponent() const { return SelectedRecord<ItemRec>(*list_); }

void CComponentListDlg::OnSearchChanged() {
    const std::string text = ItemText(kSearch);
    const PickerSearch search = PickerSearchOf(text);
    // The field is cleared quietly and the list read once by hand; without quiet_ the clearing
    // would start a search of its own.
    if (search.emptied) {
        SetSearchQuiet("");
        Refill("");
        return;
    }
    // The first character settles whether the search goes by code or by name, and longer texts
    // keep that mode. The length is counted in characters, so a first letter such as "Š", two
    // bytes in UTF-8, still counts as one.
    if (Utf8Length(text) == 1) {
        m_bByCode = search.byCode ? 1 : 0;
        SetItemText(kModeLabel, search.byCode ? "Po šifri" : "Po nazivu");
    }
    Refill(text);
}

// Serves both new and changed components. The edit dialog only fills the record; the database is
// written here once the dialog has ended with a value other than 0. If the save fails, the copy is
// dropped and the row keeps its stored values.
void CComponentListDlg::EditComponent(bool isNew) {
    const int row = list_->SelectedRow();
    ItemRec* node = SelectedComponent();
    if (!isNew && node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // The edit dialog works on a copy: the list keeps the stored values until the save succeeded.
    auto rec = std::make_unique<ItemRec>();
    if (isNew) {
        SetSearchQuiet("");
    } else {
        *rec = *node;
    }
    CComponentEditDlg dlg(this);
    dlg.m_pRec = rec.get();
    dlg.m_bNew = isNew ? 1 : 0;
    dlg.m_sMtCode = m_sMtCode;
    dlg.m_sMtCaption = m_sMtCaption;
    if (dlg.DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveKomponen(&g_dbConnection, rec.get(), isNew ? 1 : 0, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (isNew) {
        Llog("KomponenteList_new   :%s:%s (%s)", rec->sifra_robe, g_currentOperator.ime,
             g_currentOperator.id_radnika);
        m_nSelIndex = 0;
        Refill(row >= 0 ? std::string(rec->sifra_robe) : std::string());
        return;
    }
    *node = *rec;
    // No new read is needed after a change: node still points into the current list and has just
    // received the saved values, so redrawing its one row is enough.
    ShowRow(row, *node);
    list_->SelectRow(row);
    Llog("KomponenteList_change:%s:%s (%s)", rec->sifra_robe, g_currentOperator.ime, g_currentOperator.id_radnika);
}

void CComponentListDlg::OnDelete() {
    const int row = list_->SelectedRow();
    const ItemRec* node = SelectedComponent();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // An active component cannot be deleted; it first has to be made inactive in the edit dialog.
    if (node->aktivna != 0) {
        Message("Aktivnu komponentu ne možete obrisati ??");
        return;
    }
    if (!AskYesNo(StrPrintf("Dali želite obrisati: %s  %s", node->sifra_robe, node->roba), gui::Icon::Stop, false)) {
        FocusItem(kSearch);
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelStaKompon(&g_dbConnection, node->id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // The log entry must come before Refill, which destroys the list that node belongs to.
    Llog("KomponenteList_del   :%s:%s (%s)", node->sifra_robe, g_currentOperator.ime, g_currentOperator.id_radnika);
    // The row before the deleted one; after the first row the new first row.
    m_nSelIndex = std::max(row - 1, 0);
    Refill(ItemText(kSearch));
}

// The result is passed in m_nSelectedId, not in the dialog's return value, which is 0 for a pick
// and for a cancel alike. An empty list gives -1, the same as OnCancel; a filled list without a
// selected row keeps the dialog open.
void CComponentListDlg::OnPick() {
    if (list_->ItemCount() == 0) {
        m_nSelectedId = -1;
        EndDialog(0);
        return;
    }
    const ItemRec* node = SelectedComponent();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    m_nSelectedId = node->id;
    EndDialog(0);
}

// Enter arrives here as well; outside picker mode it does nothing and the list stays open.
void CComponentListDlg::OnOK() {
    if (m_bPicker != 0) {
        OnPick();
    }
}

void CComponentListDlg::OnCancel() {
    m_nSelectedId = -1;
    EndDialog(0);
}

void CComponentListDlg::OnPrintChoice(int index) {
    // Index 0 is the blank entry and starts nothing; with three entries only 1 and 2 pass.
    if (index <= 0 || index >= static_cast<int>(std::size(kPrintEntries))) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis koponenti") != 1) {
        return;
    }
    RefreshServerDateTime();
    FillComponentPrintRequest(index);
    SendReportRequest(*this);
}

// ---- the edit (538) -----------------------------------------------------------------------------

CComponentEditDlg::CComponentEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Komponente nova / izmjena");
    RemoveCloseBox();
    const struct {
        int id;
        const char* label;
        int width;
        int limit;
    } texts[] = {
        {kCode, "Šifra:", 120, 10},          {kName, "Naziv:", 260, 25}, {kLongName, "Naziv duži:", 420, 45},
        {kUnit, "Jedinica mjere:", 60, 3}, {kSubgroup, "Pod grupa:", 80, 5},
    };
    // y moves down with every row: five text fields at 30 each bring it from 10 to 160, where the
    // shrinkage field goes. A row added to texts shifts everything below it.
    int y = 10;
    for (const auto& t : texts) {
        AddLabel(this, t.label, {10, y, 140, 22});
        AttachControl(t.id, new CAlnumEdit(t.limit), {160, y, t.width, 24});
        y += 30;
    }
    AddLabel(this, "Kalo:", {10, y, 140, 22});
    AttachControl(kShrinkage, new CNumericEdit(3, 5), {160, y, 120, 24});
    y += 30;
    AddLabel(this, "PDV[%]:", {10, y, 140, 22});
    AttachControl(kVat, new CNumericEdit(-5, 2), {160, y, 120, 24});
    y += 30;
    CreateButton(kGroupButton, "Grupa", {10, y, 140, 26});
    CreateEdit(kGroup, {160, y, 120, 24});
    SetItemReadOnly(kGroup, true);
    y += 32;
    CreateButton(kCostCentreButton, "Mjesto troška (MT):", {10, y, 140, 26});
    CreateEdit(kCostCentre, {160, y, 80, 24});
    SetItemReadOnly(kCostCentre, true);
    CreateStatic(kCostCentreCaption, "", {250, y, 330, 22});
    y += 32;
    CreateCheckBox(kActive, "Aktivna:", {10, y, 150, 24});
    AddListButton(*this, kKeyboard, "Keyboard", {460, y, 120, 34}, 201, 332);
    y += 40;
    AddEditButtons(*this, y);
    OnCommand(kGroupButton, [this] { OnGroup(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
}

void CComponentEditDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ItemRec& r = *m_pRec;
    SetTitle(m_bNew != 0 ? "NOVA KOMPONENTA" : "IZMJENA KOMPONENTE");
    // The code can be typed only for a new component; for an existing one it is fixed.
    SetItemReadOnly(kCode, m_bNew == 0);
    if (m_bNew != 0) {
        SettingsStore& settings = ProgramSettings();
        // Proposes the number after the last one used: a stored 10000, which is also the default,
        // gives 10001. The user can still type another code.
        const int last = LeadingInt(settings.GetString(kOthers, "sLastKomp", "10000").c_str());
        StrCopyBounded(r.sifra_robe, std::to_string(last + 1));
        StrCopyBounded(r.jedinica_mjere, settings.GetString(kOthers, "sLastJmKomp", ""));
        StrCopyBounded(r.sif_gr, settings.GetString(kOthers, "sLastGrupaKomp", ""));
        StrCopyBounded(r.sif_pod, settings.GetString(kOthers, "sLastPodGrupaKomp", ""));
        r.kalo = TypedNumber(settings.GetString(kOthers, "sLastKaloKomp", ""));
        r.roba[0] = r.roba_duzi_naziv[0] = r.plu[0] = '\0';
        r.aktivna = 1;
        StrCopyBounded(r.sifra_operatera, g_currentOperator.id_radnika);
    }
    char errmsg[kErrMsgSize] = "";
    double consumptionTax = 0;
    // The VAT rate is taken from the group for existing components too, and replaces the one in
    // the record. A failed read is reported, but the dialog opens all the same.
    if (QDbGetGroupTax(&g_dbConnection, r.sif_gr, &r.posto_poreza, &consumptionTax, errmsg) == 0) {
        Message(errmsg);
    }
    r.posto_potrosnje = 0;
    // A cost centre handed over by the caller replaces the one in the record. It is written to the
    // record here because OnOK does not read that field back.
    if (!m_sMtCode.empty()) {
        StrCopyBounded(r.sifra_mjesta_troska, m_sMtCode);
        SetItemText(kCostCentreCaption, m_sMtCaption);
    }
    EnableItem(kCostCentreButton, false);
    SetItemText(kCode, r.sifra_robe);
    SetItemText(kName, r.roba);
    SetItemText(kLongName, r.roba_duzi_naziv);
    SetItemText(kUnit, r.jedinica_mjere);
    SetItemText(kGroup, r.sif_gr);
    SetItemText(kSubgroup, r.sif_pod);
    SetItemText(kShrinkage, TrimmedText(FormatFixedComma(r.kalo, 9, 5)));
    SetItemText(kVat, TrimmedText(FormatFixedComma(r.posto_poreza, 9, 2)));
    SetItemText(kCostCentre, r.sifra_mjesta_troska);
    SetCheck(kActive, r.aktivna != 0);
    FocusItem(m_bNew != 0 ? kCode : kName);
}

void CComponentEditDlg::OnGroup() {
    CGroupListDlg picker(this);
    picker.m_bPickMode = 1;
    StrCopyBounded(picker.m_szPreset, ItemText(kGroup));
    // The picker returns its choice through this global. Emptying it first means that closing the
    // picker without a choice is seen as empty below and not as an earlier pick.
    SelectedGroupCode[0] = '\0';
    picker.DoModal();
    if (TrimmedText(std::string(SelectedGroupCode)).empty()) {
        return;
    }
    // Only the fields change here; the record gets the group and its VAT rate in OnOK.
    SetItemText(kGroup, SelectedGroupCode);
    double vat = 0;
    double consumptionTax = 0;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetGroupTax(&g_dbConnection, SelectedGroupCode, &vat, &consumptionTax, errmsg) == 0) {
        Message(errmsg);
    }
    SetItemText(kVat, TrimmedText(FormatFixedComma(vat, 9, 2)));
}

// All checks come before the first write to the record, so a refused input leaves m_pRec unchanged
// and the dialog open. Code, name and unit must not be blank, and a reserved code is turned down:
// "49" fails and "50" passes.
void CComponentEditDlg::OnOK() {
    const std::string code = TrimmedText(ItemText(kCode));
    if (code.empty()) {
        Message("Prazna šifra !!!!");
        return;
    }
    if (IsReservedComponentCode(code)) {
        Message("Šifra manja od 50 je rezervirana za KEUB !!");
        return;
    }
    const std::string name = TrimmedText(ItemText(kName));
    if (name.empty()) {
        Message("Prazna naziv robe !!!!");
        return;
    }
    const std::string unit = TrimmedText(ItemText(kUnit));
    if (unit.empty()) {
        Message("Prazna jedinica mjere !!!!");
        return;
    }
    ItemRec& r = *m_pRec;
    StrCopyBounded(r.sifra_robe, code);
    StrCopyBounded(r.roba, name);
    StrCopyBounded(r.jedinica_mjere, unit);
    StrCopyBounded(r.roba_duzi_naziv, ItemText(kLongName));
    StrCopyBounded(r.sif_pod, ItemText(kSubgroup));
    StrCopyBounded(r.sif_gr, ItemText(kGroup));
    r.kalo = TypedNumber(ItemText(kShrinkage));
    r.posto_poreza = TypedNumber(ItemText(kVat));
    // Stays zero for components, as OnInitDialog also sets it; the rate read with the group's VAT
    // is not used.
    r.posto_potrosnje = 0;
    r.aktivna = IsChecked(kActive) ? 1 : 0;
    // Only a new component moves the remembered values, so changing an old one does not disturb
    // the numbering. If the user typed 20500 as the code, the next new component is offered 20501.
    if (m_bNew != 0) {
        SettingsStore& settings = ProgramSettings();
        settings.SetString(kOthers, "sLastKomp", r.sifra_robe);
        settings.SetString(kOthers, "sLastJmKomp", r.jedinica_mjere);
        settings.SetString(kOthers, "sLastGrupaKomp", r.sif_gr);
        settings.SetString(kOthers, "sLastPodGrupaKomp", r.sif_pod);
        settings.SetString(kOthers, "sLastKaloKomp", StrPrintf("%9.5f", r.kalo));
    }
    // The value 1 tells EditComponent to save the record; nothing has been written to the database
    // yet.
    EndDialog(1);
}
