/*
 * Shows the computed totals of a document beside the values entered from the invoice, and books
 * the document on OK. The stored header is shown first; a timer then has SumLines add up the
 * lines. After that, edits travel from the fields into the header through StoreEntered, and
 * RefreshEntered recalculates the difference and writes the fields back. The header behind
 * m_pHeader is the shared state and is changed directly, without a copy.
 */
#include "stock/doc_totals_dlg.h"

#include "common/db_core.h"
#include "common/number.h"
#include "stock/doc_totals.h"
#include "ui/leave_edit.h"
#include "stock/line_calc.h"
#include "ui/list_dialog_helpers.h"

namespace {

constexpr int kLabelX = 10;
// The amount columns stand 130 apart, which leaves 6 between fields of kAmountWidth.
constexpr int kComputedX = 300;
constexpr int kEnteredX = 430;
constexpr int kThirdX = 560;
constexpr int kAmountWidth = 124;
constexpr int kRow = 26;

}  // namespace

CDocTotalsDlgBase::CDocTotalsDlgBase(int templateId, const Labels& labels, bool depositEditable, QWidget* parent)
    : gui::Dialog(templateId, parent), depositEditable_(depositEditable) {
    rates_ = ListCreate();
    int y = 10;
    // y is captured by reference, so the row lands at the current height; the caller moves y on
    // afterwards.
    const auto computedRow = [&](const char* label, int id) {
        AddLabel(this, label, {kLabelX, y, kComputedX - kLabelX - 6, 22});
        CreateEdit(id, {kComputedX, y, kAmountWidth, 22});
        SetItemReadOnly(id, true);
    };
    computedRow(labels.invoiceValue, kInvoiceValue);
    y += kRow;
    computedRow(labels.supplierCosts, kSupplierCosts);
    y += kRow;
    computedRow(labels.rebateValue, kRebateValue);
    y += kRow;
    AddLabel(this, labels.invoiceLine, {kLabelX, y, 400, 22});
    y += kRow;
    y += kRow - 4;
    const struct {
        const char* label;
        int computed;
        int entered;
        const char* enteredLabel;
        int wholeDigits;
    } rows[] = {
        {"Vrijednost pred poreza:", kVat, kVatEntered, "Ispravljen pred porez", 12},
        {"Osnovica za PDV:", kVatBase, kVatBaseEntered, "Ispravljena osnovica za PDV", 12},
        {labels.zeroBase, kZeroBase, kZeroBaseEntered, "Ispravljeno bez PDV-a", 12},
        {labels.deposit, kDeposit, kDepositEntered, "", 10},
    };
    for (const auto& r : rows) {
        computedRow(r.label, r.computed);
        auto* edit = new CLeaveNumericEdit(r.wholeDigits, 2);
        // The typed text has to be stored first, because RefreshEntered rewrites the fields from
        // the header and would otherwise discard it.
        edit->onLeave = [this] {
            StoreEntered();
            RefreshEntered();
        };
        AttachControl(r.entered, edit, {kEnteredX, y, kAmountWidth, 22});
        AddLabel(this, r.enteredLabel, {kThirdX, y, 210, 22});
        y += kRow;
    }
    SetItemReadOnly(kDepositEntered, !depositEditable_);
    AddLabel(this, "IZRAČUNATO", {kComputedX, y, kAmountWidth, 22});
    AddLabel(this, "UNESENO", {kEnteredX, y, kAmountWidth, 22});
    AddLabel(this, "RAZLIKA", {kThirdX, y, kAmountWidth, 22});
    y += kRow - 4;
    for (int id : {kComputed, kEntered, kDifference}) {
        CreateEdit(id, {id == kComputed ? kComputedX : id == kEntered ? kEnteredX : kThirdX, y, kAmountWidth, 22});
        SetItemReadOnly(id, true);
    }
    y += kRow + 4;
    CreateStatic(kRateText, "", {kLabelX, y, 680, 22});
    y += kRow;
    CreateStatic(kProgress, "", {kLabelX, y, 680, 22});
    // Keeps the first free height below the progress line.
    bottom_ = y + kRow + 4;
    CreateButton(kAlign, "USKLADI", {700, 10, 90, 28});
    CreateButton(gui::IDCANCEL, "ODUSTANI", {700, 44, 90, 28});
    CreateButton(gui::IDOK, "PROKNJIŽI", {700, 78, 90, 28});
    OnCommand(kAlign, [this] { TakeComputed(); });
}

CDocTotalsDlgBase::~CDocTotalsDlgBase() {
    // The edits' callbacks hold this, so the dialog is deregistered before its members go.
    CLeaveNumericEdit::ForgetDialog(this);
    ListDestroy(&rates_);
}

// m_pHeader must be set before the dialog opens, since it is read here without a check.
void CDocTotalsDlgBase::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    computed_ = ComputedTotal(*m_pHeader);
    ShowComputed();
    ShowEntered();  // as stored: the sums decide on the timer whether they were ever reconciled
    // Summing is put off by 100 ms, so the dialog can appear with the stored values before the
    // lines are walked.
    SetTimer(kTimer, 100);
}

void CDocTotalsDlgBase::OnTimer(int id) {
    if (id != kTimer) {
        return;
    }
    // Stopped before the sums run, so the timer triggers them once per opening.
    KillTimer(kTimer);
    Recompute();
}

void CDocTotalsDlgBase::Recompute() {
    // SumLines comes first: its result goes into computed_, and both the display and the
    // difference depend on it.
    computed_ = SumLines();
    ShowComputed();
    RefreshEntered();
}

void CDocTotalsDlgBase::ShowAmount(int id, double value) { SetItemText(id, FormatFixedComma(value, 0, 2)); }

void CDocTotalsDlgBase::ShowProgress(const std::string& text) { SetItemText(kProgress, text); }

void CDocTotalsDlgBase::ShowComputed() {
    const DocHeaderRec& h = *m_pHeader;
    ShowAmount(kInvoiceValue, h.vri_nabave);
    ShowAmount(kSupplierCosts, h.vri_ztd);
    ShowAmount(kRebateValue, h.vri_rabata);
    ShowAmount(kVat, h.vri_poreza);
    ShowAmount(kVatBase, h.vri_por_osnove);
    ShowAmount(kZeroBase, h.vri_bez_poreza);
    ShowAmount(kDeposit, h.dec_jedan);
    ShowAmount(kComputed, computed_);
    ShowComputedExtras();
}

// A field whose text is still that of its value keeps the value unrounded.
void CDocTotalsDlgBase::StoreEntered() {
    DocHeaderRec& h = *m_pHeader;
    const auto take = [this](int id, double& value) {
        const std::string text = ItemText(id);
        // A stored 12.347 is displayed with two decimals. If that text is unchanged the value
        // stays 12.347; only a different text is parsed and replaces it.
        if (text != FormatFixedComma(value, 0, 2)) {
            value = TypedNumber(text);
        }
    };
    take(kVatEntered, h.vri_potrosnje);
    take(kVatBaseEntered, h.vri_popusta);
    take(kZeroBaseEntered, h.vri_priznati_iznis);
    // Both deposit fields show dec_jedan. When the entered one is read-only, its text is not taken
    // back.
    if (depositEditable_) {
        take(kDepositEntered, h.dec_jedan);
    }
}

// The method shares its name with the function in doc_totals, so the call needs the leading :: to
// reach that function.
void CDocTotalsDlgBase::RefreshEntered() {
    ::RefreshEntered(m_pHeader, computed_);
    ShowEntered();
}

// Overwrites the editable fields too, so text that StoreEntered has not yet taken is lost.
void CDocTotalsDlgBase::ShowEntered() {
    const DocHeaderRec& h = *m_pHeader;
    ShowAmount(kEntered, h.vri_maloprodaje);
    ShowAmount(kDifference, h.vri_rabata_izlaz);
    SetItemText(kRateText, h.text_jedan);
    ShowAmount(kVatEntered, h.vri_potrosnje);
    ShowAmount(kVatBaseEntered, h.vri_popusta);
    ShowAmount(kZeroBaseEntered, h.vri_priznati_iznis);
    ShowAmount(kDepositEntered, h.dec_jedan);
}

// AlignEntered sets the single values and RefreshEntered then their total. Text typed but not yet
// stored gives way to the computed values.
void CDocTotalsDlgBase::TakeComputed() {
    AlignEntered(m_pHeader);
    RefreshEntered();
}

void CDocTotalsDlgBase::OnOK() { BookDocument(); }

void CDocTotalsDlgBase::BookDocument() {
    // Takes over text still standing in the fields and updates the difference before Book runs, so
    // the header matches what the user sees.
    StoreEntered();
    RefreshEntered();
    char errmsg[kErrMsgSize] = "";
    if (Book(&g_dbConnection, errmsg) == 0) {
        Message(errmsg);  // the transaction has ended: no box waits while it holds the lock
        EndDialog(0);
        return;
    }
    // The caller can tell the outcomes apart: 1 after a booking, 0 after a failed one, which
    // closes the dialog as well.
    EndDialog(1);
}
