/*
 * Edits one calculation line by adding the buyer's side, margin, tax and retail price, to the
 * fields that the base dialog builds. Calculate passes the line and state_ to the global
 * calculator, and ShowValues writes both to the controls. state_ has to be set up for the line
 * before the first pass, which OnInitDialog does.
 */
#include "stock/calc_line_dlg.h"

#include <QLineEdit>

#include <iterator>

#include "common/calc_formula_block.h"
#include "common/number.h"
#include "common/text.h"
#include "db/price_lists.h"

namespace {

using F = CalcFormulaBlock<ItemRec>;
using Base = CReceiptLineDlgBase;

constexpr SupplierLimits kLimits{18, 18, 5, 18};

// A row that ends in a linecode constant ties its field to a calculator pass; a row that ends in
// -1 ties it to none.
constexpr LineFieldSpec kBuyer[] = {
    {Base::kPurchasePrice, "Nabavna cijena:", 0, 0, -1},
    {Base::kPurchaseValue, "Nabavna vrijednost:", 0, 0, -1},
    {CCalcLineDlg::kMarginUnit, "Marža cijena:", 18, 5, linecode::kMarginUnit},
    {CCalcLineDlg::kMarginPct, "Marža [%]:", 16, 5, linecode::kMarginPct},
    {CCalcLineDlg::kMarginValue, "Marža vrijednost:", 0, 0, -1},
    {CCalcLineDlg::kBase, "Osnovica:", 0, 0, -1},
    {CCalcLineDlg::kBaseValue, "Osnovica ukupno:", 0, 0, -1},
    {Base::kTax, "Porez PDV (na netto):", 0, 0, -1},
    {Base::kTaxValue, "Porez ukupno:", 0, 0, -1},
    {Base::kDepositPrice, "Naknada jed. cijena:", -12, 2, linecode::kDepositPrice},
    {Base::kDepositPieces, "kom", -8, 0, linecode::kDepositPieces},
    {Base::kDepositValue, "Cijena naknade: ", 0, 0, -1},
    {Base::kDepositTotal, "Naknada ukupno:", 0, 0, -1},
    {Base::kRetailPrice, "Cijena prodajna:", 9, 4, linecode::kRetailPrice},
    {Base::kRetailValue, "Prodajna vrijednost: ", 0, 0, -1},
};

}  // namespace

CCalcLineDlg::CCalcLineDlg(QWidget* parent) : CReceiptLineDlgBase(kTemplateId, parent) {
    SetTitle("Stavka kalkulacije");
    // Comes before the calls below that look up controls by their id, such as Item, which need the
    // fields to exist.
    BuildControls(kLimits, kBuyer, static_cast<int>(std::size(kBuyer)));
    CreateStatic(kCostCentre, "", {470, 56, 220, 22});
    CreateStatic(kOpeningRetail, "", {694, 56, 90, 22});
    EnableItem(kVatNotRecognised, false);
    const int tabOrder[] = {kQuantity, kWholesalePrice, kRebatePct, kMarginPct, kRetailPrice};
    // Tab runs over these five fields only; the others are reached by the mouse.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Applied to all edits first and then undone for the five; the other way round, this loop
        // would take them out of the tab order too.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    for (size_t i = 0; i < std::size(tabOrder); ++i) {
        Item(tabOrder[i])->setFocusPolicy(Qt::StrongFocus);
        if (i > 0) {
            // Links each field to the one before it, so five fields need four links and the
            // array's order is the order of the Tab key.
            setTabOrder(Item(tabOrder[i - 1]), Item(tabOrder[i]));
        }
    }
}

void CCalcLineDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ItemRec& l = *m_pLine;
    ShowHeaderTexts();
    SetItemText(kCostCentre, std::string("MT=") + m_szMt + " - " + m_sMtCaption);
    if (m_bNew != 0) {
        SetTitle("ULAZ NOVE STAVKE");
        state_ = LineCalcState{};
    } else {
        SetTitle("IZMJENA STAVKE");
        OpenLineState(l, false, &state_);
    }
    // Set for new and existing lines alike, and before ShowValues, which shows the margin from
    // state_ and not from the line.
    state_.marginUnit = F::CalcMarginUnit(l);
    ShowValues();
    SetRebateEntry(0);
    // Follows ShowValues because the pass takes its number from the retail price field, which has
    // to be filled by then.
    CalcLineCalc(linecode::kRetailPrice);
    EnableTareFields(1);
    // ShowValues does not touch this text, so the price at opening stays visible while the line is
    // edited.
    SetItemText(kOpeningRetail, "( " + FormatFixedComma(l.prodajna, 0, 2) + " )");
    FocusItem(kQuantity);
}

void CCalcLineDlg::CalcLineCalc(int code) { RunCalcFor(code); }

// Without the leading :: the name would find the member CalcLineCalc, which takes only the code.
LineCalcOutcome CCalcLineDlg::Calculate(int code, double typed) { return ::CalcLineCalc(m_pLine, &state_, code, typed); }

void CCalcLineDlg::ShowValues() {
    const ItemRec& l = *m_pLine;
    ShowSupplierValues();
    ShowNumber(kPurchasePrice, l.cijena_dva, 5);
    ShowNumber(kPurchaseValue, l.cijena_dva * l.kolicina, 2);
    ShowNumber(kMarginUnit, state_.marginUnit, 5);
    ShowNumber(kMarginPct, l.marza, 5);
    ShowNumber(kMarginValue, state_.marginUnit * l.kolicina, 2);
    ShowNumber(kBase, l.porezna_osnovica, 5);
    ShowNumber(kBaseValue, l.porezna_osnovica * l.kolicina, 2);
    // For a base of 80 and a tax of 25 percent this shows 20.
    ShowNumber(kTax, l.porezna_osnovica * l.posto_poreza / 100, 5);
    ShowNumber(kTaxValue, l.porezna_osnovica * l.kolicina * l.posto_poreza / 100, 2);
    ShowNumber(kRetailPrice, l.prodajna, 2);
    ShowNumber(kRetailValue, RoundDec(l.prodajna * l.kolicina, 2), 2);
}

void CCalcLineDlg::OnOK() {
    // The field still being typed in is finished first, so its value is part of the last pass and
    // of what is saved. If CheckAndSave refuses, the dialog stays open.
    FinishFieldInEdit();
    CalcLineCalc(linecode::kRetailPrice);
    if (CheckAndSave()) {
        EndDialog(1);
    }
}

int CCalcLineDlg::SaveOwnRows(DbConnection* conn, ItemRec* line, char* errmsg) {
    // Has to use the connection passed in, so that the price is stored or rolled back together
    // with the line.
    return QDbSaveZukProdajna(conn, line, errmsg);
}
