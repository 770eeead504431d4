/*
 * Runs the totals and the booking of one production order on the lines and header it was given.
 * The totals must run before the booking: they fill the header's text_dva, and an order with that
 * text not blank counts as booked.
 */
#include "stock/prod_order_totals_dlg.h"

#include "common/db_core.h"
#include "common/operators.h"
#include "stock/prod_orders.h"

namespace {

constexpr CSellingTotalsDlgBase::Amount kAmounts[] = {
    {"Osnovica za PDV:", CProdOrderTotalsDlg::kVatBase, &SellingTotals::vatBase},
    {"Vrijednost poreza PDV-a:", CProdOrderTotalsDlg::kVat, &SellingTotals::vat},
    {"Bez PDV-a:", CProdOrderTotalsDlg::kWithoutVat, &SellingTotals::withoutVat},
    {"Porez PP ukupno:", CProdOrderTotalsDlg::kConsTax, &SellingTotals::consTax},
    {"Povratna naknada:", CProdOrderTotalsDlg::kFee, &SellingTotals::fee},
    {"UKUPNO:", CProdOrderTotalsDlg::kTotal, &SellingTotals::total},
    {"Rabat na VPC:", CProdOrderTotalsDlg::kDiscount, &SellingTotals::discount},
    {"Nabavna vrijednost:", CProdOrderTotalsDlg::kPurchase, &SellingTotals::purchase},
};

}  // namespace

CProdOrderTotalsDlg::CProdOrderTotalsDlg(QWidget* parent)
    : CSellingTotalsDlgBase(kTemplate, "Nalog suma", kAmounts, parent) {}

void CProdOrderTotalsDlg::ProdOrderTotals() {
    const SellingTotals t = ::ProdOrderTotals(&g_dbConnection, m_pLines, m_pHeader, Progress());
    // text_jedan is read only after the totals call has put the recipe problems there.
    ShowTotals(t, m_pHeader->text_jedan);
}

void CProdOrderTotalsDlg::ProdOrderBookConsumption() {
    if (IsTimerPending(kTimer)) {  // booked before the totals ran: they come first
        KillTimer(kTimer);
        ProdOrderTotals();
    }
    char errmsg[kErrMsgSize] = "";
    if (::ProdOrderBookConsumption(&g_dbConnection, m_pLines, m_pHeader, g_currentOperator,
                                   Progress(), errmsg) == 0) {
        Message(errmsg);  // after the rollback: the order stays as it was, not booked
    }
    // A failed booking ends with IDOK too; its emptied text_dva tells the caller the difference.
    EndDialog(gui::IDOK);
}

void CProdOrderTotalsDlg::OnCancel() {
    // The totals had filled this text; left in place, the cancelled order would look booked.
    m_pHeader->text_dva[0] = '\0';
    EndDialog(gui::IDCANCEL);
}
