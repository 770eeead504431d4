/*
 * Fits the shared totals dialog to component receipts: it supplies the labels, sums the lines and
 * books through the component receipt's own functions, and shows the buyer costs only when they
 * are not zero.
 */
#include "stock/comp_totals_dlg.h"

#include "common/number.h"
#include "stock/bookings.h"
#include "stock/doc_totals.h"

namespace {

constexpr CDocTotalsDlgBase::Labels kLabels{
    "Veleprodajna vrijednost izračunata: ( + )",
    "Zavisan trošak dobavljaća izračunat: ( + )",
    "Vrijednost rabata izračunato: ( - )",
    "Fakturna bez poreza = (+) (+) (-)",
    "Bez PDV-a:",
    "Povratna naknada",
};

}  // namespace

CComponentReceiptTotalsDlg::CComponentReceiptTotalsDlg(QWidget* parent)
    : CDocTotalsDlgBase(kTemplateId, kLabels, false, parent) {
    SetTitle("Suma primke komponenti");
    CreateStatic(kBuyerCosts, "", {440, 36, 250, 22});
}

double CComponentReceiptTotalsDlg::SumLines() {
    // The leading :: is needed: the class has a CompReceiptTotals of its own, without arguments,
    // that calls Recompute and would hide the free function here.
    return ::CompReceiptTotals(m_pLines, const_cast<ListAnchor*>(Rates()), m_pHeader,
                               [this](const std::string& text) { ShowProgress(text); });
}

void CComponentReceiptTotalsDlg::ShowComputedExtras() {
    const double buyerCosts = m_pHeader->vri_ztk;
    SetItemText(kBuyerCosts, buyerCosts != 0 ? "ZTK =" + FormatFixedComma(buyerCosts, 0, 2) : "");
}

int CComponentReceiptTotalsDlg::Book(DbConnection* conn, char* errmsg) {
    return BookComponentReceipt(conn, m_pHeader, errmsg);
}
