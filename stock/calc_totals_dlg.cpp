/*
 * Extends the totals dialog with the buyer's and retail amounts of a calculation and books it.
 * SumLines keeps the full result in sums_, and ShowComputedExtras combines it with header fields,
 * so it shows current amounts only after SumLines has run.
 */
#include "stock/calc_totals_dlg.h"

#include "stock/bookings.h"
#include "ui/list_dialog_helpers.h"

namespace {

constexpr CDocTotalsDlgBase::Labels kLabels{
    "Veleprodajna vrijednost izračunata: ( 1 )",
    "Zavisan trošak dobavljaća izračunat: ( 2 )",
    "Vrijednost rabata izračunato: ( 3 )",
    "Fakturna bez poreza = 1 + 2 - 3",
    "Osovica PDV=0:",
    "Povratna naknada: ( 4 )",
};

}  // namespace

CCalcTotalsDlg::CCalcTotalsDlg(QWidget* parent) : CDocTotalsDlgBase(kTemplateId, kLabels, true, parent) {
    SetTitle("Kalkulacije suma");
    const struct {
        int id;
        const char* label;
    } rows[] = {
        {kBuyerCosts, "Zavisan trošak kupca: ( 5 )"},
        {kPurchase, "Nabavna vrijednost: ( 6 = 1 + 2 - 3 + 5 )"},
        {kMargin, "Vrijednost marže: ( 7 )"},
        {kZeroRetail, "Osovica PDV=0: ( 8 )"},
        {kTaxBase, "Osnovica za PDV: ( 9 )"},
        {kRetailVat, "Iznos PDV-a: ( 10 )"},
        {kRetailNoDeposit, "Maloprodajna vrij. bez naknade: ( 11 = 6 + 7 + 10  = 8 + 9 + 10 )"},
        {kRetailValue, "Maloprodajna vrij. sa naknadom: ( 12 = 11 + 4 )"},
    };
    // The rows go below the controls of the base dialog, which must be built by then. Each is 22
    // high and the next starts 24 lower, leaving a gap of 2.
    int y = BottomY();
    for (const auto& r : rows) {
        AddLabel(this, r.label, {10, y, 420, 22});
        CreateEdit(r.id, {430, y, 124, 22});
        SetItemReadOnly(r.id, true);
        y += 24;
    }
}

double CCalcTotalsDlg::SumLines() {
    sums_ = ::CalcTotals(m_pLines, const_cast<ListAnchor*>(Rates()), m_pHeader,
                         [this](const std::string& text) { ShowProgress(text); });
    // The base gets only this one figure; the other sums wait in sums_ for ShowComputedExtras.
    return sums_.computed;
}

void CCalcTotalsDlg::ShowComputedExtras() {
    const DocHeaderRec& h = *m_pHeader;
    ShowAmount(kBuyerCosts, h.vri_ztk);
    ShowAmount(kPurchase, sums_.purchase);
    ShowAmount(kMargin, h.vri_marze);
    ShowAmount(kZeroRetail, sums_.zeroBase);
    // Row 9 is 6 + 7 - 8: a purchase of 100, a margin of 20 and a zero-rated base of 30 leave 90.
    ShowAmount(kTaxBase, sums_.purchase + h.vri_marze - sums_.zeroBase);
    ShowAmount(kRetailVat, sums_.vatInRetail);
    // With the same figures and a VAT of 22.50 this gives 142.50, equal to 8 + 9 + 10 = 30 + 90 +
    // 22.50.
    ShowAmount(kRetailNoDeposit, sums_.purchase + h.vri_marze + sums_.vatInRetail);
    // Shown as the text that the header holds, not worked out here from the rows above.
    SetItemText(kRetailValue, h.maticni_id_podkupca);
}

int CCalcTotalsDlg::Book(DbConnection* conn, char* errmsg) { return BookCalculation(conn, m_pHeader, errmsg); }
