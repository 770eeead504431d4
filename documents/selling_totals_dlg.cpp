/*
 * Lays out the amounts a derived class names and leaves the sums to a timer started on opening:
 * its first tick stops it and calls Compute, which is to end in ShowTotals. Meanwhile the derived
 * class can report its steps through the callback from Progress.
 */
#include "documents/selling_totals_dlg.h"

#include <QPushButton>

#include "common/number.h"
#include "ui/list_dialog_helpers.h"
#include "ui/text_box.h"

CSellingTotalsDlgBase::CSellingTotalsDlgBase(int templateId, const char* title, std::span<const Amount> amounts,
                                             QWidget* parent)
    : gui::Dialog(templateId, parent), amounts_(amounts.begin(), amounts.end()) {
    SetTitle(title);
    int y = 10;
    for (const Amount& a : amounts_) {
        AddLabel(this, a.label, {10, y, 180, 22});
        CreateEdit(a.id, {195, y, 150, 22});
        SetItemReadOnly(a.id, true);
        y += 26;
    }
    AttachControl(kProblems, new CTextBox, {360, 10, 430, 204});
    // y follows the number of amounts: eight put this box at 224, below the problems box, which
    // ends at 214; with seven it would start at 198 and overlap.
    AttachControl(kRecap, new CTextBox, {10, y + 6, 780, 150});
    CreateStatic(kProgress, "", {10, y + 162, 560, 22});
    CreateButton(gui::IDOK, "PROKNJIŽI", {580, y + 160, 100, 30});
    CreateButton(gui::IDCANCEL, "ODUSTANI", {690, y + 160, 100, 30});
    if (auto* ok = ItemAs<QPushButton>(gui::IDOK)) {
        ok->setDefault(true);
    }
}

void CSellingTotalsDlgBase::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetTimer(kTimer, 100);
}

void CSellingTotalsDlgBase::OnTimer(int id) {
    if (id != kTimer) {
        return;
    }
    // Stopped before Compute, so that a long computation is not started again by a further tick.
    KillTimer(kTimer);
    Compute();
}

void CSellingTotalsDlgBase::ShowTotals(const SellingTotals& totals, const std::string& problems) {
    SetItemText(kProgress, "-- End  calculation --");
    SetItemText(kRecap, totals.recap);
    SetItemText(kProblems, problems);
    for (const Amount& a : amounts_) {
        SetItemText(a.id, FormatFixedComma(totals.*a.value, 17, 2));
    }
}

// The callback holds this dialog and must not be called after it is gone.
std::function<void(const std::string&)> CSellingTotalsDlgBase::Progress() {
    return [this](const std::string& text) { SetItemText(kProgress, text); };
}
