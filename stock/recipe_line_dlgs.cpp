/*
 * Runs two dialogs over the lines of one recipe version, a searchable list and the editor of a
 * single line, and fills the print request for the list. Refill reads the rows from the database
 * by the search text, by a component or for the whole version, and swaps them into lines_, which
 * feeds the list control. Adding or changing a line hands the editor a copy of the record; the
 * list dialog saves that copy after the editor returns nonzero. The caller has to set the version
 * before the list dialog opens, and the record before the editor opens. The search edit reacts to
 * text and to focus, so code that changes its text mostly does so under the quiet_ flag.
 */
#include "stock/recipe_line_dlgs.h"

#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/single_rows.h"
#include "masterdata/edit_look.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/gui/accelerators.h"
#include "stock/component_dlgs.h"
#include "stock/recipe_version_dlgs.h"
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
// OnKeubColumn refuses these two columns, because the KEUB calculation fills them itself.
constexpr int kKeubTotalComponents = 0;
constexpr int kKeubTotalProducts = 12;

// The position of an entry is its print index: FillRecipeLinesPrintRequest switches on 1, 2, 4, 5
// and 7, and the blank entry and the two separators at 0, 3 and 6 print nothing. Inserting or
// moving an entry means changing that switch as well.
const char* const kPrintEntries[] = {
    "",
    "Ispis normativa po šifri (A4) ",
    "Ispis normativa po šifri (POS)  ",
    "--",
    "Ispis normativa po nazivu (A4) ",
    "Ispis normativa po nazivu (POS)  ",
    "..",
    "Ispis proizvoda sa istom kompon. (A4)",
};

// The order of the texts must match kListColumns in the dialog's constructor, and their number
// kColumns.
std::vector<std::string> RowTexts(const RecipeLineRec& l) {
    return {l.sifra_artikla,     l.naziv_artikla,    l.jedinica_mjere_artikla,
            l.sifra_komponente,  l.naziv_komponente, l.jedinica_mjere_komponente,
            FormatFixed(l.udio_komponente, 8, 16), FormatFixed(l.kalo, 5, 9), l.sifra_operatera};
}

// Image 0 marks an active line, image 1 an inactive one.
int RowImage(const RecipeLineRec& l) { return l.aktivan != 0 ? 0 : 1; }

// The format needs four %s, filled in this order: article code, component code, operator name,
// operator id.
void LogLine(const char* format, const RecipeLineRec& l) {
    Llog(format, l.sifra_artikla, l.sifra_komponente, g_currentOperator.ime, g_currentOperator.id_radnika);
}

}  // namespace

// Picks the report by print index and fills g_reportRequest. Both refusals come before the first
// write, so a false result leaves the request as it was. Example: index 5 gives report "007" with
// byCode "0" and a false last flag, while index 4 gives "008" with the same byCode and a true
// flag, which the three A4 entries share.
bool FillRecipeLinesPrintRequest(int index, const RecipeVersionRec& version, const std::string& caption,
                                 const std::string& searchText, const std::string& componentCode) {
    const char* report = nullptr;
    const char* byCode = "";
    switch (index) {
    case 1: report = "008"; byCode = "1"; break;
    case 2: report = "007"; byCode = "1"; break;
    case 4: report = "008"; byCode = "0"; break;
    case 5: report = "007"; byCode = "0"; break;
    case 7: report = "011"; break;
    default: return false;
    }
    // Entry 7 prints the articles that share one component, so it has no meaning without a
    // component code.
    if (index == 7 && TrimmedText(componentCode).empty()) {
        return false;
    }
    FillRecipePrintRequest(version, caption, report, byCode, index == 1 || index == 4 || index == 7);
    StrCopyBounded(g_reportRequest.key1, searchText);
    if (index == 7) {
        StrCopyBounded(g_reportRequest.param[5], componentCode);
    }
    return true;
}

// ---- the lines (541) ----------------------------------------------------------------------------

CRecipeLinesDlg::CRecipeLinesDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // The destructor and the first successful Refill both destroy lines_, so it starts as an empty
    // list.
    lines_ = ListCreate();
    SetTitle("Normativi");
    RemoveCloseBox();
    CreateEdit(kSearch, {10, 10, 220, 24});
    LimitText(kSearch, 25);
    CreateStatic(kModeLabel, "Pretraživanje", {235, 12, 100, 22});
    CreateCheckBox(kAllRows, "Svi", {340, 10, 55, 24});
    CreateStatic(kVersionLabel, "", {400, 12, 390, 22});
    CreateEdit(kCostCentre, {10, 40, 80, 24});
    SetItemReadOnly(kCostCentre, true);
    CreateStatic(kCaption, "", {95, 42, 300, 22});
    CreateEdit(kComponentCode, {470, 40, 110, 24});
    LimitText(kComponentCode, 10);
    CreateButton(kComponentButton, "Komponenta ?", {585, 39, 120, 26});
    // Same column order as RowTexts; a column added here needs its text there.
    static constexpr StockColumn kListColumns[kColumns] = {
        {"   Šifra artikla", 80, ColumnAlign::Left},    {"Naziv artikla", 150, ColumnAlign::Left},
        {"JM artikla", 40, ColumnAlign::Right},         {"Šifra komponenete", 80, ColumnAlign::Right},
        {"Naziv komponente", 150, ColumnAlign::Right},  {"JM komponenete", 40, ColumnAlign::Right},
        {"Udio komponente", 100, ColumnAlign::Right},   {"Kalo po uporabi", 100, ColumnAlign::Left},
        {"Id operatera", 80, ColumnAlign::Left},
    };
    list_ = AddStockList(*this, kList, {10, 72, 780, 380}, "background: rgb(193,255,193); color: rgb(50,50,50);",
                         kListColumns, 0);
    static constexpr StockButton kButtons[] = {
        {kNew, "Novi", 182, 332}, {kEdit, "Izmjena", 179, 332}, {kDelete, "Briši", 199, 200},
        {kKeyboard, "Keyboard", 201, 332},
    };
    AddStockButtons(*this, kButtons, 462);
    AddLabel(this, "Ispis normativa djelomično (Pretraživanje)", {415, 458, 262, 18});
    CreateComboBox(kPrintChoice, {415, 478, 250, 24});
    for (const char* entry : kPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    AddListButton(*this, gui::IDCANCEL, "Izlaz", {680, 462, 110, 34}, 162, 178);

    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kComponentButton, [this] { OnComponentLines(); });
    OnCommand(kAllRows, [this] { OnSearchChanged(); });
    if (auto* allRows = ItemAs<QCheckBox>(kAllRows)) {
        // Qt emits clicked for a user's click but not for a setChecked call, so setting the box
        // from code does not refill the list.
        connect(allRows, &QCheckBox::clicked, this, [this] { Command(kAllRows); });
    }
    if (auto* search = ItemAs<QLineEdit>(kSearch)) {
        // textChanged also fires when the program sets the text. The quiet_ test keeps those
        // changes from starting a Refill of their own.
        connect(search, &QLineEdit::textChanged, this, [this] {
            if (!quiet_) {
                OnSearchChanged();
            }
        });
    }
    // The signal covers the whole application, hence the comparison with the search edit. The null
    // test matters because now is null when the focus leaves the application.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now == Item(kSearch)) {
            OnSearchFocus();
        }
    });
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnRowClicked(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnEdit(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

CRecipeLinesDlg::~CRecipeLinesDlg() { ListDestroy(&lines_); }

void CRecipeLinesDlg::OnInitDialog() {
    ApplyDialogColours(*this, 0xAACD66, 0x000000);  // RGB(102,205,170)
    gui::Dialog::OnInitDialog();
    const RecipeVersionRec& v = *m_pVersion;
    char label[160];
    std::snprintf(label, sizeof label, "ID=%d, Od datuma: %s / %s", v.arhivski_broj, v.datum_vrijeme, v.text_1);
    SetItemText(kVersionLabel, label);
    SetItemText(kCostCentre, v.mjesto_troska);
    SetItemText(kCaption, m_sMtCaption);
    // Cleared quietly, so that the list is read once, by the Refill at the end, after the
    // component code is blank too.
    SetSearchQuiet("");
    SetItemText(kComponentCode, "");
    Refill();
}

// Sets the search text without running OnSearchChanged. The caller must then set m_bByCode itself
// if it matters, and call Refill to bring the list in line with the text.
void CRecipeLinesDlg::SetSearchQuiet(const std::string& text) {
    quiet_ = true;
    SetItemText(kSearch, text);
    quiet_ = false;
}

// Reads the rows into a new list and replaces lines_ only when the read succeeds. On failure it
// shows the message and returns 0, and the old rows stay in place. Record pointers taken from
// SelectedLine before a successful Refill must not be used after it.
int CRecipeLinesDlg::Refill() {
    m_bAllRows = IsChecked(kAllRows) ? 1 : 0;
    // These two steps keep the mode and the field in agreement: with the mode off the code is
    // blanked, and with a blank code the mode goes off. Afterwards m_bCompMode is nonzero only if
    // component has text.
    if (m_bCompMode == 0) {
        SetItemText(kComponentCode, "");
    }
    const std::string component = TrimmedText(ItemText(kComponentCode));
    if (component.empty()) {
        m_bCompMode = 0;
    }
    const std::string text = ItemText(kSearch);
    const RecipeVersionRec& v = *m_pVersion;
    ListAnchor* read = ListCreate();
    char errmsg[kErrMsgSize] = "";
    int ok = 0;
    // Typed text wins over component mode, which in turn wins over the full listing. A text of
    // blanks counts as none. The component query takes no m_bAllRows, so the check box has no
    // effect on it.
    if (!TrimmedText(text).empty()) {
        ok = QDbGetTraNorm(&g_dbConnection, read, v.arhivski_broj, v.mjesto_troska, text.c_str(), m_bByCode,
                           m_bAllRows, errmsg);
    } else if (m_bCompMode != 0) {
        ok = QDbGetKompNorm(&g_dbConnection, read, v.arhivski_broj, v.mjesto_troska, component.c_str(), errmsg);
    } else {
        ok = QDbGetNormativi(&g_dbConnection, read, v.arhivski_broj, v.mjesto_troska, m_bAllRows, errmsg);
    }
    if (ok == 0) {
        ListDestroy(&read);
        Message(errmsg);
        return 0;
    }
    ListDestroy(&lines_);
    lines_ = read;
    ShowRecords<RecipeLineRec>(*list_, lines_, RowTexts, RowImage, m_nSelIndex, m_nSelIndex);
    return 1;
}

// Rewrites one row from its record, without reading the database again.
void CRecipeLinesDlg::ShowRow(int row, const RecipeLineRec& rec) {
    ShowRowTexts(*list_, row, RowTexts(rec), RowImage(rec));
}

RecipeLineRec* CRecipeLinesDlg::SelectedLine() const { return SelectedRecord<RecipeLineRec>(*list_); }

// The first character decides between search by code and by name, and later characters keep that
// choice. Deleting back to one character decides again, while pasting several at once keeps the
// previous mode.
void CRecipeLinesDlg::OnSearchChanged() {
    const std::string text = ItemText(kSearch);
    const PickerSearch search = PickerSearchOf(text);
    if (search.emptied) {
        SetSearchQuiet("");
    } else if (Utf8Length(text) == 1) {
        m_bByCode = search.byCode ? 1 : 0;
        SetItemText(kModeLabel, search.byCode ? "Po šifri" : "Po nazivu");
    }
    Refill();
}

// Also runs when the program moves the focus here, as OnDelete does after a "no", so a component
// listing then gives way to the version's lines.
void CRecipeLinesDlg::OnSearchFocus() {
    m_bCompMode = 0;
    SetItemText(kComponentCode, "");
    Refill();
}

// Only offers the code for the component button; the list does not change yet. Outside component
// mode the next Refill blanks the code again.
void CRecipeLinesDlg::OnRowClicked() {
    if (const RecipeLineRec* line = SelectedLine()) {
        SetItemText(kComponentCode, line->sifra_komponente);
    }
}

void CRecipeLinesDlg::OnComponentLines() {
    // The search text must go first, since Refill prefers it to the component. It must go quietly:
    // OnSearchChanged would call Refill while the mode is still off, which blanks the component
    // code before the next line reads it.
    SetSearchQuiet("");
    m_bCompMode = TrimmedText(ItemText(kComponentCode)).empty() ? 0 : 1;
    Refill();
}

// Shared by OnNew and OnEdit, which set m_bNew first. The selected record changes only after the
// editor was confirmed and the save succeeded; a cancel or a failed save leaves it untouched.
void CRecipeLinesDlg::EditLine() {
    const bool isNew = m_bNew != 0;
    // No line is added from a component listing; the call returns without a message.
    if (isNew && m_bCompMode != 0) {
        return;
    }
    const int row = list_->SelectedRow();
    RecipeLineRec* node = SelectedLine();
    if (!isNew && node == nullptr) {
        Message("Odaberite stavku ??");
        return;
    }
    // The line dialog works on a copy; a new line starts from the selected row's article.
    auto rec = std::make_unique<RecipeLineRec>();
    if (node != nullptr) {
        *rec = *node;
    }
    // The copy may carry another line's identity, so the id is zeroed and the version, cost centre
    // and flags are set afresh. Without a selected row the record starts zeroed and the article
    // has to be picked in the editor.
    if (isNew) {
        rec->id = 0;
        rec->arhivski_broj = m_pVersion->arhivski_broj;
        StrCopyBounded(rec->sifra_mjesta_troska, m_pVersion->mjesto_troska);
        rec->promjenjivost = 1;
        rec->aktivan = 1;
    }
    SetItemText(kComponentCode, rec->sifra_komponente);
    CRecipeLineDlg dlg(this);
    dlg.m_pRec = rec.get();
    dlg.m_bNew = m_bNew;
    // Status "K" marks a KEUB version, in which the editor offers the book's columns instead of
    // the component list.
    dlg.m_bKeub = std::string(m_pVersion->status) == "K" ? 1 : 0;
    if (dlg.DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveNormativi(&g_dbConnection, rec.get(), m_bNew, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (isNew) {
        LogLine("KomponenteList_new: Art=%s / Kom=%s:%s (%s)", *rec);
        // With a row selected, the list is narrowed to the article of the new line. m_bByCode is
        // set here because the quiet change bypasses OnSearchChanged, which would otherwise choose
        // the mode.
        if (row >= 0) {
            m_nSelIndex = row;
            m_bByCode = 1;
            SetSearchQuiet(rec->sifra_artikla);
        } else {
            m_nSelIndex = 0;
        }
        Refill();
        return;
    }
    *node = *rec;
    // A change rewrites just its own row and keeps the list, the search and the selection as they
    // are.
    ShowRow(row, *node);
    list_->EnsureVisible(row);
    list_->SelectRow(row);
    LogLine("KomponenteList_change: Art=%s / Kom=%s:%s (%s)", *rec);
}

void CRecipeLinesDlg::OnDelete() {
    const int row = list_->SelectedRow();
    const RecipeLineRec* node = SelectedLine();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // A line can be deleted only once its share is 0. A line with a share of 0.25 must first be
    // edited to 0, which the editor accepts.
    if (node->udio_komponente != 0) {
        Message("Udio komponente mora biti jednak nuli ??");
        return;
    }
    char question[512];
    std::snprintf(question, sizeof question, "Dali želite obrisati: %s  %s / %s  %s", node->sifra_artikla,
                  node->naziv_artikla, node->sifra_komponente, node->naziv_komponente);
    if (!AskYesNo(question, gui::Icon::Stop, false)) {
        FocusItem(kSearch);
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelStaNormat(&g_dbConnection, node->id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // Logged before Refill, because node belongs to the list that Refill destroys.
    Llog("NormativiList_del:  %s  %s / %s  %s", node->sifra_artikla, node->naziv_artikla, node->sifra_komponente,
         node->naziv_komponente);
    // Selects the row above the deleted one: row 5 gives 4, and row 0 stays 0.
    m_nSelIndex = std::max(row - 1, 0);
    Refill();
}

void CRecipeLinesDlg::OnPrintChoice(int index) {
    // Drops the blank entry 0 and a negative index for no selection, leaving 1 to 7 of the eight
    // entries.
    if (index <= 0 || index >= static_cast<int>(std::size(kPrintEntries))) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis normativa") != 1) {
        return;
    }
    RefreshServerDateTime();
    // False for a separator, or for entry 7 without a component code; then nothing is sent.
    if (FillRecipeLinesPrintRequest(index, *m_pVersion, m_sMtCaption, ItemText(kSearch),
                                    TrimmedText(ItemText(kComponentCode)))) {
        SendReportRequest(*this);
    }
}

// ---- one line (542) -----------------------------------------------------------------------------

CRecipeLineDlg::CRecipeLineDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Normativi edit");
    RemoveCloseBox();
    AddLabel(this, "Mjesto troška:", {10, 10, 120, 22});
    CreateEdit(kCostCentre, {135, 10, 80, 24});
    AddLabel(this, "ID normativa:", {230, 10, 100, 22});
    CreateEdit(kVersion, {335, 10, 60, 24});
    AddLabel(this, "Operater:", {410, 10, 80, 22});
    CreateEdit(kOperator, {495, 10, 80, 24});
    CreateButton(kArticleButton, "ARTIKAL", {10, 44, 120, 26});
    CreateEdit(kArticleCode, {135, 45, 120, 24});
    CreateEdit(kArticleName, {260, 45, 250, 24});
    CreateEdit(kArticleUnit, {515, 45, 60, 24});
    CreateButton(kComponentButton, "KOMPONENTA", {10, 78, 120, 26});
    CreateComboBox(kKeubColumn, {10, 112, 300, 24});
    CreateEdit(kComponentCode, {135, 79, 120, 24});
    CreateEdit(kComponentName, {260, 79, 250, 24});
    CreateEdit(kComponentUnit, {515, 79, 60, 24});
    // Codes, names and units cannot be typed. They change only through the two pickers or the KEUB
    // column, which keeps each code together with its name and unit.
    for (int id : {kCostCentre, kVersion, kOperator, kArticleCode, kArticleName, kArticleUnit, kComponentCode,
                   kComponentName, kComponentUnit}) {
        SetItemReadOnly(id, true);
    }
    CreateStatic(kKeubHelp,
                 "Izbor komponente KEUB-a\nSluži isključivo za ispunjavanje knjige KEUB-a i ne knjiži uporabu u "
                 "komponentu normativa. Šifre komponenti KEUB-a su od 1-19 i odgovaraju koloni u knjizi. ",
                 {320, 112, 270, 66});
    if (auto* help = ItemAs<QLabel>(kKeubHelp)) {
        help->setWordWrap(true);
    }
    AddLabel(this, "Udio komponente:", {10, 186, 150, 22});
    auto* share = new CNumericEdit(-7, 8);
    share->ModifyFlags(0, CNumericBehavior::NumAutoDecimalPoint);
    AttachControl(kShare, share, {165, 186, 160, 24});
    AddLabel(this, "Kalo komponente:", {10, 216, 150, 22});
    auto* shrinkage = new CNumericEdit(5, 2);
    shrinkage->ModifyFlags(0, CNumericBehavior::NumAutoDecimalPoint);
    AttachControl(kShrinkage, shrinkage, {165, 216, 100, 24});
    AddLabel(this, "[%]", {270, 216, 40, 22});
    AddListButton(*this, kKeyboard, "Keyboard", {455, 250, 120, 34}, 201, 332);
    AddEditButtons(*this, 250);

    OnCommand(kArticleButton, [this] { OnArticle(); });
    OnCommand(kComponentButton, [this] { OnComponent(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnPrintChoiceClosed(*this, kKeubColumn, [this](int column) { OnKeubColumn(column); });
}

void CRecipeLineDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    RecipeLineRec& r = *m_pRec;
    SetTitle(m_bNew != 0 ? "NOVI NORMATIV " : "IZMJENA NORMATIVA");
    // A new line keeps the article copied from the selected row but starts with no component and
    // zero amounts, under the current operator. A changed line keeps its stored operator, since
    // OnOK writes the shown one back.
    if (m_bNew != 0) {
        StrCopyBounded(r.sifra_operatera, g_currentOperator.id_radnika);
        r.udio_komponente = 0;
        r.kalo = 0;
        r.aktivan = 1;
        r.sifra_komponente[0] = r.naziv_komponente[0] = r.jedinica_mjere_komponente[0] = '\0';
    }
    SetItemText(kArticleCode, r.sifra_artikla);
    SetItemText(kArticleName, r.naziv_artikla);
    SetItemText(kArticleUnit, r.jedinica_mjere_artikla);
    SetItemText(kComponentCode, r.sifra_komponente);
    SetItemText(kComponentName, r.naziv_komponente);
    SetItemText(kComponentUnit, r.jedinica_mjere_komponente);
    SetItemText(kCostCentre, r.sifra_mjesta_troska);
    SetItemText(kVersion, std::to_string(r.arhivski_broj));
    SetItemText(kOperator, r.sifra_operatera);
    // OnOK reads both numbers back from these texts, so the decimals shown, 2 for the loss and 8
    // for the share, limit what is saved even if the user touches neither field. They match the
    // limits given to the two edits.
    SetItemText(kShrinkage, TrimmedText(FormatFixedComma(r.kalo, 9, 2)));
    SetItemText(kShare, TrimmedText(FormatFixedComma(r.udio_komponente, 16, 8)));
    // The component button and the KEUB combo exclude each other; the help text stays visible but
    // is disabled outside KEUB versions.
    ShowItem(kComponentButton, m_bKeub == 0);
    ShowItem(kKeubColumn, m_bKeub != 0);
    EnableItem(kKeubHelp, m_bKeub != 0);
    if (m_bKeub != 0) {
        BreadReportColumns columns{};
        InitBreadReportLabels(&columns);
        // Entries are added from column 0 upwards without gaps, so the combo index is the column
        // number that OnKeubColumn receives.
        for (int k = 0; k < kBreadReportColumns; ++k) {
            char entry[80];
            std::snprintf(entry, sizeof entry, "%-2d - %s [KG]", k, columns.captions[k]);
            AddComboString(kKeubColumn, entry);
        }
        SetComboSel(kKeubColumn, -1);
    }
    FocusItem(kShare);
}

// Stores the column as an ordinary component: column 5 gives the code "5", the column's caption as
// name and "KG" as unit. A refused or out-of-range column leaves the fields as they were.
void CRecipeLineDlg::OnKeubColumn(int column) {
    if (column == kKeubTotalComponents || column == kKeubTotalProducts) {
        Message("Stavke sa rednim broje 0 i 12 se poponjavaju\n automatski kod izračuna KEUB-a");
        return;
    }
    if (column < 0 || column >= kBreadReportColumns) {
        return;
    }
    BreadReportColumns columns{};
    InitBreadReportLabels(&columns);
    SetItemText(kComponentCode, std::to_string(column));
    SetItemText(kComponentName, columns.captions[column]);
    SetItemText(kComponentUnit, "KG");
}

void CRecipeLineDlg::OnArticle() {
    CProductPriceListDlg picker(this);
    picker.m_bPickMode = 1;
    // The result id, not the return of DoModal, tells whether something was picked; starting at -1
    // makes TakePicked ignore a picker closed without a choice.
    picker.m_nResultId = -1;
    StrCopyBounded(picker.m_szInitSearch, ItemText(kArticleCode));
    StrCopyBounded(picker.m_szDefMtSif, m_pRec->sifra_mjesta_troska);
    picker.DoModal();
    TakePicked(picker.m_nResultId, QDbGeIzCjenId, kArticleCode);
}

// Serves both pickers: read fetches the row by id, and codeId decides whether the article's or the
// component's three fields are filled. Only the fields change here; the record follows in OnOK. An
// id below 1 or a failed read leaves the fields alone.
void CRecipeLineDlg::TakePicked(int32_t id, int (*read)(DbConnection*, ItemRec*, int32_t, char*), int codeId) {
    if (id < 1) {
        return;
    }
    auto row = std::make_unique<ItemRec>();
    char errmsg[kErrMsgSize] = "";
    if (read(&g_dbConnection, row.get(), id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    const bool article = codeId == kArticleCode;
    SetItemText(codeId, row->sifra_robe);
    SetItemText(article ? kArticleName : kComponentName, row->roba);
    SetItemText(article ? kArticleUnit : kComponentUnit, row->jedinica_mjere);
    FocusItem(kShare);
}

void CRecipeLineDlg::OnComponent() {
    CComponentListDlg picker(this);
    picker.m_bPicker = 1;
    picker.m_sStartFilter = ItemText(kComponentCode);
    picker.DoModal();
    TakePicked(picker.m_nSelectedId, QDbGeIzKompId, kComponentCode);
}

// Checks first and writes afterwards, so a refusal leaves the record unchanged and the dialog
// open. Units may be blank and a share of 0 passes, which OnDelete relies on. Nothing is saved
// here: EndDialog(1) makes EditLine write the record to the database.
void CRecipeLineDlg::OnOK() {
    const std::string article = TrimmedText(ItemText(kArticleCode));
    const std::string component = TrimmedText(ItemText(kComponentCode));
    const std::string componentName = TrimmedText(ItemText(kComponentName));
    const std::string articleName = TrimmedText(ItemText(kArticleName));
    if (article.empty() || component.empty() || componentName.empty() || articleName.empty()) {
        Message("Nepotpuni podaci ??");
        return;
    }
    RecipeLineRec& r = *m_pRec;
    StrCopyBounded(r.sifra_artikla, article);
    StrCopyBounded(r.sifra_komponente, component);
    StrCopyBounded(r.sifra_operatera, ItemText(kOperator));
    StrCopyBounded(r.naziv_komponente, componentName);
    StrCopyBounded(r.naziv_artikla, articleName);
    StrCopyBounded(r.jedinica_mjere_artikla, ItemText(kArticleUnit));
    StrCopyBounded(r.jedinica_mjere_komponente, ItemText(kComponentUnit));
    r.kalo = TypedNumber(ItemText(kShrinkage));
    r.udio_komponente = TypedNumber(ItemText(kShare));
    EndDialog(1);
}
