/*
 * Shows the recipe versions of one cost centre in a list and lets the user add, edit, delete, copy
 * and print them. Refill reads the versions into versions_, and the handlers then work on the
 * record behind the selected row, which SelectedVersion returns. Edits are made on a local copy,
 * saved, and shown either by another Refill or by redrawing one row. Copying takes two presses of
 * the same button, with m_bCopyMode holding the state between them. Printing fills the global
 * g_reportRequest and then sends it, so those two steps belong together.
 */
#include "stock/recipe_version_dlgs.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/recipe_lines.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/edit_look.h"
#include "platform/settings/settings_store.h"
#include "stock/recipe_line_dlgs.h"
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
constexpr const char kSection[] = "Normativi";
constexpr const char kNoVersion[] = "Odaberite stavku ??";
constexpr const char kNoTarget[] = "Odaberite stavku u koju kopiramo ??";
constexpr const char kCopyCaption[] = "Kopiranje normativa";
// A deletable version in grey, a protected active one in blue and bold.
constexpr Colour kDeletableColour = 0xC8C8C8;
// The bytes run blue, green, red from the high end, so 0xC86432 is RGB(50,100,200), the blue named
// above; read with red first it would be an orange.
constexpr Colour kActiveColour = 0xC86432;
constexpr std::uint32_t kRegularStyle = kFmtTextColour;
constexpr std::uint32_t kBoldStyle = kFmtTextColour | kFmtBold;

// The position in this array is the index that OnPrintChoice receives. Entries 0 and 3 are the
// blank line and the separator, which are filtered out by number there and in
// FillRecipeVersionPrintRequest, so inserting or moving an entry means changing those tests too.
const char* const kPrintEntries[] = {
    "",
    "Ispis normativa po šifri (A4) ",
    "Ispis normativa po šifri (POS)  ",
    "--",
    "Ispis normativa po nazivu (A4) ",
    "Ispis normativa po nazivu (POS)  ",
};

// The texts follow the order of kListColumns and their number must stay equal to kColumns. text_1
// is shown as the date of first use and number_1 as the number of lines. A status of "K" reads as
// Keub; another value, an empty one included, reads as Uporaba.
std::vector<std::string> RowTexts(const RecipeVersionRec& v) {
    return {FormatInt(v.arhivski_broj, 0, 5),
            v.mjesto_troska,
            v.datum_vrijeme,
            v.text_1,
            std::string(v.status) == "K" ? "Keub" : "Uporaba",
            v.opis,
            FormatFixed(v.number_1, 0, 0),
            v.operater_id,
            v.operater_ime};
}

int RowImage(const RecipeVersionRec& v) { return v.aktivan != 0 ? 0 : 1; }

}  // namespace

void FillRecipePrintRequest(const RecipeVersionRec& version, const std::string& caption, const char* reportCode,
                            const char* byCode, bool a4) {
    // This is one shared object, so filling it again before SendReportRequest overwrites the
    // earlier request.
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, version.mjesto_troska, caption, true);
    StrCopyBounded(r.programCode, "001");
    StrCopyBounded(r.reportCode, reportCode);
    // A blank text_1 means there is no first use yet, and the server date takes its place. That
    // date comes from g_serverDateTime as it stands, which is why OnPrintChoice refreshes it
    // first.
    StrCopyBounded(r.dateFrom, TrimmedText(std::string(version.text_1)).empty() ? g_serverDateTime.dateText
                                                                                 : version.text_1);
    StrCopyBounded(r.title, "ISPIS NORMATIVA");
    StrCopyBounded(r.param[1], std::to_string(version.arhivski_broj));
    StrCopyBounded(r.param[2], byCode);
    StrCopyBounded(r.printMode, a4 ? "A" : "");
}

bool FillRecipeVersionPrintRequest(int index, const RecipeVersionRec& version, const std::string& caption) {
    if (index != 1 && index != 2 && index != 4 && index != 5) {
        return false;
    }
    // Entries 1 and 4 are the A4 pair, entries 1 and 2 the pair by code. Entry 4 therefore gives
    // report "010", by code "0" and print mode "A", while entry 2 gives "009", "1" and an empty
    // print mode.
    const bool a4 = index == 1 || index == 4;
    FillRecipePrintRequest(version, caption, a4 ? "010" : "009", index <= 2 ? "1" : "0", a4);
    return true;
}

// ---- the versions (540) -------------------------------------------------------------------------

CRecipeIdDlg::CRecipeIdDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // Both lists exist from here on, because Refill destroys versions_ before replacing it and
    // CopyLines clears copyLines_ before reading into it.
    versions_ = ListCreate();
    copyLines_ = ListCreate();
    SetTitle("Normativi ID");
    RemoveCloseBox();
    CreateButton(kCostCentreButton, "MT", {10, 10, 40, 26});
    CreateEdit(kCostCentreCode, {55, 11, 80, 24});
    SetItemReadOnly(kCostCentreCode, true);
    CreateStatic(kCostCentreCaption, "", {140, 12, 300, 22});
    CreateStatic(kProgress, "", {450, 12, 200, 22});
    static constexpr StockColumn kListColumns[kColumns] = {
        {"    ID normativa", 70, ColumnAlign::Left},   {"Mjesto troska", 80, ColumnAlign::Centre},
        {"Datum aktiviranja", 80, ColumnAlign::Centre}, {"Datum prve uporabe", 80, ColumnAlign::Centre},
        {"Namjena", 65, ColumnAlign::Centre},          {"Opis", 310, ColumnAlign::Left},
        {"Broj stavki", 80, ColumnAlign::Left},        {"Operater ID", 80, ColumnAlign::Centre},
        {"Ime operatera", 150, ColumnAlign::Left},
    };
    list_ = AddStockList(*this, kList, {10, 42, 780, 380}, "background: rgb(193,255,193); color: rgb(50,50,50);",
                         kListColumns, 0);
    static constexpr StockButton kButtons[] = {
        {kNew, "Novi", 182, 332},      {kEdit, "Izmjena", 179, 332},      {kLines, "Stavke", 182, 332},
        {kDelete, "Briši", 199, 200}, {kKeyboard, "Keyboard", 201, 332},
    };
    AddStockButtons(*this, kButtons, 430);
    CreateComboBox(kPrintChoice, {515, 436, 270, 24});
    for (const char* entry : kPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    CreateButton(kCopy, kCopyCaption, {10, 476, 230, 30});
    CreateEdit(kSourceCostCentre, {250, 479, 90, 24});
    LimitText(kSourceCostCentre, 10);
    CreateEdit(kSourceNumber, {345, 479, 90, 24});
    // Nine digits keep the number within a 32-bit int when CopyLines converts it: 999999999 is
    // below 2147483647, while ten digits could overflow.
    LimitText(kSourceNumber, 9);
    AddListButton(*this, gui::IDCANCEL, "Izlaz", {670, 474, 120, 34}, 162, 178);

    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kLines, [this] { OnLines(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kCopy, [this] { OnCopy(); });
    OnCommand(kCostCentreButton, [this] { OnPickCostCentre(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // The empty handler leaves the OK command without effect, so the dialog is left through the
    // IDCANCEL button.
    OnCommand(gui::IDOK, [] {});
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnRowClicked(); });
    // A double click does the same as the kLines button. The row number passed in is ignored,
    // since OnLines asks the list for its selection.
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnLines(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

// The dialog owns both record lists. The records behind the rows go with versions_, so a pointer
// from SelectedVersion must not outlive the dialog.
CRecipeIdDlg::~CRecipeIdDlg() {
    ListDestroy(&versions_);
    ListDestroy(&copyLines_);
}

void CRecipeIdDlg::OnInitDialog() {
    ApplyDialogColours(*this, 0x46C846, 0x000000);  // RGB(70,200,70)
    gui::Dialog::OnInitDialog();
    // OnPickCostCentre stores the last choice under this key, and "2001" is the default when
    // nothing is stored. If the lookup cannot resolve the code, the dialog tells why and closes
    // with 0 before a version is read.
    const std::string preferred = ProgramSettings().GetString(kSection, "m_sMtSifra", "2001");
    const FirmCostCentre found = LookUpFirmCostCentre(preferred.c_str(), "");
    if (!found.Resolved()) {
        Message(found.errmsg);
        EndDialog(0);
        return;
    }
    StrCopyBounded(costCentre_, found.code);
    caption_ = found.caption;
    m_nSelIndex = 0;
    Refill();
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
    // The constructor creates the two source fields, and this call hides them until a copy is
    // started.
    EndCopyMode();
}

// Reads into a fresh list and swaps it in after the read has succeeded, so a failed read returns 0
// with the old records and rows still in place. A successful swap destroys the old records, and a
// pointer obtained from SelectedVersion earlier is dangling afterwards.
int CRecipeIdDlg::Refill() {
    ListAnchor* read = ListCreate();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetNormId(&g_dbConnection, read, costCentre_, errmsg) == 0) {
        ListDestroy(&read);
        Message(errmsg);
        return 0;
    }
    // A cost centre without versions gets its first one here. If that insert fails, the message is
    // shown and the list is displayed as it was read, and the method still returns 1.
    if (ListCount(read) == 0 && QDbInsertFirst(&g_dbConnection, read, costCentre_, errmsg) == 0) {
        Message(errmsg);
    }
    ListDestroy(&versions_);
    versions_ = read;
    ShowRecords<RecipeVersionRec>(*list_, versions_, RowTexts, RowImage, m_nSelIndex, m_nSelIndex);
    int row = 0;
    // The counter and the list advance together, which relies on row n of the control showing
    // record n of versions_.
    for (auto* v = ListFirstAs<RecipeVersionRec>(versions_); v != nullptr; v = ListNextAs(v), ++row) {
        ShowRowLook(row, *v);
    }
    return 1;
}

// Redraws one row without reading the database again. OnLines uses it, because there a single
// record has changed and its pointer stays valid.
void CRecipeIdDlg::ShowRow(int row, const RecipeVersionRec& rec) {
    ShowRowTexts(*list_, row, RowTexts(rec), RowImage(rec));
    ShowRowLook(row, rec);
}

// The test for promjenjiv comes first and therefore wins: a record with promjenjiv 0 is drawn grey
// even when aktivan is 1. OnOK of the edit dialog does not produce that pair, since it sets
// promjenjiv for an active version.
void CRecipeIdDlg::ShowRowLook(int row, const RecipeVersionRec& rec) {
    if (rec.promjenjiv == 0) {
        list_->SetItemTextColour(row, kDeletableColour, false);
        list_->SetItemStyle(row, kRegularStyle, true);
    } else if (rec.aktivan != 0) {
        list_->SetItemTextColour(row, kActiveColour, false);
        list_->SetItemStyle(row, kBoldStyle, true);
    } else {
        // A protected version that is not active gets neither flag, so no colour has to be set for
        // it.
        list_->SetItemStyle(row, 0, true);
    }
}

// Gives the live record, not a copy, or null when no row is selected. Writing through the pointer
// changes what later handlers see, as OnLines does on purpose after a save.
RecipeVersionRec* CRecipeIdDlg::SelectedVersion() const { return SelectedRecord<RecipeVersionRec>(*list_); }

void CRecipeIdDlg::OnRowClicked() {
    const RecipeVersionRec* v = SelectedVersion();
    if (v == nullptr) {
        Message("Odaberite stavku??");
        return;
    }
    // Remembered so that the next Refill can select the same row again.
    m_nSelIndex = list_->SelectedRow();
    // While a copy is being prepared, clicking another row changes its target, and the button text
    // follows to show where the lines will go.
    if (m_bCopyMode != 0) {
        SetItemText(kCopy, StrPrintf("U -> MT=%s, ID=%d", v->mjesto_troska, v->arhivski_broj));
        FocusItem(kSourceCostCentre);
    }
}

// Also called when copy mode is already off, as in OnInitDialog and in the handlers that find no
// selection; it just sets the same state again.
void CRecipeIdDlg::EndCopyMode() {
    m_bCopyMode = 0;
    ShowItem(kSourceCostCentre, false);
    ShowItem(kSourceNumber, false);
    SetItemText(kCopy, kCopyCaption);
}

// Serves both OnNew and OnEdit, which set m_bNew before calling it. A missing selection is an
// error when editing but not when adding, because a new version takes its values from the cost
// centre and the server date.
void CRecipeIdDlg::EditVersion() {
    const RecipeVersionRec* node = SelectedVersion();
    if (m_bNew == 0 && node == nullptr) {
        Message(kNoVersion);
        EndCopyMode();
        return;
    }
    // The edit dialog writes into this copy, so cancelling it or failing to save leaves the listed
    // record as it was.
    RecipeVersionRec rec{};
    if (m_bNew != 0) {
        StrCopyBounded(rec.mjesto_troska, costCentre_);
        // A new version starts active and protected, dated today by the server, not by the clock
        // of this computer. Its other fields stay zero or empty until the dialog and the save fill
        // them.
        ServerDateToday(&g_dbConnection, rec.datum_vrijeme);
        rec.aktivan = 1;
        rec.promjenjiv = 1;
    } else {
        rec = *node;
    }
    CRecipeIdEditDlg dlg(this);
    dlg.m_pRec = &rec;
    dlg.m_bNew = m_bNew;
    dlg.m_sMtCode = costCentre_;
    dlg.m_sMtCaption = caption_;
    if (dlg.DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveNormtId(&g_dbConnection, &rec, m_bNew, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    MonthLog(StrPrintf(m_bNew != 0 ? "NoviId normativa sa BROJEM=%d, MT=%s, OPIS=%s, OPERATER_ID=%s, IME=%s"
                              : "Izmjena Id normativa sa BROJEM=%d, MT=%s, OPIS=%s, OPERATER_ID=%s, IME=%s",
                  rec.arhivski_broj, rec.mjesto_troska, rec.opis, rec.operater_id, rec.operater_ime)
                 .c_str());
    Refill();
}

void CRecipeIdDlg::OnLines() {
    // Taken before the modal dialog opens, so that the redraw at the end hits the row whose record
    // was opened.
    const int row = list_->SelectedRow();
    RecipeVersionRec* node = SelectedVersion();
    if (node == nullptr) {
        Message(kNoVersion);
        EndCopyMode();
        return;
    }
    CRecipeLinesDlg lines(this);
    // The lines dialog gets the live record, so versions_ must not be refilled while it is open.
    lines.m_pVersion = node;
    lines.m_sMtCaption = caption_;
    lines.DoModal();
    // Saved again for its line count; a failure is told, the row shows what was stored.
    RecipeVersionRec recounted = *node;
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveNormtId(&g_dbConnection, &recounted, 0, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    *node = recounted;
    ShowRow(row, *node);
}

void CRecipeIdDlg::OnDelete() {
    const int row = list_->SelectedRow();
    const RecipeVersionRec* node = SelectedVersion();
    if (node == nullptr) {
        Message(kNoVersion);
        return;
    }
    // The flag promjenjiv works as protection: a value other than 0 stops the deletion before the
    // user is even asked. It can be cleared in the edit dialog once the version is no longer
    // active.
    if (node->promjenjiv != 0) {
        Message("Ovaj normativ se ne može obrisati - konfiguracija id normativa ??");
        return;
    }
    if (!AskYesNo(StrPrintf("Dali želite obrisati normative u MT=%s sa ID=%d", node->mjesto_troska, node->arhivski_broj),
                  gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // A result of 0 refuses the deletion and leaves the reason in errmsg.
    if (QDbCheckNormUporaba(&g_dbConnection, node->arhivski_broj, node->mjesto_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // Kept as a copy because the log text below still needs the number and cost centre after the
    // delete.
    const RecipeVersionRec deleted = *node;
    int ok = 0;
    // The list runs from newest to oldest, so row 0 is the newest version. It is deleted with the
    // flag 1, in a single call; with three versions listed, rows 1 and 2 take the other branch
    // with the flag 0.
    if (row == 0) {
        ok = QDbDeleteNorm(&g_dbConnection, deleted.arhivski_broj, deleted.mjesto_troska, 1, errmsg);
    } else {
        // An older version keeps its row: its lines go and it is saved empty, both or neither.
        RecipeVersionRec emptied = deleted;
        // Without its lines the version counts as not yet used, so the date of first use is
        // cleared too.
        emptied.text_1[0] = '\0';
        ok = SqlRunInTransaction(
            &g_dbConnection,
            {[&emptied](DbConnection* conn, char* e) {
                 return QDbDeleteNorm(conn, emptied.arhivski_broj, emptied.mjesto_troska, 0, e);
             },
             [&emptied](DbConnection* conn, char* e) { return QDbSaveNormtId(conn, &emptied, 0, e); }},
            errmsg);
    }
    if (ok == 0) {
        Message(errmsg);
        return;
    }
    MonthLog(StrPrintf("Brisanje normativa u MT=%s sa ID=%d, OPERATER: %s-%s", deleted.mjesto_troska, deleted.arhivski_broj,
                  g_currentOperator.id_radnika, g_currentOperator.ime)
                 .c_str());
    Refill();
}

// The first press checks that a target is selected, shows the two source fields and returns. The
// second press reads them, leaves copy mode and starts the copy. Between the presses the user may
// select another row, so the target is looked up again instead of being remembered.
void CRecipeIdDlg::OnCopy() {
    if (m_bCopyMode == 0) {
        const RecipeVersionRec* target = SelectedVersion();
        if (target == nullptr) {
            Message(kNoTarget);
            return;
        }
        m_bCopyMode = 1;
        ShowItem(kSourceCostCentre, true);
        ShowItem(kSourceNumber, true);
        SetItemText(kSourceCostCentre, "IZ(mt)");
        SetItemText(kSourceNumber, "IZ(id)");
        SetItemText(kCopy, StrPrintf("U -> MT=%s, ID=%d", target->mjesto_troska, target->arhivski_broj));
        FocusItem(kSourceCostCentre);
        return;
    }
    // Read before EndCopyMode, which hides the fields and resets the button. Copy mode thus ends
    // on the second press whatever happens next, and a refused copy has to be started anew.
    const std::string sourceCentre = TrimmedText(ItemText(kSourceCostCentre));
    const std::string sourceNumber = TrimmedText(ItemText(kSourceNumber));
    EndCopyMode();
    const RecipeVersionRec* target = SelectedVersion();
    if (target == nullptr) {
        Message(kNoTarget);
        return;
    }
    // number_1 is the line count stored with the version. A version showing 12 lines is refused,
    // one showing 0 goes on to the question.
    if (target->number_1 > 0) {
        Message(StrPrintf("Mjesto u koje kopiramo mora biti prazno ( MT=%s ID=%d) ??", target->mjesto_troska,
                     target->arhivski_broj));
        return;
    }
    if (!AskYesNo(StrPrintf("Kopiraj normative iz MT=%s ID=%s u MT=%s ID=%d\nU mjestu u koje kopiramo postojeći "
                       "normativi će biti obrisani !!",
                       sourceCentre.c_str(), sourceNumber.c_str(), target->mjesto_troska, target->arhivski_broj),
                  gui::Icon::Stop, false)) {
        return;
    }
    CopyLines(*target, sourceCentre, sourceNumber);
}

void CRecipeIdDlg::CopyLines(const RecipeVersionRec& target, const std::string& sourceCentre,
                             const std::string& sourceNumber) {
    // The list is kept from one copy to the next, so lines of an earlier source must go first or
    // they would be copied as well.
    ListClear(copyLines_);
    char errmsg[kErrMsgSize] = "";
    if (QDbGetNormativi(&g_dbConnection, copyLines_, LeadingInt(sourceNumber.c_str()), sourceCentre.c_str(), 1,
                        errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (ListCount(copyLines_) == 0) {
        Message(StrPrintf("Ne postojeći podaci za MT=%s  ID=%s", sourceCentre.c_str(), sourceNumber.c_str()));
        return;
    }
    MonthLog(StrPrintf("Kopiranje normativa iz MT=%s ID=%s u MT=%s ID=%d, Operater: ID=%s IME=%s", sourceCentre.c_str(),
                  sourceNumber.c_str(), target.mjesto_troska, target.arhivski_broj, g_currentOperator.id_radnika,
                  g_currentOperator.ime)
                 .c_str());
    // Every line or none: a copy that cannot begin its transaction writes nothing.
    const int copied = SqlRunInTransaction(
        &g_dbConnection,
        {[this, &target](DbConnection* conn, char* e) {
            // The source lines are turned into target lines in memory by replacing the version
            // number and the cost centre. Both must be set before the save, or the line would be
            // stored under its source again. The article code is shown as progress.
            for (auto* line = ListFirstAs<RecipeLineRec>(copyLines_); line != nullptr; line = ListNextAs(line)) {
                line->arhivski_broj = target.arhivski_broj;
                StrCopyBounded(line->sifra_mjesta_troska, target.mjesto_troska);
                SetItemText(kProgress, line->sifra_artikla);
                // Returning 0 ends the step as failed, with the reason left in the transaction's
                // error text.
                if (QDbSaveNormativi(conn, line, 1, e) == 0) {
                    return 0;
                }
            }
            return 1;
        }},
        errmsg);
    SetItemText(kProgress, "");
    if (copied == 0) {
        Message(errmsg);
    }
    // Setting promjenjiv protects the target from OnDelete. The copy is taken because target
    // refers to a record in versions_, which the Refill below destroys.
    RecipeVersionRec marked = target;
    marked.promjenjiv = 1;
    if (QDbSaveNormtId(&g_dbConnection, &marked, 0, errmsg) == 0) {
        Message(errmsg);
    }
    Refill();
}

void CRecipeIdDlg::OnPickCostCentre() {
    CCostCentreDlg picker(this);
    PresetCostCentrePicker(picker, costCentre_, true, true);
    if (picker.DoModal() == 0) {
        return;
    }
    StrCopyBounded(costCentre_, picker.m_szMtSif);
    caption_ = picker.m_szMtOpis;
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
    // The old index belonged to the list of the previous cost centre, so the selection goes back
    // to the newest version.
    m_nSelIndex = 0;
    Refill();
    // Both values are stored, but OnInitDialog reads back just the code and gets the caption from
    // the lookup.
    ProgramSettings().SetString(kSection, "m_sMtSifra", costCentre_);
    ProgramSettings().SetString(kSection, "m_sMtOpis", caption_);
}

void CRecipeIdDlg::OnPrintChoice(int index) {
    // Lets 1, 2, 4 and 5 through: the array has six entries, so 6 and above are out, and so are
    // the blank entry 0 and the separator 3.
    if (index <= 0 || index == 3 || index >= static_cast<int>(std::size(kPrintEntries))) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis ID normativa") != 1) {
        return;
    }
    const RecipeVersionRec* v = SelectedVersion();
    if (v == nullptr) {
        Message(kNoVersion);
        return;
    }
    // Must come before the request is filled, because a version without a first use is printed
    // with this date.
    RefreshServerDateTime();
    FillRecipeVersionPrintRequest(index, *v, caption_);
    SendReportRequest(*this);
}

// ---- one version (603) --------------------------------------------------------------------------

CRecipeIdEditDlg::CRecipeIdEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Izmjena ID normativa");
    RemoveCloseBox();
    const struct {
        int id;
        const char* label;
        int width;
    } fields[] = {
        {kNumber, "ID normativa:", 80},      {kCostCentre, "Mjesto troška:", 80},
        {kCreated, "Datum aktiviranja:", 100}, {kFirstUse, "Datum prve uporabe:", 100},
        {kDescription, "Opis:", 420},
    };
    int y = 10;
    for (const auto& f : fields) {
        AddLabel(this, f.label, {10, y, 160, 22});
        CreateEdit(f.id, {180, y, f.width, 24});
        // The description is the one text field that can be typed in; the others show values set
        // elsewhere.
        SetItemReadOnly(f.id, f.id != kDescription);
        y += 30;
    }
    // Stands beside the cost centre code: that is the second field, at y = 10 + 30 = 40.
    CreateStatic(kCaption, "", {270, 40, 330, 22});
    LimitText(kDescription, 79);
    // After five fields y is 10 + 5 * 30 = 160. The check boxes and the buttons continue from
    // there, so another field moves them down by itself, but not the caption above.
    CreateCheckBox(kActive, "Aktivan:", {10, y, 250, 24});
    AddLabel(this, "(Može biti samo jedan aktivan normativ za uporabu i jedan za Keub)", {30, y + 24, 570, 22});
    y += 54;
    CreateCheckBox(kProtected, "Normativ se ne može obrisati:", {10, y, 250, 24});
    y += 30;
    CreateCheckBox(kKeub, "Normativ KEUB-a:", {10, y, 250, 24});
    AddLabel(this, "(Ne kreira stavke uporabe i služi za ispunjavanje knjige Keub-a)", {30, y + 24, 570, 22});
    y += 64;
    AddEditButtons(*this, y);
}

// m_pRec has to be set before DoModal, because it is dereferenced here and in OnOK without a test.
void CRecipeIdEditDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    const RecipeVersionRec& r = *m_pRec;
    if (m_bNew != 0) {
        SetTitle("Novi ID normativa");
    }
    SetItemText(kNumber, TrimmedText(std::to_string(r.arhivski_broj)));
    SetItemText(kCostCentre, m_sMtCode);
    SetItemText(kCaption, m_sMtCaption);
    SetItemText(kCreated, r.datum_vrijeme);
    SetItemText(kFirstUse, r.text_1);
    SetItemText(kDescription, r.opis);
    SetCheck(kActive, r.aktivan != 0);
    SetCheck(kProtected, r.promjenjiv != 0);
    SetCheck(kKeub, std::string(r.status) == "K");
    FocusItem(kDescription);
}

// Writes the fields straight into the caller's record and closes with 1, which EditVersion takes
// as the sign to save. Nothing is stored in the database here.
void CRecipeIdEditDlg::OnOK() {
    RecipeVersionRec& r = *m_pRec;
    StrCopyBounded(r.opis, ItemText(kDescription));
    StrCopyBounded(r.status, IsChecked(kKeub) ? "K" : "");
    // Set before promjenjiv, whose value depends on it: with Aktivan ticked and the protection box
    // clear, the record still ends up with promjenjiv 1.
    r.aktivan = IsChecked(kActive) ? 1 : 0;
    // An active version is always protected from deletion.
    r.promjenjiv = IsChecked(kProtected) || r.aktivan != 0 ? 1 : 0;
    // The version carries the operator who confirmed it last, so an edit replaces the one recorded
    // before.
    StrCopyBounded(r.operater_id, g_currentOperator.id_radnika);
    StrCopyBounded(r.operater_ime, g_currentOperator.ime);
    EndDialog(1);
}
