/*
 * Runs the dialogs that list components, goods, products or articles of a cost centre, compute
 * values for their rows and request printouts. CStockStateDlgBase builds the window from a Shape
 * and leaves reading, row texts, computing and printing to overrides. rows_ owns the records and
 * nodes_ points into them in display order, so a list row and the index of a computation callback
 * mean the same record. OnCompute reloads the rows and starts a timer; the timer runs Compute and
 * then AfterComputation, which decides about the carry-over button. Printouts of computed values
 * depend on computed_ and on the date stamped on the selected row.
 */
#include "stock/stock_state_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/product_cost.h"
#include "db/recipe_versions.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/edit_look.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "stock/component_card_dlg.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/format_list_ctrl.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"
#include "ui/wait_cursor.h"

namespace {

// One more than the 26 characters at which PickerSearchOf empties the field, so the character that
// triggers the emptying can still be typed.
constexpr int kSearchLimit = 27;
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2036;
constexpr char kNoVersion[] = "Ne postojeći ID normativa ??";
constexpr char kNoData[] = "Ne postojeći podaci ??";
constexpr char kWrongDate[] = "Datum obrade nije ispravan ??";
constexpr char kComputeFirst[] = "Prije štampe potrebno je izvršiti izračun vrijednosti stanja !!";

// The day and month come with their closing dot: "31.12." and 2024 give "31.12.2024".
std::string YearDay(const char* dayMonth, int year) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d", dayMonth, year);
    return text;
}

std::string Number(double value, int decimals, int width) { return TrimmedText(FormatFixed(value, decimals, width)); }

// A blank date means the row has no computed state yet, shown as "NE".
std::string DateOrNo(const char* text) { return StrIsSpaces(text) != 0 ? "NE" : text; }

// Letters other than 'L' and 'R' count as centred.
gui::ColumnAlign AlignOf(char align) {
    return align == 'L' ? gui::ColumnAlign::Left : align == 'R' ? gui::ColumnAlign::Right : gui::ColumnAlign::Centre;
}

// Null in the card dialog, which has a period instead of an as-of date; callers have to test for
// it.
CDateEdit* AsOfField(const gui::Dialog& dlg) { return dynamic_cast<CDateEdit*>(dlg.Item(CStockStateDlgBase::kAsOf)); }

// The request lines the stock printouts share: "002", the year's first day and the as-of date, the
// search, the year, the operator, the cost centre, the firm and "T".
void FillStockRequest(const char* centre, const std::string& caption, int year, const std::string& asOf,
                      const std::string& search, int byCode) {
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, centre, caption, true);
    // The period starts on 1 January whatever the as-of date: for 30.06.2024 it runs from
    // 01.01.2024 to 30.06.2024.
    StrCopyBounded(r.dateFrom, YearDay("01.01.", year));
    StrCopyBounded(r.dateTo, asOf);
    StrCopyBounded(r.param[1], search);                  // line 12
    StrCopyBounded(r.param[2], std::to_string(byCode));  // line 13
    StrCopyBounded(r.param[7], std::to_string(year));    // line 18
}

}  // namespace

// ---- the shape ----------------------------------------------------------------------------------

CStockStateDlgBase::CStockStateDlgBase(Shape shape, QWidget* parent)
    : gui::Dialog(shape.templateId, parent), shape_(std::move(shape)), rows_(std::make_unique<OwnedList>()) {
    // From here on shape_ has to be read, not the parameter: its contents were moved into the
    // member after the base class had taken templateId. Which controls exist depends on the kind,
    // and later code asks Item() for a control before using one that some kinds lack.
    SetTitle(shape_.title);
    RemoveCloseBox();
    const bool card = shape_.kind == Kind::kCardPrint;
    CreateEdit(kSearch, {10, 10, 190, 24});
    LimitText(kSearch, kSearchLimit);
    CreateStatic(kSearchMode, "Po šifri", {205, 12, 70, 22});
    CreateCheckBox(kAllRows, "Sve", {280, 10, 50, 24});
    AddLabel(this, "Godina", {335, 12, 45, 22});
    auto* year = new CLeaveNumericEdit(-4, 0);
    year->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    AttachControl(kYear, year, {380, 10, 50, 24});
    year->onLeave = [this] { OnYearKillFocus(); };
    if (card) {
        // The opener of the card dialog sets its year and cost centre, so both are shown but
        // cannot be changed there.
        SetItemReadOnly(kYear, true);
        CreateButton(kPeriod, "Datumski period", {440, 10, 120, 24});
        CreateEdit(kPeriodFrom, {565, 10, 90, 24});
        CreateEdit(kPeriodTo, {660, 10, 90, 24});
    } else {
        AddLabel(this, "ZA DATUM:", {440, 12, 70, 22});
        AttachControl(kAsOf, NewDateField(), {510, 10, 90, 24});
    }
    if (shape_.kind == Kind::kComponents || shape_.kind == Kind::kProducts) {
        AddLabel(this, "ID normativa:", {610, 12, 85, 22});
        CreateEdit(kVersion, {695, 10, 95, 24});
        SetItemReadOnly(kVersion, true);
    }
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 42, 780, 400});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    CreateButton(kCostCentreButton, "MT", {10, 452, 50, 28});
    CreateEdit(kCostCentreCode, {65, 454, 70, 24});
    SetItemReadOnly(kCostCentreCode, true);
    CreateStatic(kCostCentreCaption, "..", {140, 456, 190, 22});
    if (card) {
        EnableItem(kCostCentreButton, false);
        CreateStatic(kPrintLabel, "Ispis MK za odabranu šifru", {290, 490, 160, 22});
    } else {
        AddListButton(*this, kCompute, "Izračun", {340, 450, 100, 34}, 394, 332);
    }
    if (shape_.kind == Kind::kComponents || shape_.kind == Kind::kGoods) {
        CreateButton(kCarryOver, "PRIJENOS STANJA\nINVENTURE", {340, 490, 160, 44});
        // Stays hidden until AfterComputation finds that a carry-over is possible.
        ShowItem(kCarryOver, false);
    }
    CreateComboBox(shape_.printChoice, {450, 455, 230, 24});
    for (const char* entry : shape_.printEntries) {
        AddComboString(shape_.printChoice, entry);
    }
    AddListButton(*this, kKeyboard, "Keyboard", {510, 490, 100, 34}, 201, 332);
    AddListButton(*this, kExit, "Izlaz", {690, 450, 100, 34}, 162, 178);

    if (auto* search = ItemAs<QLineEdit>(kSearch)) {
        // textChanged also fires when the program sets the text, which is why OnSearchChanged
        // looks at loading_.
        connect(search, &QLineEdit::textChanged, this, [this] { OnSearchChanged(); });
    }
    OnCommand(kAllRows, [this] { LoadList(); });
    OnCommand(kCompute, [this] { OnCompute(); });
    OnCommand(kCarryOver, [this] { OnCarryOver(); });
    OnCommand(kCostCentreButton, [this] { OnPickCostCentre(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kExit, [this] { EndDialog(0); });
    // Enter and OK get empty handlers so that pressing Enter in a field does not close the dialog.
    OnCommand(gui::kAccEnter, [] {});
    OnCommand(gui::IDOK, [] {});
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    // OnPrintChoice is virtual; the lambda calls it when the user picks an entry, by which time
    // the derived object is complete.
    OnPrintChoiceClosed(*this, shape_.printChoice, [this](int index) { OnPrintChoice(index); });
}

// The onLeave handler of the year field captures this dialog, so CLeaveNumericEdit is told to
// forget it while the child controls still exist; the base class destroys them after this body.
CStockStateDlgBase::~CStockStateDlgBase() { CLeaveNumericEdit::ForgetDialog(this); }

// Sets up the look, then the year, the cost centre, the recipe version and the list, in that
// order, because each step reads what the earlier ones set. The card dialog leaves after the look,
// since its override fills in the rest.
void CStockStateDlgBase::OnInitDialog() {
    ApplyDialogColours(*this, shape_.background, shape_.text);
    list_->setStyleSheet("QTreeWidget { background: #F0FFF0; color: #323232; }");
    int column = 0;
    for (const Column& c : shape_.columns) {
        // The qualified name takes the base list's InsertColumn even if CFormatListCtrl has one of
        // its own.
        list_->gui::ListControl::InsertColumn(column++, c.heading, c.width, AlignOf(c.align));
    }
    // Image 0 is the active icon and image 1 the marker icon; Fill passes these numbers.
    list_->SetRowImages({shape_.activeIcon, shape_.markerIcon}, ListRowHeight(ProgramSettings()));
    UseAcceleratorTable();
    gui::Dialog::OnInitDialog();
    if (shape_.kind == Kind::kCardPrint) {
        return;
    }
    // Has to come before SetYear: the server's year is the default, and the as-of date is taken
    // from the server date.
    RefreshServerDateTime();
    SetYear(ProgramSettings().GetInt(shape_.section, "iGodina", g_serverDateTime.year));
    const std::string preferred = ProgramSettings().GetString(shape_.section, "m_sMtSifra", shape_.defaultCostCentre);
    if (!ResolveCostCentre(preferred.c_str())) {
        // Without a cost centre there is nothing to list, so the dialog closes before the first
        // read.
        EndDialog(0);
        return;
    }
    if (shape_.kind != Kind::kGoods) {
        // The component list tells a missing version as it loads.
        version_ = ActiveRecipeVersion(costCentre_, shape_.kind != Kind::kComponents);
    }
    // The component reader needs both costCentre_ and version_, so the list is loaded after they
    // are known.
    LoadList();
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
    ShowVersion();
}

// Goods are limited to trade cost centres by "T". The result may be the firm's first cost centre
// instead of the preferred one. On failure the members keep their values.
bool CStockStateDlgBase::ResolveCostCentre(const char* preferred) {
    const FirmCostCentre found = LookUpFirmCostCentre(preferred, shape_.kind == Kind::kGoods ? "T" : "");
    if (!found.Resolved()) {
        Message(found.errmsg);
        return false;
    }
    StrCopyBounded(defaultRegister_, found.defaultRegister);
    StrCopyBounded(costCentre_, found.code);
    caption_ = found.caption;
    StrCopyBounded(possibleRegisters_, found.possibleRegisters);
    return true;
}

// A cost centre without an active recipe version is no failure of the read: it is told in the
// dialog's own words (when asked), and only a read that failed with the database's.
int32_t CStockStateDlgBase::ActiveRecipeVersion(const char* costCentre, bool tellMissing) {
    // Starts below 1, so a lookup that sets nothing counts as a missing version; the tests in the
    // dialogs ask for version < 1.
    int32_t version = -1;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetIfMtActiv(&g_dbConnection, costCentre, "", &version, errmsg) == 0 && SqlLastCode != sql::kSqlNoRow) {
        Message(errmsg);
    } else if (version < 1 && tellMissing) {
        Message(kNoVersion);
    }
    return version;
}

void CStockStateDlgBase::ShowVersion() {
    // Goods and card dialogs have no version field and are passed over.
    if (Item(kVersion) != nullptr) {
        SetItemText(kVersion, version_ < 1 ? "* Error *" : std::to_string(version_));
    }
}

void CStockStateDlgBase::SetYear(int year) {
    year_ = std::clamp(year, kFirstYear, kLastYear);
    SetItemText(kYear, std::to_string(year_));
    if (CDateEdit* asOf = AsOfField(*this)) {
        // The range has to move to the new year before the text is set, or the new date would meet
        // the old year's limits. With a server date of 15.05.2024, year 2024 presets 15.05.2024
        // and year 2023 presets 31.12.2023, the day a carry-over asks for.
        LimitDateFieldToYear(*asOf, year_);
        asOf->setText(QString::fromStdString(year_ == g_serverDateTime.year ? std::string(g_serverDateTime.dateText)
                                                                             : YearDay("31.12.", year_)));
    }
}

// Returns "" both when the dialog has no such field and when the field holds no valid date.
std::string CStockStateDlgBase::AsOfDate() const {
    const CDateEdit* asOf = AsOfField(*this);
    return asOf != nullptr ? DateFieldText(*asOf) : std::string();
}

// The values are matched to StockRun by position. The date and the cost centre are both strings
// there, so swapping those two fields would still compile and mix them up.
StockRun CStockStateDlgBase::Run() const { return {year_, AsOfDate(), costCentre_, version_}; }

void CStockStateDlgBase::OnYearKillFocus() {
    if (shape_.kind == Kind::kCardPrint) {
        return;
    }
    // SetYear writes the clamped year back, so 1999 turns into 2000, and it presets the as-of date
    // again even if the year did not change. A date chosen by hand therefore has to be entered
    // after the year. The rows are not reloaded here.
    SetYear(LeadingInt(TrimmedText(ItemText(kYear)).c_str()));
    ProgramSettings().SetInt(shape_.section, "iGodina", year_);
}

// ---- the list -----------------------------------------------------------------------------------

void CStockStateDlgBase::OnSearchChanged() {
    // Set while the program itself changes the search text; without this test, such a change would
    // start a load of its own.
    if (loading_) {
        return;
    }
    const std::string typed = ItemText(kSearch);
    const PickerSearch search = PickerSearchOf(typed);
    if (search.emptied) {
        loading_ = true;
        SetItemText(kSearch, "");
        loading_ = false;
        // The overlong text is dropped without a search: the rows and the search mode stay as they
        // were.
        return;
    }
    // The mode is settled while the text is a single character and kept as typing goes on: "1"
    // switches to codes and "1a" stays there. The second condition covers a letter of two UTF-8
    // bytes, such as "Š", whose first byte has the high bit set.
    if (search.prefix.size() == 1 || (search.prefix.size() == 2 && (search.prefix[0] & 0x80) != 0)) {
        byCode_ = search.byCode ? 1 : 0;
        SetItemText(kSearchMode, search.byCode ? "Po šifri" : "Po nazivu");
    }
    LoadList();
}

void CStockStateDlgBase::LoadList() {
    if ((shape_.kind == Kind::kComponents) && version_ < 1) {
        // The message does not stop the load; the read below still runs with that version.
        Message(kNoVersion);
    }
    searchText_ = TrimmedText(ItemText(kSearch));
    // Reads into a separate list, so a failed read leaves the shown rows and the pointers in
    // nodes_ valid.
    auto list = std::make_unique<OwnedList>();
    char errmsg[kErrMsgSize] = "";
    if (ReadRows(list->get(), searchText_, byCode_ != 0, IsChecked(kAllRows) ? 1 : 0, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // Replacing rows_ frees the old records that nodes_ still points to, so Fill has to follow at
    // once.
    rows_ = std::move(list);
    Fill();
}

void CStockStateDlgBase::Fill() {
    nodes_.clear();
    std::vector<gui::ListControl::Row> rows;
    // Marker rows get an entry in nodes_ too, because the computation counts them in the index it
    // passes to ShowRow. The item data stays 0: records are found through the row number.
    for (void* r = ListFirst(rows_->get()); r != nullptr; r = ListNext(r)) {
        nodes_.push_back(r);
        rows.push_back({RowTexts(r), IsMarker(r) ? 1 : 0, 0, {}});
    }
    list_->DeleteAllItems();
    list_->AppendRows(std::move(rows));
    if (!nodes_.empty()) {
        list_->SelectRow(0);
    }
}

void CStockStateDlgBase::ShowRow(int index) {
    // RowTexts reads the record again, so the values the computation has just set appear without a
    // reload.
    const std::vector<std::string> texts = RowTexts(Node(index));
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        list_->SetItemText(index, column, texts[static_cast<std::size_t>(column)]);
    }
    // The row at work is shown; the window is painted at most every 50 ms so a long list still
    // computes at the speed of its reads.
    const long long now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPaint_ >= 50 || index + 1 == RowCount()) {
        lastPaint_ = now;
        list_->SelectRow(index);
        // Scrolls one row ahead so that the next row to be computed is in view; on the last row
        // the index is held at RowCount() - 1.
        list_->EnsureVisible(std::min(index + 1, RowCount() - 1));
        // The computation keeps the event loop busy, so a queued update would not be drawn until
        // the end; repaint draws at once.
        list_->viewport()->repaint();
    }
}

// Null when no row is selected; the helper has then warned the user, so the callers return without
// a message of their own.
const void* CStockStateDlgBase::SelectedNode() {
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0 || row >= RowCount()) {
        return nullptr;
    }
    return Node(row);
}

// ---- computation and carry-over -----------------------------------------------------------------

void CStockStateDlgBase::OnCompute() {
    // Goods have no recipe, so they are computed without a version.
    if (shape_.kind != Kind::kGoods && version_ < 1) {
        Message(kNoVersion);
        return;
    }
    auto list = std::make_unique<OwnedList>();
    char errmsg[kErrMsgSize] = "";
    searchText_ = TrimmedText(ItemText(kSearch));
    // Passes 1 for all rows whatever the "Sve" box says, while the search text still narrows the
    // list. A computation can therefore show more rows than the list did before.
    if (ReadRows(list->get(), searchText_, byCode_ != 0, 1, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // Tested before rows_ is replaced, so an empty result leaves the previous rows on screen.
    if (ListFirst(list->get()) == nullptr) {
        Message(kNoData);
        return;
    }
    rows_ = std::move(list);
    Fill();
    // Returning to the event loop for 20 ms lets the refilled list be drawn before the computation
    // blocks the window.
    SetTimer(kComputeTimer, 20);
}

void CStockStateDlgBase::OnTimer(int id) {
    if (id != kComputeTimer) {
        gui::Dialog::OnTimer(id);
        return;
    }
    // Makes the timer a single shot. If it kept running, it could fire again while a message box
    // below runs its own event loop, and start a second computation.
    KillTimer(kComputeTimer);
    char errmsg[kErrMsgSize] = "";
    int ok = 0;
    {
        WaitCursor wait;
        // Zero makes the 50 ms test in ShowRow true for the first row, so progress is visible from
        // the start.
        lastPaint_ = 0;
        ok = Compute([this](int index) { ShowRow(index); }, errmsg);
    }
    // Outside the block on purpose: the wait cursor has ended before a message asks for a click.
    if (ok == 0 && errmsg[0] != '\0') {
        Message(errmsg);
    }
    AfterComputation();
}

// Default for a dialog that computes nothing: success, with the rows untouched.
int CStockStateDlgBase::Compute(const RowShown&, char*) { return 1; }

void CStockStateDlgBase::AfterComputation() {
    // Products and cards have no carry-over button, so they stop here and do not reach the number
    // check.
    if (Item(kCarryOver) == nullptr) {
        return;
    }
    // Hidden first, so that the early return below leaves it hidden and an offer from an earlier
    // computation does not survive.
    ShowItem(kCarryOver, false);
    RefreshServerDateTime();
    // The year must be over by the server's date and the states must be those of its last day.
    // Year 2023 computed for 31.12.2023 passes once the server's year is 2024; any other day of
    // 2023 does not.
    if (g_serverDateTime.year <= year_ || AsOfDate() != YearDay("31.12.", year_)) {
        return;
    }
    // For year 2023 the component document gets "DKI240000001": the prefix, the digits of the
    // following year and the first number of the series.
    carryNumber_ = CarryOverNumber(year_, shape_.kind == Kind::kComponents ? "DKI" : "DRI");
    char errmsg[kErrMsgSize] = "";
    const int exists = CheckCarryOverNumber(carryNumber_.c_str(), errmsg);
    if (exists == 0) {
        Message(errmsg);
    }
    // Answer 2 alone brings the button up; 0 is a failed check and has been told above, and other
    // answers leave it hidden.
    ShowItem(kCarryOver, exists == 2);
}

// Defaults for dialogs without a carry-over; 0 counts as failure.
int CStockStateDlgBase::CarryOverRows(const char*, const char*, char*) { return 0; }
int CStockStateDlgBase::CheckCarryOverNumber(const char*, char*) { return 0; }

void CStockStateDlgBase::OnCarryOver() {
    // Three letters, two year digits and seven digits make 12. The length differs as long as
    // AfterComputation has not built a number.
    if (carryNumber_.size() != 12) {
        Message("Dokument prijenosa nije ispravan !!");
        return;
    }
    if (!AskYesNo("DA LI ŽELITE PRIJENOS STANJA U SLIJEDEĆU GODINU ?", gui::Icon::Stop, false)) {
        // Declining withdraws the offer; another computation can bring it back.
        ShowItem(kCarryOver, false);
        return;
    }
    char errmsg[kErrMsgSize] = "";
    int ok = 0;
    {
        WaitCursor wait;
        // Refreshed after the question was answered, so the document carries the time of the
        // transfer and not that of the computation.
        RefreshServerDateTime();
        ok = CarryOverRows(carryNumber_.c_str(), g_serverDateTime.timeText, errmsg);
    }
    if (ok == 0) {
        Message(errmsg);
    }
    // Hidden after success and failure alike, so a second click cannot repeat the transfer; the
    // next computation checks the number again.
    ShowItem(kCarryOver, false);
}

void CStockStateDlgBase::OnPickCostCentre() {
    CCostCentreDlg picker(this);
    const bool trade = shape_.kind == Kind::kGoods;
    // Goods pick among trade cost centres, the other kinds among the rest; joint cost centres lift
    // this split.
    PresetCostCentrePicker(picker, costCentre_, trade, !trade);
    if (picker.DoModal() == 0) {
        return;
    }
    if (!trade) {
        // Looked up for the picked code before a member changes, so a cost centre without an
        // active recipe leaves the dialog on its old one.
        const int32_t version = ActiveRecipeVersion(picker.m_szMtSif, true);
        if (version < 1) {
            return;
        }
        version_ = version;
    }
    StrCopyBounded(costCentre_, picker.m_szMtSif);
    caption_ = picker.m_szMtOpis;
    // Clearing the search would otherwise start a load of its own just before the one below.
    loading_ = true;
    SetItemText(kSearch, "");
    loading_ = false;
    LoadList();
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
    ShowVersion();
    // OnInitDialog reads this code as the preferred cost centre the next time the dialog opens.
    ProgramSettings().SetString(shape_.section, "m_sMtSifra", costCentre_);
    ProgramSettings().SetString(shape_.section, "m_sMtOpis", caption_);
}

// ---- 611 component stock --------------------------------------------------------------------------

CComponentStockDlg::CComponentStockDlg(QWidget* parent)
    : CStockStateDlgBase({Kind::kComponents, kTemplateId, "Stanje komponenti prema MT-u", "StanjeKomp", "2001",
                          0x84BEC7, 0xD94D07, kPrintChoice,
                          {"", "Ispis stanja komponenti (A4) ", "Ispis stanja komponenti (POS)  ", "..",
                           "KRM kartica i UPORABA (A4)"},
                          610, 612,
                          {{"      MT", 'R', 80}, {"ID normativa", 'C', 80}, {"Šifra komponente", 'C', 80},
                           {"Naziv komponente", 'R', 200}, {"JM komponenete", 'C', 80}, {"ZA DATUM", 'C', 130},
                           {"Stanje", 'C', 120}}},
                         parent) {}

int CComponentStockDlg::ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) {
    // An empty search reads the whole list; otherwise the text goes to a second reader as a prefix
    // of the code or the name. The other dialogs split their reads the same way.
    if (search.empty()) {
        return QDbGetNormKomp(&g_dbConnection, list, version_, costCentre_, all, errmsg);
    }
    return QDbGetNormTraKomp(&g_dbConnection, list, 1, search.c_str(), byCode ? 1 : 0, version_, costCentre_, all,
                             errmsg);
}

bool CComponentStockDlg::IsMarker(const void* rec) const {
    // A row with aktivan at 0 is a marker that shows the cost centre alone.
    return ListItemAs<RecipeLineRec>(rec)->aktivan == 0;
}

std::vector<std::string> CComponentStockDlg::RowTexts(const void* rec) const {
    const auto& r = *ListItemAs<RecipeLineRec>(rec);
    if (IsMarker(rec)) {
        // One text for each of the seven columns, so rewriting the row clears old content
        // everywhere. The row below takes its version from the dialog, not from the record.
        return {r.sifra_mjesta_troska, "", "", "", "", "", ""};
    }
    return {r.sifra_mjesta_troska, FormatInt(version_, 0, 8), r.sifra_komponente, r.naziv_komponente,
            r.jedinica_mjere_komponente, DateOrNo(r.text_1), FormatFixed(r.number_1, 5, 18)};
}

int CComponentStockDlg::Compute(const RowShown& shown, char* errmsg) {
    // computed_ is handed over by address and set by the computation itself, which can happen even
    // when it returns 0 because the storing failed.
    return ComputeComponentStock(&g_dbConnection, Rows(), Run(), shown, &computed_, errmsg);
}

int CComponentStockDlg::CheckCarryOverNumber(const char* number, char* errmsg) {
    return QDbCheckFirstInv(&g_dbConnection, number, costCentre_, errmsg);
}

int CComponentStockDlg::CarryOverRows(const char* number, const char* time, char* errmsg) {
    return CarryOverComponentStock(&g_dbConnection, Rows(), Run(), number, time, errmsg);
}

void CComponentStockDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    // Entry 4 opens the card dialog, which needs no computed state, so it may pass without a
    // computation.
    if (index <= 3 && !computed_) {
        Message(kComputeFirst);
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis stanja komponente") != 1) {
        return;
    }
    const auto* node = ListItemAs<RecipeLineRec>(SelectedNode());
    if (node == nullptr) {
        return;
    }
    const std::string asOf = AsOfDate();
    // text_1 holds the date the row was computed for. If the as-of field was changed afterwards,
    // the printout would name a date that its figures do not belong to, so a new computation is
    // needed first.
    if (index != 4 && asOf != node->text_1) {
        Message(kWrongDate);
        return;
    }
    if (index == 4) {
        // The card dialog gets its own copies of code, name and registers, so it does not depend
        // on the record in rows_.
        CComponentCardDlg card(this);
        card.m_nYear = Year();
        StrCopyBounded(card.m_szMt, costCentre_);
        card.m_sMtCaption = caption_;
        StrCopyBounded(card.m_szCode, node->sifra_komponente);
        card.m_sName = node->naziv_komponente;
        StrCopyBounded(card.m_szRegisters, possibleRegisters_);
        card.DoModal();
        return;
    }
    // Entry 3 is the ".." separator and prints nothing.
    if (index > 2) {
        return;
    }
    RefreshServerDateTime();
    FillStockRequest(costCentre_, caption_, Year(), asOf, searchText_, byCode_);
    ReportRequest& r = g_reportRequest;
    // Has to follow FillStockRequest, which clears the record.
    StrCopyBounded(r.param[3], std::to_string(version_));  // line 14
    // The A4 printout is "250" with mode "A"; the POS one is "251" with an empty mode.
    StrCopyBounded(r.reportCode, index == 1 ? "250" : "251");
    StrCopyBounded(r.printMode, index == 1 ? "A" : "");
    SendReportRequest(*this);
}

// ---- 615 goods stock ------------------------------------------------------------------------------

CGoodsStockDlg::CGoodsStockDlg(QWidget* parent)
    : CStockStateDlgBase({Kind::kGoods, kTemplateId, "Stanje robe prema MT-u", "StanjeRobe", "6001", 0xFABE84,
                          0x000000, kPrintChoice,
                          {"", "Ispis stanja trgovačke robe (A4) ", "Ispis stanja trgovačke robe (POS)  ", "..",
                           "MK i KRM kartica trgovačke robe (A4)", "MK kartica i stanje trajnog proizvoda (A4)",
                           "MK kartica i usluge (A4)", "..", "Ispis stanja trgovačke robe (nabavna, plu) (A4) ", ""},
                          613, 614,
                          {{"      MT", 'R', 70}, {"Šifra robe", 'C', 60}, {"Naziv robe", 'L', 180},
                           {"JM robe", 'C', 50}, {"Zadnja nabavna", 'C', 100}, {"Datum zad.nabave", 'C', 100},
                           {"Stanje", 'C', 100}, {"Cijena", 'C', 100}, {"PLU", 'C', 100},
                           {"Tem. zadnje nabave", 'C', 100}, {"ZA DATUM", 'C', 100}}},
                         parent) {}

int CGoodsStockDlg::ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) {
    if (search.empty()) {
        return QDbGetTrgRobaMt(&g_dbConnection, list, costCentre_, all, errmsg);
    }
    return QDbGetTrgTraRobe(&g_dbConnection, list, search.c_str(), byCode ? 1 : 0, costCentre_, all, errmsg);
}

bool CGoodsStockDlg::IsMarker(const void* rec) const { return ListItemAs<ItemRec>(rec)->aktivna == 0; }

// Several ItemRec fields carry other values here than their names say: cijena_dva the last
// purchase price, datum_promjene its date, broj_ulaza its document, ulazna_kolicina the state and
// opis_sif_nom the as-of date. ComputeGoodsStock fills them, so the two have to change together.
std::vector<std::string> CGoodsStockDlg::RowTexts(const void* rec) const {
    const auto& r = *ListItemAs<ItemRec>(rec);
    if (IsMarker(rec)) {
        return {r.sifra_mjesta_troska, "", "", "", "", "", "", "", "", "", ""};
    }
    return {r.sifra_mjesta_troska, r.sifra_robe, r.roba, r.jedinica_mjere, FormatFixed(r.cijena_dva, 5, 16),
            r.datum_promjene, FormatFixed(r.ulazna_kolicina, 5, 16), FormatFixed(r.prodajna, 2, 16), r.plu,
            r.broj_ulaza, DateOrNo(r.opis_sif_nom)};
}

int CGoodsStockDlg::Compute(const RowShown& shown, char* errmsg) {
    return ComputeGoodsStock(&g_dbConnection, Rows(), Run(), shown, &computed_, errmsg);
}

int CGoodsStockDlg::CheckCarryOverNumber(const char* number, char* errmsg) {
    return QDbCheckTrgFirstInv(&g_dbConnection, number, costCentre_, errmsg);
}

int CGoodsStockDlg::CarryOverRows(const char* number, const char* time, char* errmsg) {
    return CarryOverGoodsStock(&g_dbConnection, Rows(), Run(), number, time, errmsg);
}

void CGoodsStockDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    // Entries 4 to 6 print cards of a single article and need no computed state.
    if ((index <= 2 || index == 8 || index == 9) && !computed_) {
        Message(kComputeFirst);
        return;
    }
    if (Program().CheckRights("VMOIEC", "Štampa stanja robe") != 1) {
        return;
    }
    const auto* node = ListItemAs<ItemRec>(SelectedNode());
    if (node == nullptr) {
        return;
    }
    const std::string asOf = AsOfDate();
    // opis_sif_nom is the date ComputeGoodsStock stamped on the row, compared as text in the form
    // "dd.mm.yyyy".
    if (index <= 2 && asOf != node->opis_sif_nom) {
        Message(kWrongDate);
        return;
    }
    if (index >= 4 && index <= 6) {
        CStockCardPrintDlg card(this);
        // The chosen entry number is passed on as the kind: 4, 5 or 6 selects the title and the
        // article group in the card dialog.
        card.m_nKind = index;
        card.m_nYear = Year();
        StrCopyBounded(card.m_szMt, costCentre_);
        card.m_sMtCaption = caption_;
        card.DoModal();
        return;
    }
    if (index != 1 && index != 2 && index != 8) {
        return;
    }
    RefreshServerDateTime();
    FillStockRequest(costCentre_, caption_, Year(), asOf, searchText_, byCode_);
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.reportCode, index == 1 ? "350" : index == 2 ? "351" : "3501");
    // The POS printout, entry 2, is the one with an empty mode; both A4 printouts send "A".
    StrCopyBounded(r.printMode, index == 2 ? "" : "A");
    SendReportRequest(*this);
}

// ---- 616 product cost -----------------------------------------------------------------------------

CProductCostDlg::CProductCostDlg(QWidget* parent)
    : CStockStateDlgBase({Kind::kProducts, kTemplateId, "Izračun cijene proizvoda prema MT-u", "ProizvodNab", "6001",
                          0xD4FF7F, 0x000000, kPrintChoice, {"", "Ispis nabavne cijene proizvoda (A4) ", "", ""}, 613,
                          614,
                          {{"   Šifra robe", 'C', 60}, {"Naziv robe", 'L', 160}, {"JM robe", 'C', 50},
                           {"Blagajna", 'C', 40}, {"Napomena", 'C', 100}, {"Nabavna", 'C', 90},
                           {"Marža [%]", 'C', 80}, {"PDV [%]", 'C', 50}, {"PP [%]", 'C', 50}, {"Naknada", 'C', 50},
                           {"Prodajna MPC", 'L', 90}, {"MT", 'C', 70}, {"ZA DATUM", 'C', 80}}},
                         parent) {}

int CProductCostDlg::ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) {
    if (search.empty()) {
        return QDbGetProizvodMt(&g_dbConnection, list, costCentre_, all, errmsg);
    }
    return QDbGetProizvodTra(&g_dbConnection, list, search.c_str(), byCode ? 1 : 0, costCentre_, all, errmsg);
}

bool CProductCostDlg::IsMarker(const void* rec) const { return ListItemAs<ItemRec>(rec)->aktivna == 0; }

std::vector<std::string> CProductCostDlg::RowTexts(const void* rec) const {
    const auto& r = *ListItemAs<ItemRec>(rec);
    if (IsMarker(rec)) {
        // The cost centre sits in the twelfth of thirteen columns here, not in the first as in the
        // other lists.
        return {"", "", "", "", "", "", "", "", "", "", "", r.sifra_mjesta_troska, ""};
    }
    // Reused fields again: tecaj_valute_dva is the recipe cost, opis_popusta the note and
    // knjizio_arhiva the as-of date. The fee column is a product: 6 pieces at 0.07 show 0.42.
    return {r.sifra_robe,
            r.roba,
            r.jedinica_mjere,
            r.sifra_blagajne,
            r.opis_popusta,
            Number(r.tecaj_valute_dva, 5, 16),
            Number(r.marza, 5, 16),
            Number(r.posto_poreza, 2, 16),
            Number(r.posto_potrosnje, 2, 16),
            Number(r.nak_broj_komada * r.nak_jedinicna_cijena, 2, 16),
            Number(r.prodajna, 2, 16),
            r.sifra_mjesta_troska,
            DateOrNo(r.knjizio_arhiva)};
}

int CProductCostDlg::Compute(const RowShown& shown, char* errmsg) {
    return ComputeProductCost(&g_dbConnection, Rows(), Run(), shown, &computed_, errmsg);
}

void CProductCostDlg::OnPrintChoice(int index) {
    // Tested before the entry number, so even the empty entry brings this message while nothing
    // has been computed.
    if (!computed_) {
        Message("Prije štampe potrebno je izvršiti izračun cijene proizvoda !!");
        return;
    }
    if (index <= 0) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Nabavna pproizvoda") != 1) {
        return;
    }
    const auto* node = ListItemAs<ItemRec>(SelectedNode());
    if (node == nullptr) {
        return;
    }
    const std::string asOf = AsOfDate();
    // knjizio_arhiva was stamped by the computation; a different date in the field means the costs
    // belong to another day.
    if (asOf != node->knjizio_arhiva) {
        Message(kWrongDate);
        return;
    }
    if (index != 1) {
        return;
    }
    RefreshServerDateTime();
    FillStockRequest(costCentre_, caption_, Year(), asOf, searchText_, byCode_);
    StrCopyBounded(g_reportRequest.reportCode, "400");
    StrCopyBounded(g_reportRequest.printMode, "A");
    SendReportRequest(*this);
}

// ---- 639 stock-card print options -----------------------------------------------------------------

CStockCardPrintDlg::CStockCardPrintDlg(QWidget* parent)
    : CStockStateDlgBase({Kind::kCardPrint, kTemplateId, "Stanje robe prema MT-u", "", "", 0xACF0EF, 0xD94D07,
                          kPrintChoice,
                          {"", "Ispis MK kartice za odabrani artikal (A4)", "Ispis KRM kartice za odabrani artikal (A4)",
                           "--", "OBRADA: Refreš svih nivelacija (A4)", "OBRADA: Stanje sa zadnjom nabavnom (A4)",
                           "OBRADA: Stanje sa prosječnom nabav. (A4)"},
                          613, 614,
                          {{"      MT", 'R', 70}, {"Šifra robe", 'C', 70}, {"Naziv robe", 'L', 180},
                           {"JM robe", 'C', 50}, {"Naziv duži", 'C', 250}, {"Grupa", 'C', 50}, {"Cijena", 'C', 100}}},
                         parent) {
    OnCommand(kPeriod, [this] { OnPeriod(); });
}

void CStockCardPrintDlg::OnInitDialog() {
    // The base sets colours and columns and returns early for this kind, so the year, the cost
    // centre and the rows are supplied below from the members the opener set before DoModal.
    CStockStateDlgBase::OnInitDialog();
    RefreshServerDateTime();
    SetTitle(m_nKind == 4 ? "Artikli trgovačke robe" : m_nKind == 5 ? "Artikli gotovog proizvoda" : "Artikli usluge");
    // ReadRows passes group_ to the database, so it has to be set before LoadList. Kind 4 reads
    // "TB", kind 5 "2_" and other kinds "TU".
    group_ = m_nKind == 4 ? "TB" : m_nKind == 5 ? "2_" : "TU";
    StrCopyBounded(costCentre_, m_szMt);
    caption_ = m_sMtCaption;
    SetItemText(kYear, std::to_string(m_nYear));
    SetItemText(kPeriodFrom, YearDay("01.01.", m_nYear));
    SetItemText(kPeriodTo, g_serverDateTime.dateText);
    LoadList();
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
}

int CStockCardPrintDlg::ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) {
    // Both reads are narrowed to group_, so a search does not reach articles of another kind.
    if (search.empty()) {
        return QDbGetTrgRobaGr(&g_dbConnection, list, costCentre_, all, group_.c_str(), errmsg);
    }
    return QDbGetTrgTraRobaGr(&g_dbConnection, list, search.c_str(), byCode ? 1 : 0, costCentre_, all,
                              group_.c_str(), errmsg);
}

bool CStockCardPrintDlg::IsMarker(const void* rec) const { return ListItemAs<ItemRec>(rec)->aktivna == 0; }

std::vector<std::string> CStockCardPrintDlg::RowTexts(const void* rec) const {
    const auto& r = *ListItemAs<ItemRec>(rec);
    if (IsMarker(rec)) {
        return {r.sifra_mjesta_troska, "", "", "", "", "", ""};
    }
    return {r.sifra_mjesta_troska, r.sifra_robe,  r.roba, r.jedinica_mjere,
            r.roba_duzi_naziv,     r.sif_gr,      FormatFixed(r.prodajna, 2, 16)};
}

void CStockCardPrintDlg::OnPeriod() {
    char from[32];
    char to[32];
    // On cancel from and to hold nothing usable, so the method leaves before reading them.
    if (!AskPeriodOfYear(*this, m_nYear, from, to, ItemText(kPeriodFrom).c_str(),
                         ItemText(kPeriodTo).c_str())) {
        return;
    }
    const std::string first = YearDay("01.01.", m_nYear);
    const std::string last = YearDay("31.12.", m_nYear);
    // Compared as yyyymmdd numbers, because "dd.mm.yyyy" texts do not sort by date. For 2024 a
    // start of 15.12.2023 is 20231215, below 20240101, and becomes 01.01.2024; an end of
    // 05.01.2025 becomes 31.12.2024.
    const bool early = DateToInt(from) < DateToInt(first.c_str());
    const bool late = DateToInt(to) > DateToInt(last.c_str());
    SetItemText(kPeriodFrom, early ? first : std::string(from));
    SetItemText(kPeriodTo, late ? last : std::string(to));
}

void CStockCardPrintDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis kod MK kartice") != 1) {
        return;
    }
    const auto* node = ListItemAs<ItemRec>(SelectedNode());
    if (node == nullptr) {
        return;
    }
    // Indexed by entry number minus 1; the empty text keeps the place of the "--" separator, entry
    // 3. A new print entry needs its code at the same position.
    static const char* const kReports[] = {"360", "370", "", "5008", "50081", "50082"};
    // The table has six codes, so a higher entry must not reach the lookup below.
    if (index > 6) {
        return;
    }
    RefreshServerDateTime();
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, costCentre_, caption_, true);
    // The period is taken from the two fields as text, just as they stand when the entry is
    // chosen.
    StrCopyBounded(r.dateFrom, ItemText(kPeriodFrom));
    StrCopyBounded(r.dateTo, ItemText(kPeriodTo));
    StrCopyBounded(r.param[1], node->sifra_robe);             // line 12
    StrCopyBounded(r.param[2], node->roba);                   // line 13
    StrCopyBounded(r.param[3], node->sif_gr);                 // line 14
    StrCopyBounded(r.param[4], group_);                       // line 15
    StrCopyBounded(r.param[7], std::to_string(m_nYear));      // line 18
    StrCopyBounded(r.printMode, "A");
    StrCopyBounded(r.reportCode, kReports[index - 1]);
    // The separator has no report code, so its request is filled but not sent.
    if (index != 3) {
        SendReportRequest(*this);
    }
}
