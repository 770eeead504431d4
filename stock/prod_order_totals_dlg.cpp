#include "stock/prod_order_totals_dlg.h"

#include <QPushButton>

#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "stock/prod_orders.h"
#include "ui/list_dialog_helpers.h"
#include "ui/text_box.h"

CProdOrderTotalsDlg::CProdOrderTotalsDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    work_ = ListCreate();
    SetTitle("Nalog suma");
    const struct {
        const char* label;
        int id;
    } rows[] = {
        {"Osnovica za PDV:", kVatBase}, {"Vrijednost poreza PDV-a:", kVat}, {"Bez PDV-a:", kWithoutVat},
        {"Porez PP ukupno:", kConsTax}, {"Povratna naknada:", kFee},         {"UKUPNO:", kTotal},
        {"Rabat na VPC:", kDiscount},   {"Nabavna vrijednost:", kPurchase},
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

CProdOrderTotalsDlg::~CProdOrderTotalsDlg() { ListDestroy(&work_); }

void CProdOrderTotalsDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetTimer(kTimer, 100);
}

void CProdOrderTotalsDlg::OnTimer(int id) {
    if (id != kTimer) {
        return;
    }
    KillTimer(kTimer);
    ProdOrderTotals();
}

void CProdOrderTotalsDlg::ProdOrderTotals() {
    const SellingTotals t = ::ProdOrderTotals(&g_dbConnection, m_pLines, m_pHeader, work_,
                                              [this](const std::string& s) { SetItemText(kProgress, s); });
    SetItemText(kProgress, "-- End  calculation --");
    SetItemText(kRecap, t.recap);
    SetItemText(kProblems, m_pHeader->text_jedan);
    const struct {
        int id;
        double value;
    } amounts[] = {{kVatBase, t.vatBase}, {kVat, t.vat},          {kWithoutVat, t.withoutVat},
                   {kConsTax, t.consTax}, {kFee, t.fee},          {kTotal, t.total},
                   {kDiscount, t.discount}, {kPurchase, t.purchase}};
    for (const auto& a : amounts) {
        SetItemText(a.id, FormatFixedComma(a.value, 17, 2));
    }
}

void CProdOrderTotalsDlg::ProdOrderBookConsumption() {
    if (IsTimerPending(kTimer)) {  // booked before the totals ran: they come first
        KillTimer(kTimer);
        ProdOrderTotals();
    }
    char errmsg[kErrMsgSize] = "";
    if (::ProdOrderBookConsumption(&g_dbConnection, m_pLines, m_pHeader, g_currentOperator,
                                   [this](const std::string& s) { SetItemText(kProgress, s); }, errmsg) == 0) {
        Message(errmsg);  // after the rollback: the order stays as it was, not booked
    }
    EndDialog(gui::IDOK);
}

void CProdOrderTotalsDlg::OnCancel() {
    m_pHeader->text_dva[0] = '\0';
    EndDialog(gui::IDCANCEL);
}
