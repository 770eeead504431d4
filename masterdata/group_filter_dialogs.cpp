/*
 * Turns what the user types or ticks into an article selection held in plain character buffers for
 * the caller. The two free rule functions decide which filters exclude each other and know nothing
 * of controls. A dialog's ApplyRules copies its controls into a fields struct, runs the matching
 * function, then writes the texts, ticks and enabled states back. That write-back changes controls
 * again, so applying_ keeps the rules from re-entering. Presets go in through OnInitDialog and
 * results come out in OnOK.
 */
#include "masterdata/group_filter_dialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include "common/launchers.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "ui/list_dialog_helpers.h"

// The first filled filter wins in the order packages, KEUB, code, texts, and the others are
// emptied. A run with code "123" and group "TB" keeps the code and clears the group. The values in
// braces follow the member order of GroupFilterEnabled: group, subgroup, default table, code,
// packages, KEUB.
GroupFilterEnabled ApplyGroupFilterRules(GroupFilterFields& f) {
    GroupFilterEnabled on;
    const auto clearTexts = [&f] {
        f.group.clear();
        f.subgroup.clear();
        f.defaultTable.clear();
    };
    if (f.packageOnly) {
        on = {false, false, false, false, true, false};
        clearTexts();
        f.code.clear();
        f.keubOnly = false;
    } else if (f.keubOnly) {
        on = {false, false, false, false, false, true};
        clearTexts();
        f.code.clear();
    } else if (f.code.empty()) {
        // With nothing filled in, the defaults of GroupFilterEnabled stand, so emptying the last
        // field makes the whole form usable again.
        if (!(f.group.empty() && f.subgroup.empty() && f.defaultTable.empty())) {
            on = {true, true, true, false, false, false};
            f.packageOnly = f.keubOnly = false;
        }
    } else {
        on = {false, false, false, true, false, false};
        clearTexts();
        f.packageOnly = f.keubOnly = false;
    }
    return on;
}

// Packages come first here, then the code range, then the group. One end of the range is enough: a
// from-code "100" with an empty to-code clears the group and the default table, and both ends of
// the range stay usable.
PriceListFilterEnabled ApplyPriceListFilterRules(PriceListFilterFields& f) {
    PriceListFilterEnabled on;
    if (f.packageOnly) {
        on = {false, false, false, false, true};
        f.group.clear();
        f.defaultTable.clear();
        f.codeFrom.clear();
        f.codeTo.clear();
    } else if (!f.codeFrom.empty() || !f.codeTo.empty()) {
        on = {false, false, true, true, false};
        f.group.clear();
        f.defaultTable.clear();
        f.packageOnly = false;
    } else if (!f.group.empty()) {
        on = {true, true, false, false, false};
        f.codeFrom.clear();
        f.codeTo.clear();
        f.packageOnly = false;
    }
    return on;
}

namespace {

struct TextField {
    int id;
    const char* label;
    int limit;
};

// The labelled edits in one column, each sending the dialog's rule on a change.
template <class Dlg, std::size_t N>
void AddFilterEdits(Dlg& dialog, const TextField (&fields)[N], void (Dlg::*rules)(), int y = 30) {
    // Rows step down 30 pixels from y, so four fields starting at 30 sit at 30, 60, 90 and 120.
    // What the constructors place below relies on that count.
    for (const TextField& f : fields) {
        AddLabel(&dialog, f.label, {20, y, 150, 22});
        QLineEdit* edit = dialog.CreateEdit(f.id, {180, y, 200, 24});
        dialog.LimitText(f.id, f.limit);
        // A null rule keeps a field out of the exclusion. textChanged fires for changes made by
        // the program as well as for typing, which is why ApplyRules needs its guard.
        if (rules != nullptr) {
            QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&dialog, rules] { (dialog.*rules)(); });
        }
        y += 30;
    }
}

// Sets a text without running the rules again.
void Put(gui::Dialog& dialog, int id, const std::string& text) {
    // An unchanged text is left alone, so the field being typed in is not rewritten on every
    // keystroke.
    if (dialog.ItemText(id) != text) {
        dialog.SetItemText(id, text);
    }
}

}  // namespace

// ---- the group filter (371) ------------------------------------------------------------------

CGroupFilterDlg::CGroupFilterDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Grupa, podgrupa, dflt , paketni, keub");
    AddLabel(this, "Ako je prazno svi artikli osim paketnih i KEUB-a ", {10, 5, 400, 22});
    const TextField fields[] = {
        {kGroup, "Grupa:", 20}, {kSubgroup, "Podgrupa:", 5}, {kDefaultTable, "Dflt table:", 2}, {kCode, "Šifra robe:", 10}};
    AddFilterEdits(*this, fields, &CGroupFilterDlg::ApplyRules);
    AddLabel(this, "Samo za artikle KEUB-a i paketne artikle", {10, 155, 400, 22});
    CreateCheckBox(kPackageOnly, "Samo paketni artikli", {20, 180, 250, 22});
    CreateCheckBox(kKeubOnly, "Samo artikli KEUB-a", {20, 205, 250, 22});
    CreateButton(kKeyboard, "Keyboard", {300, 190, 90, 30});
    AddEditButtons(*this, 240);
    // Qt emits clicked for a user's click but not for setChecked, so the boxes need no guard of
    // their own.
    for (int id : {kPackageOnly, kKeubOnly}) {
        connect(ItemAs<QCheckBox>(id), &QCheckBox::clicked, this, [this] { ApplyRules(); });
    }
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
}

void CGroupFilterDlg::OnInitDialog() {
    // Without the guard the first preset text would run the rules on a half-filled form and could
    // wipe the presets still to come. The rules first run on the next change, so until then a
    // preset disables nothing.
    applying_ = true;
    SetItemText(kGroup, m_szGroup);
    SetItemText(kSubgroup, m_szSubgroup);
    SetItemText(kDefaultTable, m_szDefaultTable);
    SetItemText(kCode, m_szCode);
    SetCheck(kPackageOnly, false);
    SetCheck(kKeubOnly, false);
    applying_ = false;
    gui::Dialog::OnInitDialog();
}

void CGroupFilterDlg::ApplyRules() {
    // Reached again from textChanged while the results below are being written; the nested call
    // must leave, since it would read controls that are only partly updated.
    if (applying_) {
        return;
    }
    applying_ = true;
    GroupFilterFields f{ItemText(kGroup),       ItemText(kSubgroup),    ItemText(kDefaultTable),
                        ItemText(kCode),        IsChecked(kPackageOnly), IsChecked(kKeubOnly)};
    const GroupFilterEnabled on = ApplyGroupFilterRules(f);
    Put(*this, kGroup, f.group);
    Put(*this, kSubgroup, f.subgroup);
    Put(*this, kDefaultTable, f.defaultTable);
    Put(*this, kCode, f.code);
    SetCheck(kPackageOnly, f.packageOnly);
    SetCheck(kKeubOnly, f.keubOnly);
    EnableItem(kGroup, on.group);
    EnableItem(kSubgroup, on.subgroup);
    EnableItem(kDefaultTable, on.defaultTable);
    EnableItem(kCode, on.code);
    EnableItem(kPackageOnly, on.packageOnly);
    EnableItem(kKeubOnly, on.keubOnly);
    applying_ = false;
}

void CGroupFilterDlg::OnOK() {
    StrCopyBounded(m_szGroup, ItemText(kGroup));
    StrCopyBounded(m_szSubgroup, ItemText(kSubgroup));
    StrCopyBounded(m_szDefaultTable, ItemText(kDefaultTable));
    StrCopyBounded(m_szCode, ItemText(kCode));
    // A tick writes "1"; an unticked box leaves the member as it was, "0" by default.
    if (IsChecked(kPackageOnly)) {
        StrCopyBounded(m_szPackageOnly, "1");
    }
    if (IsChecked(kKeubOnly)) {
        StrCopyBounded(m_szKeubOnly, "1");
    }
    EndDialog(1);
}

void CGroupFilterDlg::OnCancel() { EndDialog(0); }

// ---- the price-list print options (671) ------------------------------------------------------

CPriceListPrintDlg::CPriceListPrintDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Štampa cjenika: grupe, dflt, šifre, paketni");
    AddLabel(this, "Ako je prazno svi artikli osim paketnih i ne aktivni", {10, 5, 400, 22});
    const TextField fields[] = {{kGroup, "Grupa:", 20},
                                {kDefaultTable, "Dflt table: (pomoćna bl.)", 2},
                                {kCodeFrom, "Šifra robe od:", 10},
                                {kCodeTo, "Šifra robe do:", 10}};
    AddFilterEdits(*this, fields, &CPriceListPrintDlg::ApplyRules);
    const TextField costCentre[] = {{kCostCentre, "Mjesto troška:", 10}};
    // The cost centre combines with any filter, so it gets no rule. Dlg is spelled out because
    // nullptr offers no member-pointer type to deduce it from.
    AddFilterEdits<CPriceListPrintDlg>(*this, costCentre, nullptr, 150);
    int y = 185;
    for (const auto& [id, caption] : {std::pair{kPackageOnly, "Samo paketni artikli"},
                                      std::pair{kBarcode, "Prikaži barkod umjesto PLU"},
                                      std::pair{kLongName, "Prikaži duži naziv robe"},
                                      std::pair{kInactiveOnly, "Pokaži samo artikle koji nisu aktivni"}}) {
        CreateCheckBox(id, caption, {20, y, 300, 22});
        y += 25;
    }
    CreateButton(kKeyboard, "Keyboard", {330, 185, 90, 30});
    CreateButton(kExamples, "?", {330, 220, 30, 30});
    // Four boxes of 25 pixels move y from 185 to 285, which puts the buttons at 295.
    AddEditButtons(*this, y + 10);
    connect(ItemAs<QCheckBox>(kPackageOnly), &QCheckBox::clicked, this, [this] { ApplyRules(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kExamples, [this] {
        Message("Kratki primjeri:\n   TB -> Trgovačka roba\n   TU  -> Usluga\n   1_  -> Gastro\n   1_K -> Grupa kave");
    });
}

void CPriceListPrintDlg::OnInitDialog() {
    applying_ = true;
    SetItemText(kGroup, m_szGroup);
    SetItemText(kDefaultTable, m_szDefaultTable);
    SetItemText(kCodeFrom, m_szCodeFrom);
    SetItemText(kCodeTo, m_szCodeTo);
    SetItemText(kCostCentre, m_szCostCentre);
    for (int id : {kPackageOnly, kBarcode, kLongName, kInactiveOnly}) {
        SetCheck(id, false);
    }
    applying_ = false;
    gui::Dialog::OnInitDialog();
}

void CPriceListPrintDlg::ApplyRules() {
    if (applying_) {
        return;
    }
    applying_ = true;
    PriceListFilterFields f{ItemText(kGroup), ItemText(kDefaultTable), ItemText(kCodeFrom), ItemText(kCodeTo),
                            IsChecked(kPackageOnly)};
    // Works on the fields the exclusion looks at; the cost centre and the other three boxes are
    // neither read nor changed.
    const PriceListFilterEnabled on = ApplyPriceListFilterRules(f);
    Put(*this, kGroup, f.group);
    Put(*this, kDefaultTable, f.defaultTable);
    Put(*this, kCodeFrom, f.codeFrom);
    Put(*this, kCodeTo, f.codeTo);
    SetCheck(kPackageOnly, f.packageOnly);
    EnableItem(kGroup, on.group);
    EnableItem(kDefaultTable, on.defaultTable);
    EnableItem(kCodeFrom, on.codeFrom);
    EnableItem(kCodeTo, on.codeTo);
    EnableItem(kPackageOnly, on.packageOnly);
    applying_ = false;
}

void CPriceListPrintDlg::OnOK() {
    StrCopyBounded(m_szGroup, ItemText(kGroup));
    StrCopyBounded(m_szDefaultTable, ItemText(kDefaultTable));
    StrCopyBounded(m_szCodeFrom, ItemText(kCodeFrom));
    StrCopyBounded(m_szCodeTo, ItemText(kCodeTo));
    StrCopyBounded(m_szCostCentre, ItemText(kCostCentre));
    for (const auto& [id, flag] : {std::pair{kPackageOnly, m_szPackageOnly}, std::pair{kBarcode, m_szBarcode},
                                   std::pair{kLongName, m_szLongName}, std::pair{kInactiveOnly, m_szInactiveOnly}}) {
        if (IsChecked(id)) {
            // Inside std::pair the array has decayed to a pointer, so the size must be passed. One
            // sizeof serves the four flags because each is declared with 11 characters; resizing
            // one of them breaks that.
            StrCopyBounded(flag, sizeof m_szBarcode, "1");
        }
    }
    EndDialog(1);
}

// Unlike the group filter, which keeps its presets on cancel, this empties the exclusive filters
// and resets the package flag. The cost centre and the other flags keep the caller's values.
void CPriceListPrintDlg::OnCancel() {
    m_szGroup[0] = '\0';
    m_szDefaultTable[0] = '\0';
    m_szCodeFrom[0] = '\0';
    m_szCodeTo[0] = '\0';
    StrCopyBounded(m_szPackageOnly, "0");
    EndDialog(0);
}
