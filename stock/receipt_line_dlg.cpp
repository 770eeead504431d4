/*
 * Builds the shared part of the receipt line dialogs and keeps their fields, the line record and
 * the calculator in step. BuildControls lays out the fields from tables and records which
 * calculation code belongs to which control, so it must run before any calculation. Leaving a
 * typed field goes through RunCalcFor to RunCalcWith, which calls Calculate, shows the values
 * again and then sets focus and enabled fields. Line values live in m_pLine, entry figures such as
 * brutto and rebate amounts in state_. CheckAndSave stores the line in one transaction.
 */
#include "stock/receipt_line_dlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>
#include <iterator>

#include "common/calc_formula_block.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/params.h"
#include "common/text.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"

namespace {

constexpr int kRow = 23;
// The last row of header texts ends at 56 + 22 = 78, just above the groups; another row there
// means moving this down.
constexpr int kGroupTop = 84;
constexpr int kGroupWidth = 384;
constexpr int kLabelWidth = 176;
constexpr int kFieldWidth = 150;

using F = CalcFormulaBlock<ItemRec>;
using Base = CReceiptLineDlgBase;

// The invoice figures below the supplier's fields.
constexpr LineFieldSpec kInvoiceFigures[] = {
    {Base::kNetPrice, "Fakturna bez PDV-a:", 0, 0, -1},
    {Base::kNetValue, "Fakt. bez PDV-a ukupno:", 0, 0, -1},
    {Base::kInputVat, "Predporez (na brutto):", 0, 0, -1},
    {Base::kInputVatValue, "Predporez ukupno:", 0, 0, -1},
    {Base::kGrossPrice, "Fakt. cijena sa PDV-om:", 0, 0, -1},
    {Base::kGrossValue, "Fakt. sa PDV-om ukupno:", 0, 0, -1},
};
constexpr int kInvoiceFigureCount = static_cast<int>(std::size(kInvoiceFigures));

}  // namespace

CReceiptLineDlgBase::CReceiptLineDlgBase(int templateId, QWidget* parent) : gui::Dialog(templateId, parent) {}

CReceiptLineDlgBase::~CReceiptLineDlgBase() { CLeaveNumericEdit::ForgetDialog(this); }

// The dialog passes its own buyer fields, which follow the two shared buyer costs in the right
// group. Positions come from the row counts, so adding a table entry moves everything below it.
void CReceiptLineDlgBase::BuildControls(const SupplierLimits& limits, const LineFieldSpec* buyer, int buyerCount) {
    // Kept for ShowSupplierValues, so that percentages are shown with the decimals they are
    // entered with.
    percentDecimals_ = limits.percentDecimals;
    const int pctWhole = -limits.percentWhole;
    const int pctDecimals = limits.percentDecimals;
    const LineFieldSpec supplier[] = {
        {kQuantity, "Ulazna količina:", limits.quantityWhole, 3, linecode::kQuantity},
        {kTare, "Tara:", 10, 3, linecode::kTare},
        {kTarePct, "%", 3, 2, linecode::kTarePct},
        {kBrutto, "Brutto:", 10, 3, linecode::kBrutto},
        {kWholesalePrice, "Veleprodajna cijena:", -12, 5, linecode::kWholesalePrice},
        {kValueNet, "Vrijednost bez PDV-a:", -12, 2, linecode::kValueNet},
        {kValueGross, "Vrijednost sa PDV-om:", -12, 2, linecode::kValueGross},
        {kRebatePct, "Rabat [%]:", pctWhole, pctDecimals, linecode::kRebatePct},
        {kRebateNet, "Rabat bez PDV-a:", 9, 4, linecode::kRebateNet},
        {kRebateGross, "Rabat sa PDV-om:", 9, 4, linecode::kRebateGross},
        {kSupplierCost, "Zavisni trošak dobavljaća:", -limits.costWhole, 5, linecode::kSupplierCost},
        {kSupplierCostPct, "ZTD [%]:", pctWhole, pctDecimals, linecode::kSupplierCostPct},
    };
    const LineFieldSpec buyerCosts[] = {
        {kBuyerCost, "Zavisni trošak kupca:", -limits.costWhole, 5, linecode::kBuyerCost},
        {kBuyerCostPct, "ZTK [%]:", pctWhole, pctDecimals, linecode::kBuyerCostPct},
    };
    int supplierCount = static_cast<int>(std::size(supplier));
    const int buyerCostCount = static_cast<int>(std::size(buyerCosts));
    AddLabel(this, "Partner:", {8, 8, 56, 22});
    CreateStatic(kPartner, "", {64, 8, 230, 22});
    CreateStatic(kNumber, "", {300, 8, 120, 22});
    CreateStatic(kDate, "", {424, 8, 90, 22});
    AddLabel(this, "Šifra:", {8, 32, 56, 22});
    CreateStatic(kCode, "", {64, 32, 130, 22});
    AddLabel(this, "Naziv:", {200, 32, 46, 22});
    CreateStatic(kName, "", {248, 32, 200, 22});
    CreateStatic(kLongName, "", {452, 32, 330, 22});
    AddLabel(this, "Grupa:", {8, 56, 56, 22});
    CreateStatic(kGroup, "", {64, 56, 60, 22});
    CreateStatic(kSubGroup, "", {128, 56, 50, 22});
    CreateStatic(kUnit, "", {182, 56, 50, 22});
    AddLabel(this, "PDV[%]:", {236, 56, 56, 22});
    CreateStatic(kVat, "", {292, 56, 60, 22});
    AddLabel(this, "Rbk:", {356, 56, 34, 22});
    CreateStatic(kPosition, "", {390, 56, 50, 22});
    CreateStatic(kLoss, "", {444, 56, 10, 22});
    // Loss and the active check box exist but stay hidden; ShowHeaderTexts still fills them.
    ShowItem(kLoss, false);
    CreateCheckBox(kActive, "Aktivna:", {456, 56, 10, 22});
    ShowItem(kActive, false);
    CreateButton(gui::IDOK, "OK", {560, 6, 70, 24});
    CreateButton(gui::IDCANCEL, "Cancel", {634, 6, 70, 24});
    CreateButton(kKeyboard, "Keyboard", {708, 6, 76, 24});
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });

    supplier_ = new QGroupBox(QStringLiteral("Fakturni dio - dobavljač (brutto)"), this);
    buyer_ = new QGroupBox(QStringLiteral("Kalkulativni dio - kupac (netto)"), this);
    AddGroupFields(supplier, supplierCount, 6, 0);
    // The figures continue below the supplier's fields: with 12 fields the first figure takes row
    // 12, at y = 84 + 22 + 12 * 23 = 382.
    AddGroupFields(kInvoiceFigures, kInvoiceFigureCount, 6, supplierCount);
    supplierCount += kInvoiceFigureCount;
    AddGroupFields(buyerCosts, buyerCostCount, 6 + kGroupWidth + 8, 0);
    AddGroupFields(buyer, buyerCount, 6 + kGroupWidth + 8, buyerCostCount);
    // The extra supplier row is for the VAT check box. With 18 supplier rows and a shorter buyer
    // side, rows is 19 and both boxes are 26 + 19 * 23 = 463 high.
    const int rows = std::max(supplierCount + 1, buyerCostCount + buyerCount);
    supplier_->setGeometry(6, kGroupTop, kGroupWidth, 26 + rows * kRow);
    buyer_->setGeometry(6 + kGroupWidth + 8, kGroupTop, kGroupWidth, 26 + rows * kRow);
    CreateCheckBox(kVatNotRecognised, "PDV se ne priznaje", {14, kGroupTop + 22 + supplierCount * kRow, 200, 22});
    // The boxes are siblings of the fields, not their parents, so they go to the bottom of the
    // stacking order and cannot cover them.
    supplier_->lower();
    buyer_->lower();

    // Entering one of the two rebate amounts makes it the typed one and locks the other, so only
    // one of them is open for entry at a time.
    if (auto* net = dynamic_cast<CLeaveNumericEdit*>(Item(kRebateNet))) {
        net->onEnter = [this] { SetRebateEntry(0); };
    }
    if (auto* gross = dynamic_cast<CLeaveNumericEdit*>(Item(kRebateGross))) {
        gross->onEnter = [this] { SetRebateEntry(1); };
    }
    if (auto* quantity = dynamic_cast<CLeaveNumericEdit*>(Item(kQuantity))) {
        quantity->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    }
    // The retail price is not among the shared fields; it exists only if the buyer table brings
    // it, and the currency is placed 6 pixels to its right. This must therefore follow the buyer
    // fields.
    if (QWidget* retail = Item(kRetailPrice)) {
        const QRect r = retail->geometry();
        CreateStatic(kCurrency, "", {r.right() + 6, r.top(), 40, 22});
    }
}

// The code decides the kind of row: kStaticRow gives a text across the group, another negative
// code a read-only figure without calculation, and a code from 0 up an entry field that runs the
// calculator.
void CReceiptLineDlgBase::AddGroupFields(const LineFieldSpec* specs, int count, int x0, int firstRow) {
    for (int i = 0; i < count; ++i) {
        const LineFieldSpec& f = specs[i];
        const int y = kGroupTop + 22 + (firstRow + i) * kRow;
        if (f.code == kStaticRow) {
            CreateStatic(f.id, f.label, {x0 + 8, y, kGroupWidth - 16, 22});
            continue;
        }
        AddLabel(this, f.label, {x0 + 8, y, kLabelWidth, 22});
        const QRect rect(x0 + 8 + kLabelWidth, y, kFieldWidth, 22);
        if (f.code < 0) {
            CreateEdit(f.id, rect);
            SetItemReadOnly(f.id, true);
            continue;
        }
        auto* edit = new CLeaveNumericEdit(f.wholeDigits, f.decimals);
        // The specs can be local arrays of BuildControls, so the handler keeps a copy of the code
        // and not a reference to the spec.
        const int code = f.code;
        fieldOfCode_[code] = f.id;
        // Only what is typed runs the calculator: passing over the brutto keeps the tare state,
        // passing over a value keeps the price it was rounded from.
        edit->leaveOnlyWhenTyped = true;
        edit->onLeave = [this, code] { RunCalcFor(code); };
        AttachControl(f.id, edit, rect);
    }
}

// Entry 0 opens the rebate without VAT, any other value the one with VAT. The choice is also kept
// in state_, where the calculation can see it.
void CReceiptLineDlgBase::SetRebateEntry(int entry) {
    state_.rebateEntry = entry;
    SetItemReadOnly(kRebateNet, entry != 0);
    SetItemReadOnly(kRebateGross, entry == 0);
}

// Mode 1 opens the brutto and closes both tare fields, mode 2 does the reverse and moves to the
// tare percentage, and mode 3 only moves the focus to the tare. Other values change nothing.
void CReceiptLineDlgBase::EnableTareFields(int mode) {
    if (mode == 1) {
        EnableItem(kTarePct, false);
        EnableItem(kTare, false);
        EnableItem(kBrutto, true);
    } else if (mode == 2) {
        EnableItem(kTarePct, true);
        EnableItem(kTare, true);
        EnableItem(kBrutto, false);
        // The focus moves last because a disabled field cannot take it.
        FocusItem(kTarePct);
    } else if (mode == 3) {
        FocusItem(kTare);
    }
}

void CReceiptLineDlgBase::FinishFieldInEdit() {
    auto* edit = dynamic_cast<CLeaveNumericEdit*>(QApplication::focusWidget());
    // The focused edit may belong to another window of the program; only a field of this dialog is
    // finished.
    if (edit != nullptr && edit->window() == this) {
        edit->LeaveInPlace();
    }
}

void CReceiptLineDlgBase::RunCalcFor(int code) {
    const auto field = fieldOfCode_.find(code);
    // A code without a control here is calculated with 0 as the typed value.
    RunCalcWith(code, field != fieldOfCode_.end() ? TypedNumber(ItemText(field->second)) : 0.0);
}

void CReceiptLineDlgBase::RunCalcWith(int code, double typed) {
    // Showing values and moving the focus can set off leave handlers. A calculation started from
    // inside another is dropped, not queued, so the flag stays set until the outcome has been
    // applied.
    if (calculating_) {
        return;
    }
    calculating_ = true;
    const LineCalcOutcome outcome = Calculate(code, typed);
    // The values are shown before the outcome, so the fields are already up to date when a message
    // opens.
    ShowValues();
    ApplyOutcome(outcome);
    calculating_ = false;
}

// Any other tare result leaves the tare fields as they are. If both focus requests are set, the
// retail price gets the focus because it comes last.
void CReceiptLineDlgBase::ApplyOutcome(const LineCalcOutcome& outcome) {
    if (outcome.tare == TareFields::Direct) {
        EnableTareFields(1);
    } else if (outcome.tare == TareFields::Brutto) {
        EnableTareFields(2);
    }
    if (outcome.needsWholesalePrice) {
        Message("Unesi nabavnu cijenu !!");
        FocusItem(kWholesalePrice);
    }
    if (outcome.focusRetail) {
        FocusItem(kRetailPrice);
    }
}

void CReceiptLineDlgBase::ShowNumber(int id, double value, int decimals) {
    SetItemText(id, FormatFixedComma(value, 0, decimals));
}

void CReceiptLineDlgBase::ShowSupplierValues() {
    const int percentDecimals = percentDecimals_;
    const ItemRec& l = *m_pLine;
    const LineCalcState& s = state_;
    ShowNumber(kQuantity, l.kolicina, 3);
    ShowNumber(kTare, l.tara, 3);
    ShowNumber(kTarePct, s.tarePct, 2);
    ShowNumber(kBrutto, s.brutto, 3);
    ShowNumber(kWholesalePrice, l.cijena_nabave, 5);
    ShowNumber(kValueNet, s.valueNet, 2);
    ShowNumber(kValueGross, s.valueGross, 2);
    ShowNumber(kRebatePct, l.rabat_ulaz_izlaz, percentDecimals);
    // Rebate amounts are entered with 4 decimals but shown with 2: 1.2345 appears as 1,23. The
    // full value stays in state_, and passing over the field does not replace it with the shown
    // one.
    ShowNumber(kRebateNet, s.rebateNet, 2);
    ShowNumber(kRebateGross, s.rebateGross, 2);
    ShowNumber(kSupplierCost, l.zav_trosak_dobavljaca, 5);
    ShowNumber(kSupplierCostPct, s.supplierCostPct, percentDecimals);
    ShowNumber(kNetPrice, F::CalcNetUnitPrice(l), 5);
    ShowNumber(kNetValue, F::CalcNetInvoiceValue(l), 5);
    ShowNumber(kInputVat, F::CalcInputVatUnit(l), 5);
    ShowNumber(kInputVatValue, F::CalcInputVatValue(l), 5);
    ShowNumber(kGrossPrice, F::CalcGrossInvoicePrice(l), 5);
    ShowNumber(kGrossValue, F::CalcGrossInvoiceValue(l), 5);
    ShowNumber(kBuyerCost, l.zav_trosak_kupca, 5);
    ShowNumber(kBuyerCostPct, s.buyerCostPct, percentDecimals);
    ShowNumber(kDepositPrice, l.nak_jedinicna_cijena, 2);
    SetItemText(kDepositPieces, std::to_string(l.nak_broj_komada));
    ShowNumber(kDepositValue, F::CalcDepositValue(l), 2);
    // The deposit value is per unit of the line: 0.50 with a quantity of 24 gives 12.00.
    ShowNumber(kDepositTotal, F::CalcDepositValue(l) * l.kolicina, 2);
}

void CReceiptLineDlgBase::ShowHeaderTexts() {
    const ItemRec& l = *m_pLine;
    // A line can be open without a header; the partner, number and date then keep their empty
    // texts.
    if (m_pHeader != nullptr) {
        SetItemText(kPartner, m_pHeader->naziv_partnera);
        SetItemText(kNumber, m_pHeader->broj_ulaza);
        SetItemText(kDate, m_pHeader->datum_promjene);
    }
    SetItemText(kCurrency, qparams.ValuDefault);
    SetItemText(kCode, l.sifra_robe);
    SetItemText(kName, l.roba);
    SetItemText(kLongName, l.roba_duzi_naziv);
    SetItemText(kUnit, l.jedinica_mjere);
    SetItemText(kGroup, l.sif_gr);
    SetItemText(kSubGroup, l.sif_pod);
    SetItemText(kPosition, std::to_string(l.prioritet_popusta));
    SetItemText(kVat, FormatFixedComma(l.posto_poreza, 0, 2));
    SetItemText(kLoss, FormatFixedComma(l.kalo, 0, 2));
    SetCheck(kActive, l.aktivna != 0);
}

// Checks stop at the first blank field with its message and nothing is stored. True comes back
// only after the transaction succeeded.
bool CReceiptLineDlgBase::CheckAndSave() {
    ItemRec& l = *m_pLine;
    if (IsBlankText(l.sifra_robe)) {
        Message("Prazna šifra !!!!");
        return false;
    }
    if (IsBlankText(l.roba)) {
        Message("Prazna naziv robe !!!!");
        return false;
    }
    if (IsBlankText(l.jedinica_mjere)) {
        Message("Prazna jedinica mjere !!!!");
        return false;
    }
    // A blank long name is no error: it takes the short name, in the line record itself, so it
    // remains there even if saving fails.
    if (IsBlankText(l.roba_duzi_naziv)) {
        StrCopyBounded(l.roba_duzi_naziv, l.roba);
    }
    char errmsg[kErrMsgSize] = "";
    // The dialog's own rows are saved first, then the line through m_saveLine; a failure of either
    // undoes both. With no m_saveLine set, the second step counts as done.
    const int saved = SqlRunInTransaction(
        &g_dbConnection,
        {[this](DbConnection* conn, char* e) { return SaveOwnRows(conn, m_pLine, e); },
         [this](DbConnection* conn, char* e) { return m_saveLine ? m_saveLine(conn, e) : 1; }},
        errmsg);
    if (saved == 0) {
        Message(errmsg);  // after the rollback: no box waits while the transaction holds the lock
        return false;
    }
    return true;
}
