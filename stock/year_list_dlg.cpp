/*
 * Runs a list dialog for one cost centre and one year, leaving the reading of rows and the filling
 * of the list to derived classes. The constructor builds and wires the controls, and OnInitDialog
 * sets year, search mode and cost centre. After that a focused search field, "?", a new year or a
 * picked cost centre leads to RefreshList, which calls ReadRows and then FillList. Both are pure
 * virtual, so no refresh may run while the base is being constructed.
 */
#include "stock/year_list_dlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "masterdata/cost_centre_dialogs.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/format_list_ctrl.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"
#include "stock/stock_list.h"
#include "common/params.h"

// The shape is copied, but of its texts only the pointers: section, activity and
// preferredCostCentre are read again later, so those strings must outlive the dialog. kNew, kEdit
// and kDelete have ids but get no control here.
CYearListDlgBase::CYearListDlgBase(const Shape& shape, QWidget* parent)
    : gui::Dialog(shape.templateId, parent), shape_(shape) {
    SetTitle(shape.title);
    SetBackgroundColour(shape.background);
    CreateStatic(kNameLabel, "Partner", {10, 10, 60, 22});
    CreateEdit(kNameFilter, {70, 10, 200, 24});
    CreateStatic(kDateLabel, "Datum", {280, 10, 45, 22});
    AttachControl(kDateFilter, NewDateField(), {325, 10, 100, 24});
    CreateStatic(kNumberLabel, "Temeljnica", {435, 10, 75, 22});
    CreateEdit(kNumberFilter, {510, 10, 120, 24});
    CreateButton(kSearch, "?", {635, 10, 30, 24});
    AddLabel(this, "Godina", {675, 10, 50, 22});
    auto* year = new CLeaveNumericEdit(-4, 0);
    year->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    AttachControl(kYear, year, {725, 10, 65, 24});
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 42, 780, 380});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);

    CreateButton(kCostCentreButton, "MT", {10, 520, 50, 28});
    CreateEdit(kCostCentreCode, {65, 522, 70, 24});
    SetItemReadOnly(kCostCentreCode, true);
    CreateStatic(kCostCentreCaption, "", {140, 524, 250, 22});
    AddLabel(this, "Ispis", {400, 524, 40, 22});
    CreateComboBox(shape.printComboId, {440, 522, 270, 24});
    CreateButton(kKeyboard, "Keyboard", {400, 484, 80, 28});
    CreateButton(gui::IDCANCEL, "EXIT", {720, 520, 70, 28});

    LimitText(kNumberFilter, 12);
    LimitText(kNameFilter, 40);
    if (shape.upperCaseNumber) {
        UpperCaseEdit(ItemAs<QLineEdit>(kNumberFilter));
    }
    const std::pair<int, int> searches[] = {{kNumberFilter, kByNumber}, {kDateFilter, kByDate}, {kNameFilter, kByName}};
    for (const auto& [id, mode] : searches) {
        // The mode is copied by an init-capture because C++17 does not let a lambda capture a
        // structured binding by name.
        OnFocusIn(*this, id, [this, mode = mode] { SetSearchMode(mode); });
    }
    year->onLeave = [this] { OnYearKillFocus(); };
    OnCommand(kSearch, [this] { RefreshList(); });
    OnCommand(kCostCentreButton, [this] { OnPickCostCentre(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(gui::IDOK, [] {});  // Enter does nothing
}

CYearListDlgBase::~CYearListDlgBase() { CLeaveNumericEdit::ForgetDialog(this); }

// Callers dereference the result unchecked, so the control under kDateFilter has to stay a
// CDateEdit.
CDateEdit* CYearListDlgBase::DateFilter() const { return dynamic_cast<CDateEdit*>(Item(kDateFilter)); }

// The server date is refreshed first because its year is the default, and year_ is set before
// ApplyYearRange uses it. The saved cost centre is read whatever yearFromSettings says. This class
// does not write the year or the mode back.
void CYearListDlgBase::OnInitDialog() {
    RefreshServerDateTime();
    SettingsStore& settings = ProgramSettings();
    year_ = shape_.yearFromSettings ? settings.GetInt(shape_.section, "Kalk_godina", g_serverDateTime.year)
                                    : g_serverDateTime.year;
    mode_ = shape_.yearFromSettings ? settings.GetInt(shape_.section, "Kalk_iScan", kByNumber) : kByNumber;
    SetItemText(kYear, std::to_string(year_));
    ApplyYearRange();
    const std::string preferred = settings.GetString(shape_.section, "m_sMtSifra", shape_.preferredCostCentre);
    gui::Dialog::OnInitDialog();
    if (ResolveCostCentre(preferred.c_str()) == 0) {
        EndDialog(0);
        return;
    }
    ShowCostCentre();
}

// Code, caption and registers change together, and only on success; after a failure the old values
// stand and the error text has been shown.
int CYearListDlgBase::ResolveCostCentre(const char* preferred) {
    const FirmCostCentre found = LookUpFirmCostCentre(preferred, shape_.activity);
    if (!found.Resolved()) {
        Message(found.errmsg);
        return 0;
    }
    StrCopyBounded(costCentre_, found.code);
    caption_ = found.caption;
    StrCopyBounded(defaultRegister_, found.defaultRegister);
    StrCopyBounded(possibleRegisters_, found.possibleRegisters);
    return 1;
}

void CYearListDlgBase::ShowCostCentre() {
    SetItemText(kCostCentreCode, costCentre_);
    SetItemText(kCostCentreCaption, caption_);
}

void CYearListDlgBase::ApplyYearRange() { LimitDateFieldToYear(*DateFilter(), year_); }

// Only the label of the active search is enabled; a mode outside the three disables them all.
void CYearListDlgBase::EnableSearchLabels() {
    EnableItem(kNumberLabel, mode_ == kByNumber);
    EnableItem(kDateLabel, mode_ == kByDate);
    EnableItem(kNameLabel, mode_ == kByName);
}

// During a running refresh only the mode changes; labels and rows follow with the next one.
void CYearListDlgBase::SetSearchMode(int mode) {
    mode_ = mode;
    RefreshList();
}

std::string CYearListDlgBase::DateFilterText() const {
    const std::string text = DateFieldText(*DateFilter());
    return text.empty() ? "-" : text;
}

int CYearListDlgBase::RefreshList() {
    // Blocks a second refresh started from within ReadRows, for example by a focus change. The 0
    // returned then comes without a message.
    if (refreshing_) {
        return 0;
    }
    refreshing_ = true;
    EnableSearchLabels();
    char errmsg[kErrMsgSize] = "";
    const int ok = ReadRows(mode_, ItemText(kNumberFilter), DateFilterText(), ItemText(kNameFilter), errmsg);
    refreshing_ = false;
    if (ok == 0) {
        // The list is filled after a failure too, so it shows what ReadRows left behind before the
        // message appears.
        FillList();
        Message(errmsg);
        return 0;
    }
    FillList();
    return 1;
}

// An empty field gives year 0. The date range is set before the refresh because the refresh reads
// that date field.
void CYearListDlgBase::OnYearKillFocus() {
    const std::string typed = TrimmedText(ItemText(kYear));
    year_ = typed.empty() ? 0 : LeadingInt(typed.c_str());
    ApplyYearRange();
    RefreshList();
}

void CYearListDlgBase::OnPickCostCentre() {
    CCostCentreDlg picker(this);
    SetUpCostCentrePicker(picker, costCentre_);
    if (picker.DoModal() == 0) {
        return;
    }
    // A derived class may refuse the choice or end the dialog; in both cases the settings stay as
    // they were.
    const int taken = TakeCostCentre(picker.m_szMtSif, picker.m_szMtOpis);
    if (taken == kEndDialog) {
        EndDialog(0);
        return;
    }
    if (taken == kUnchanged) {
        return;
    }
    ShowCostCentre();
    // Saves the members rather than the picker's fields, since resolving may have settled on
    // another code than the one picked.
    ProgramSettings().SetString(shape_.section, "m_sMtSifra", costCentre_);
    ProgramSettings().SetString(shape_.section, "m_sMtOpis", caption_);
}

void CYearListDlgBase::SetUpCostCentrePicker(CCostCentreDlg& picker, const char* code) const {
    // An empty activity turns the last argument on, for all cost centres. The activity must not be
    // null, as its first character is read.
    PresetCostCentrePicker(picker, code, true, shape_.activity[0] == '\0');
}

// The result of the refresh is ignored: only resolving decides whether the dialog goes on.
int CYearListDlgBase::TakeCostCentre(const char* code, const std::string& caption) {
    StrCopyBounded(costCentre_, code);
    caption_ = caption;
    RefreshList();
    return ResolveCostCentre(code) == 1 ? kTaken : kEndDialog;
}

// Sets code and caption alone; registers, controls and rows stay as they are until the caller
// updates them.
void CYearListDlgBase::SetCostCentre(const char* code, const std::string& caption) {
    StrCopyBounded(costCentre_, code);
    caption_ = caption;
}

bool CYearListDlgBase::AskPeriod(char (&from)[32], char (&to)[32]) { return AskPeriodOfYear(*this, year_, from, to); }

// Without the leading :: the name would find this member, which takes no argument, and the call
// would not compile.
void CYearListDlgBase::SendReportRequest() { ::SendReportRequest(*this); }
