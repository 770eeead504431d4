/*
 * Lays out the pricing form, fills it on opening and then keeps the caller's line and the fields
 * in step. Leaving a typed field leads to RunCalc, which reads the four inputs, has
 * SellingLineCalc work on the line and lets ShowValues rewrite the calculator's fields. The caller
 * sets m_pLine and m_pHeader before DoModal. The line is changed while the dialog runs, also when
 * it ends in Cancel, so the caller hands over a copy, as StoreLine does.
 */
#include "documents/selling_line_dlg.h"

#include <cstdio>

#include "common/launchers.h"
#include "common/number.h"
#include "common/params.h"
#include "common/text.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"
#include "db/selling_line_calc.h"

namespace {

constexpr int kRow = 25;

// Display fields in the order of SellingLineDisplay.
constexpr int kDisplayIds[15] = {
    CSellingLineDlg::kQuantity, CSellingLineDlg::kMargin,   CSellingLineDlg::kVpc,
    CSellingLineDlg::kVpcTotal, CSellingLineDlg::kDiscount, CSellingLineDlg::kBase,
    CSellingLineDlg::kBaseTotal, CSellingLineDlg::kVatUnit, CSellingLineDlg::kVatTotal,
    CSellingLineDlg::kPpUnit,   CSellingLineDlg::kPpTotal,  CSellingLineDlg::kFee,
    CSellingLineDlg::kFeeTotal, CSellingLineDlg::kRetailValue, CSellingLineDlg::kMpc,
};

}  // namespace

CSellingLineDlg::CSellingLineDlg(const Shape& shape, QWidget* parent)
    : gui::Dialog(shape.templateId, parent), shape_(shape) {
    work_ = ListCreate();
    SetTitle(shape.caption);
    // Left column: document and article.
    int y = 8;
    // An empty label is left out, as for the long name under the name. With x at 8 the field
    // starts at 120, in line with the fields placed without this helper further down.
    const auto text = [&](const char* label, int id, int x, int width) {
        if (label[0] != '\0') {
            AddLabel(this, label, {x, y, 110, 22});
        }
        CreateEdit(id, {x + 112, y, width, 22});
        SetItemReadOnly(id, true);
    };
    text("Dokument:", kDocument, 8, 150);
    CreateStatic(kPartner, "", {280, y, 250, 22});
    y += kRow;
    CreateStatic(kNumber, "", {120, y, 150, 22});
    CreateStatic(kDate, "", {280, y, 120, 22});
    y += kRow;
    text("Šifra:", kCode, 8, 150);
    y += kRow;
    text("Naziv:", kName, 8, 260);
    y += kRow;
    text("", kLongName, 8, 260);
    y += kRow;
    text("Grupa:", kGroup, 8, 80);
    CreateEdit(kSubGroup, {210, y, 80, 22});
    SetItemReadOnly(kSubGroup, true);
    y += kRow;
    text("Mjesto troška:", kCostCentre, 8, 80);
    y += kRow;
    AddLabel(this, "Nabavna:", {8, y, 110, 22});
    AttachControl(kCost, new CNumericEdit(-16, 5), {120, y, 150, 22});
    SetItemReadOnly(kCost, true);
    CreateStatic(kKind, "", {275, y, 100, 22});
    y += kRow;
    AddLabel(this, "Marža:", {8, y, 110, 22});
    AttachControl(kMargin, new CNumericEdit(16, 5), {120, y, 150, 22});
    SetItemReadOnly(kMargin, true);
    AddLabel(this, "[%]", {275, y, 30, 22});
    y += kRow;
    CreateStatic(kCostResult, "", {8, y, 380, 22});
    y += kRow;
    AddLabel(this, "PDV[%]:", {8, y, 60, 22});
    AttachControl(kVat, new CNumericEdit(-2, 2), {70, y, 60, 22});
    AddLabel(this, "PP[%]:", {140, y, 50, 22});
    AttachControl(kConsTax, new CNumericEdit(-2, 2), {190, y, 60, 22});
    SetItemReadOnly(kVat, true);
    SetItemReadOnly(kConsTax, true);
    y += kRow;
    AddLabel(this, "Naknada jed. cijena:", {8, y, 130, 22});
    AttachControl(kFeePrice, new CNumericEdit(-10, 2), {140, y, 90, 22});
    AttachControl(kFeePieces, new CIntegerEdit(-8), {235, y, 60, 22});
    AddLabel(this, "kom", {300, y, 40, 22});
    y += kRow;
    CreateStatic(kMkd, "", {8, y, 380, 22});
    // Both check boxes take the same place; the first is hidden and just holds the line's aktivna
    // flag, so only the second is seen.
    CreateCheckBox(kActive, "Aktivna:", {8, y + kRow, 100, 22});
    ShowItem(kActive, false);
    CreateCheckBox(kVatNotDeducted, "PDV se ne priznaje", {8, y + kRow, 200, 22});
    EnableItem(kVatNotDeducted, false);
    for (int id : {kLoss, kTare1, kTare2, kGross}) {
        AttachControl(id, new CNumericEdit(-2, 2), {8, y, 10, 10});
        ShowItem(id, false);
    }

    // Right column: the calculator.
    y = 8 + 2 * kRow;
    // The code is captured by value because the callback runs after this call has returned. y
    // moves on with each row, so a control beside the row just made, such as the unit, needs y -
    // kRow.
    const auto input = [&](const char* label, int id, int whole, int decimals, int code) {
        AddLabel(this, label, {400, y, 170, 22});
        auto* edit = new CLeaveNumericEdit(whole, decimals);
        edit->leaveOnlyWhenTyped = true;  // a price passed over keeps its unrounded value
        edit->onLeave = [this, code] { RunCalc(code); };
        AttachControl(id, edit, {575, y, 150, 22});
        y += kRow;
    };
    const auto shown = [&](const char* label, int id) {
        AddLabel(this, label, {400, y, 170, 22});
        CreateEdit(id, {575, y, 150, 22});
        SetItemReadOnly(id, true);
        y += kRow;
    };
    input("Izlazna količina:", kQuantity, 18, 3, kCodeQuantity);
    CreateEdit(kUnit, {730, y - kRow, 50, 22});
    SetItemReadOnly(kUnit, true);
    input("Cijena veleprodaje VPC:", kVpc, -16, 5, kCodeVpc);
    shown("Veleprodajna ukupno:", kVpcTotal);
    input("Rabat izlaz [%]:", kDiscount, -18, 5, kCodeDiscount);
    shown("Osnovica:", kBase);
    shown("Osnovica ukupno:", kBaseTotal);
    shown("Porez PDV:", kVatUnit);
    shown("Porez ukupno:", kVatTotal);
    shown("Porez PP:", kPpUnit);
    shown("Potrošnja ukupno:", kPpTotal);
    shown("Cijena naknade: ", kFee);
    shown("Naknada ukupno:", kFeeTotal);
    shown("Prodajna vrijednost: ", kRetailValue);
    input("Cijena prodajna MPC :", kMpc, -14, 2, kCodeMpc);
    CreateStatic(kCurrency, "", {730, y - kRow, 50, 22});
    CreateEdit(kMpcOpen, {575, y, 150, 22});
    SetItemReadOnly(kMpcOpen, true);
    y += kRow + 10;
    CreateButton(kKeyboard, "Keyboard", {400, y, 100, 30});
    CreateButton(gui::IDOK, "OK", {575, y, 90, 30});
    CreateButton(gui::IDCANCEL, "Cancel", {670, y, 90, 30});
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
}

// The leave edits hold callbacks that use this dialog, so it is let go of before its own data is
// destroyed.
CSellingLineDlg::~CSellingLineDlg() {
    CLeaveNumericEdit::ForgetDialog(this);
    ListDestroy(&work_);
}

void CSellingLineDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ItemRec& l = *m_pLine;
    SetItemText(kDocument, m_pHeader->broj_fakture);
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kNumber, m_pHeader->broj_ulaza);
    SetItemText(kDate, m_pHeader->datum_promjene);
    SetItemText(kCode, l.sifra_robe);
    SetItemText(kName, l.roba);
    SetItemText(kLongName, l.roba_duzi_naziv);
    SetItemText(kGroup, l.sif_gr);
    SetItemText(kSubGroup, l.sif_pod);
    SetItemText(kUnit, l.jedinica_mjere);
    SetItemText(kCurrency, qparams.ValuDefault);
    SetItemText(kCostCentre, l.sifra_mjesta_troska);
    SetCheck(kActive, l.aktivna != 0);
    SetTitle(m_bNew ? shape_.newTitle : shape_.changeTitle);

    // PriceLine sets the cost and start values in the line itself, so it has to run before the
    // fields below are filled from the line, opis_popusta included.
    PriceLine(l, work_);
    SetItemText(kCostResult, l.opis_popusta);

    SetItemText(kCost, FormatFixedComma(l.cijena_dva, 0, 5));
    SetItemText(kVat, FormatFixedComma(l.posto_poreza, 5, 2));
    SetItemText(kConsTax, FormatFixedComma(l.posto_potrosnje, 5, 2));
    SetItemText(kFeePieces, std::to_string(l.nak_broj_komada));
    SetItemText(kFeePrice, FormatFixedComma(l.nak_jedinicna_cijena, 0, 2));
    // The retail price as PriceLine left it; ShowValues does not touch this field, so it keeps the
    // opening value while the MPC changes. Padded to 14 places, 12.5 becomes nine blanks and
    // 12.50.
    char buf[64];
    StrPrintfTo(buf, sizeof buf, "( %14.2f)", l.prodajna);
    SetItemText(kMpcOpen, buf);
    SetItemText(kMkd, "MKD = " + m_mkd + " - " + m_mkdCaption);
    // Comes last and with the display code: the four input fields are still blank here, and the
    // code of one of them would take its blank as a typed number.
    RunCalc(kCodeDisplay);
}

// All four inputs are read whatever the code, which tells SellingLineCalc the field that was left.
void CSellingLineDlg::RunCalc(int code) {
    SellingLineTyped typed;
    typed.quantity = TypedNumber(ItemText(kQuantity));
    typed.vpc = TypedNumber(ItemText(kVpc));
    typed.discount = TypedNumber(ItemText(kDiscount));
    typed.mpc = TypedNumber(ItemText(kMpc));
    SellingLineCalc(*m_pLine, code, typed);
    ShowValues();
}

// The texts come in the order of kDisplayIds, texts[0] for the quantity and texts[14] for the MPC,
// so a change of that order has to be made on both sides. The four inputs are among them: what was
// typed is replaced by the line's formatted value.
void CSellingLineDlg::ShowValues() {
    const auto texts = SellingLineDisplay(*m_pLine);
    for (size_t i = 0; i < texts.size(); ++i) {
        SetItemText(kDisplayIds[i], texts[i]);
    }
}

// The MPC goes through the calculator once more before the check, so a price still being typed
// counts too. A refusal shows its text and keeps the dialog open.
void CSellingLineDlg::OnOK() {
    RunCalc(kCodeMpc);
    if (const char* refusal = SellingLineRefusal(*m_pLine)) {
        Message(refusal);
        return;
    }
    EndDialog(gui::IDOK);
}
