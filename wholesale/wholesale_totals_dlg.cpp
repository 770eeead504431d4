#include "wholesale/wholesale_totals_dlg.h"

#include <QPushButton>

#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "ui/list_dialog_helpers.h"
#include "ui/text_box.h"
#include "wholesale/wholesale_booking.h"
#include "wholesale/wholesale_calc.h"

CWholesaleTotalsDlg::CWholesaleTotalsDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    SetTitle("Suma stavki veleprodaje");
    const struct {
        const char* label;
        int id;
    } rows[] = {
        {"Nabavna vrijednost:", kPurchase},      {"Vrijednost rabata na VPC:", kDiscount},
        {"Osnovica za PDV:", kVatBase},          {"Vrijednost poreza PDV-a:", kVat},
        {"Bez PDV-a:", kWithoutVat},             {"Porez PP ukupno:", kConsTax},
        {"Povratna naknada:", kFee},             {"UKUPNO:", kTotal},
    };
    int y = 10;
    for (const auto& r : rows) {
        AddLabel(this, r.label, {10, y, 180, 22});
        CreateEdit(r.id, {195, y, 150, 22});
        SetItemReadOnly(r.id, true);
        y += 26;
    }
    AttachControl(kProblems, new CTextBox, {360, 10, 430, 204});
    AttachControl(kRecap, new CTextBox, {10, y + 6, 780, 150});
    CreateStatic(kProgress, "", {10, y + 162, 560, 22});
    CreateButton(gui::IDOK, "PROKNJIŽI", {580, y + 160, 100, 30});
    CreateButton(gui::IDCANCEL, "ODUSTANI", {690, y + 160, 100, 30});
    if (auto* ok = ItemAs<QPushButton>(gui::IDOK)) {
        ok->setDefault(true);
    }
}

void CWholesaleTotalsDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetTimer(kTimer, 100);
}

void CWholesaleTotalsDlg::OnTimer(int id) {
    if (id != kTimer) {
        return;
    }
    KillTimer(kTimer);
    Compute();
}

void CWholesaleTotalsDlg::Compute() {
    const SellingTotals t = ComputeWholesaleTotals(&g_dbConnection, m_pLines, *m_pHeader,
                                                     [this](const std::string& s) { SetItemText(kProgress, s); });
    SetItemText(kProgress, "-- End  calculation --");
    SetItemText(kRecap, t.recap);
    SetItemText(kProblems, t.problems);
    const struct {
        int id;
        double value;
    } amounts[] = {{kPurchase, t.purchase}, {kDiscount, t.discount}, {kVatBase, t.vatBase}, {kVat, t.vat},
                   {kWithoutVat, t.withoutVat}, {kConsTax, t.consTax}, {kFee, t.fee}, {kTotal, t.total}};
    for (const auto& a : amounts) {
        SetItemText(a.id, FormatFixedComma(a.value, 17, 2));
    }
    WholesaleTotalsToHeader(t, m_pHeader);
}

void CWholesaleTotalsDlg::OnOK() {
    if (ListIsEmpty(m_pLines) != 0) {
        OnCancel();
        return;
    }
    char errmsg[kErrMsgSize] = "";
    const int booked = BookWholesaleDocument(&g_dbConnection, m_pHeader, g_currentOperator, errmsg);
    if (booked == kBookNotBookable) {
        return;
    }
    if (booked == 0) {
        Message(errmsg);  // after the rollback; the header is as it was and the dialog stays
        return;
    }
    EndDialog(gui::IDOK);
}

void CWholesaleTotalsDlg::OnCancel() {
    m_pHeader->text_jedan[0] = '\0';
    m_pHeader->text_dva[0] = '\0';
    EndDialog(gui::IDCANCEL);
}
