/*
 * Computes the totals of a wholesale document, shows them and books the document on OK. Compute
 * puts the totals into the caller's header, and the booking then works from that header, so the
 * computation has to come first.
 */
#include "wholesale/wholesale_totals_dlg.h"

#include "common/db_core.h"
#include "common/operators.h"
#include "wholesale/wholesale_booking.h"
#include "wholesale/wholesale_calc.h"

namespace {

// Ties a label and a control to the member of SellingTotals it shows.
constexpr CSellingTotalsDlgBase::Amount kAmounts[] = {
    {"Nabavna vrijednost:", CWholesaleTotalsDlg::kPurchase, &SellingTotals::purchase},
    {"Vrijednost rabata na VPC:", CWholesaleTotalsDlg::kDiscount, &SellingTotals::discount},
    {"Osnovica za PDV:", CWholesaleTotalsDlg::kVatBase, &SellingTotals::vatBase},
    {"Vrijednost poreza PDV-a:", CWholesaleTotalsDlg::kVat, &SellingTotals::vat},
    {"Bez PDV-a:", CWholesaleTotalsDlg::kWithoutVat, &SellingTotals::withoutVat},
    {"Porez PP ukupno:", CWholesaleTotalsDlg::kConsTax, &SellingTotals::consTax},
    {"Povratna naknada:", CWholesaleTotalsDlg::kFee, &SellingTotals::fee},
    {"UKUPNO:", CWholesaleTotalsDlg::kTotal, &SellingTotals::total},
};

}  // namespace

CWholesaleTotalsDlg::CWholesaleTotalsDlg(QWidget* parent)
    : CSellingTotalsDlgBase(kTemplate, "Suma stavki veleprodaje", kAmounts, parent) {}

void CWholesaleTotalsDlg::Compute() {
    const SellingTotals t = ComputeWholesaleTotals(&g_dbConnection, m_pLines, *m_pHeader, Progress());
    ShowTotals(t, t.problems);
    WholesaleTotalsToHeader(t, m_pHeader);
}

void CWholesaleTotalsDlg::OnOK() {
    // A document without lines is not booked; OK then acts as a cancel, including the clearing of
    // the two header texts.
    if (ListIsEmpty(m_pLines) != 0) {
        OnCancel();
        return;
    }
    char errmsg[kErrMsgSize] = "";
    const int booked = BookWholesaleDocument(&g_dbConnection, m_pHeader, g_currentOperator, errmsg);
    // This result leaves the dialog open without showing a text here, unlike the failure below.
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
