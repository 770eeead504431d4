/*
 * Edits one line of a component receipt: the base class handles the supplier's side and the
 * saving, while this class adds the buyer's fields, the tick for VAT that is not recognised and
 * the remembered deposit. Line and calculation state are prepared first, then CompLineCalc works
 * on both, and ShowValues derives the displayed totals from the line. m_pLine must be set before
 * the dialog opens.
 */
#include "stock/comp_line_dlg.h"

#include <QCheckBox>

#include <cstdint>
#include <iterator>

#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "db/components.h"
#include "db/single_rows.h"
#include "platform/settings/settings_store.h"

namespace {

using Base = CReceiptLineDlgBase;

constexpr SupplierLimits kLimits{10, 3, 2, 10};

// Only the deposit price and the deposit pieces carry a calculation code; the other rows have
// none. The caption of the kStaticRow entry is replaced in ShowValues.
constexpr LineFieldSpec kBuyer[] = {
    {Base::kPurchasePrice, "Nabavna cijena:", 0, 0, -1},
    {Base::kPurchaseValue, "Nabavna vrijednost:", 0, 0, -1},
    {Base::kTax, "Porez PDV (na netto):", 0, 0, -1},
    {Base::kTaxValue, "Porez ukupno:", 0, 0, -1},
    {Base::kDepositValue, "Cijena naknade:", 0, 0, -1},
    {Base::kDepositPrice, "Naknada jed. cijena:", -10, 2, linecode::kDepositPrice},
    {Base::kDepositPieces, "kom", -8, 0, linecode::kDepositPieces},
    {Base::kDepositTotal, "Naknada ukupno:", 0, 0, -1},
    {Base::kRetailPrice, "Cijena prodajna:", 0, 0, -1},
    {CComponentReceiptLineDlg::kRetailLabel, "Prodajna vrijednost: ", 0, 0, kStaticRow},
    {Base::kRetailValue, "", 0, 0, -1},
};

}  // namespace

CComponentReceiptLineDlg::CComponentReceiptLineDlg(QWidget* parent) : CReceiptLineDlgBase(kTemplateId, parent) {
    SetTitle("Stavka komponente");
    BuildControls(kLimits, kBuyer, static_cast<int>(std::size(kBuyer)));
    if (auto* box = ItemAs<QCheckBox>(kVatNotRecognised)) {
        // Qt emits clicked for the user's action but not for setChecked, so setting the box from
        // code does not by itself reread the rate.
        connect(box, &QCheckBox::clicked, this, [this] { OnVatNotRecognised(); });
    }
}

void CComponentReceiptLineDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ItemRec& l = *m_pLine;
    ShowHeaderTexts();
    if (m_bNew != 0) {
        SetTitle("ULAZ NOVE STAVKE");
        state_ = LineCalcState{};
        SettingsStore& settings = ProgramSettings();
        l.nak_broj_komada = settings.GetInt("Others", "NaknadaKom", 0);
        // The setting is a whole number of hundredths: 7 gives a deposit price of 0.07. OnOK
        // writes it back in the same unit.
        l.nak_jedinicna_cijena = settings.GetInt("Others", "NaknadaCjena", 0) / 100.0;
    } else {
        SetTitle("IZMJENA STAVKE");
        OpenLineState(l, false, &state_);
    }
    SetCheck(kVatNotRecognised, false);
    SetRebateEntry(0);
    // Needs state_ ready, whether reset for a new line or opened from the stored one above.
    CompLineCalc(linecode::kOpening);
    EnableTareFields(1);
    FocusItem(kQuantity);
}

void CComponentReceiptLineDlg::CompLineCalc(int code) { RunCalcFor(code); }

LineCalcOutcome CComponentReceiptLineDlg::Calculate(int code, double typed) {
    // The :: is required, because inside the class the plain name finds the member with one
    // argument.
    return ::CompLineCalc(m_pLine, &state_, code, typed);
}

// The totals are worked out only for display. With cijena_dva 10, quantity 3 and 25% VAT, the
// fields show value 30.00, tax 2.50 and total tax 7.50.
void CComponentReceiptLineDlg::ShowValues() {
    const ItemRec& l = *m_pLine;
    ShowSupplierValues();
    SetItemText(kVat, FormatFixedComma(l.posto_poreza, 0, 2));
    ShowNumber(kPurchasePrice, l.cijena_dva, 2);
    ShowNumber(kPurchaseValue, l.cijena_dva * l.kolicina, 2);
    ShowNumber(kTax, l.cijena_dva * l.posto_poreza / 100, 2);
    ShowNumber(kTaxValue, l.cijena_dva * l.kolicina * l.posto_poreza / 100, 2);
    ShowNumber(kRetailPrice, l.prodajna, 2);
    ShowNumber(kRetailValue, l.prodajna * l.kolicina, 2);
    SetItemText(kRetailLabel, RetailValueLabel(l));
}

// Ticked: the VAT is not recognised (rate 0). Unticked: the component's rate again; when it cannot
// be read the line keeps the rate it had before the box was ticked, never 0 by mistake.
void CComponentReceiptLineDlg::OnVatNotRecognised() {
    ItemRec& l = *m_pLine;
    if (IsChecked(kVatNotRecognised)) {
        vatBeforeTick_ = l.posto_poreza;
        l.posto_poreza = 0;
    } else {
        char errmsg[kErrMsgSize] = "";
        double rate = 0;
        // A successful read wins over the line's earlier rate: a line ticked at 13 whose component
        // now has 25 comes back with 25.
        if (QDbGetPdvRate(&g_dbConnection, l.sifra_robe, &rate, errmsg) == 0) {
            Message(errmsg);
            rate = vatBeforeTick_;
        }
        l.posto_poreza = rate;
    }
    CompLineCalc(linecode::kOpening);
}

void CComponentReceiptLineDlg::OnOK() {
    // Must precede the check, so that the field still being edited is finished before the line is
    // saved.
    FinishFieldInEdit();
    if (!CheckAndSave()) {
        return;
    }
    // The deposit becomes the proposal for the next new line, but only after a successful save;
    // editing an old line leaves the proposal alone.
    if (m_bNew != 0) {
        SettingsStore& settings = ProgramSettings();
        settings.SetInt("Others", "NaknadaKom", m_pLine->nak_broj_komada);
        const double hundredths = m_pLine->nak_jedinicna_cijena * 100;
        // Converting a double outside the int32_t range is undefined in C++, so such a price is
        // not remembered. The test also fails for NaN.
        if (hundredths >= 0 && hundredths <= INT32_MAX) {
            settings.SetInt("Others", "NaknadaCjena", static_cast<int32_t>(hundredths));
        }
    }
    EndDialog(1);
}

// Writes through the connection it is given, not g_dbConnection, and leaves the error text in
// errmsg for the caller.
int CComponentReceiptLineDlg::SaveOwnRows(DbConnection* conn, ItemRec* line, char* errmsg) {
    return QDbSaveKomponen(conn, line, 0, errmsg);
}
