#pragma once
// What the two line dialogs of received goods share (calculation line 559, component receipt
// line 544): the header and article texts, the supplier and buyer groups built from field tables,
// the live calculator run when a value field is left, the tare and rebate-entry states, and the
// OK step that stores the line's own rows and the caller's line save in one transaction.

#include <map>
#include <string>

#include "common/transaction_steps.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"
#include "stock/line_calc.h"

class QGroupBox;

// A value edit of a line dialog: its id, label, limits and the calculator code it runs when left.
struct LineFieldSpec {
    int id;
    const char* label;
    int wholeDigits;  // negative: no negatives
    int decimals;
    int code;  // -1: read-only, nothing to run; kStaticRow: the label alone, a static of this id
};
inline constexpr int kStaticRow = -2;

// The limits in which the two dialogs' supplier fields differ.
struct SupplierLimits {
    int quantityWhole;    // Ulazna količina
    int percentWhole;     // rebate, supplier and buyer cost percentages (no negatives)
    int percentDecimals;  // also their shown decimals
    int costWhole;        // supplier and buyer costs (no negatives)
};

class CReceiptLineDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    // Inputs set by the caller.
    int32_t m_bNew = 0;
    ItemRec* m_pLine = nullptr;
    const DocHeaderRec* m_pHeader = nullptr;
    // The lines dialog's save of the line, run in the OK transaction after the dialog's own write
    // (empty: only the dialog's own write).
    TransactionStep m_saveLine;

    // The rebate amount is typed without VAT (0, field 2152) or with VAT (1, field 2149).
    void SetRebateEntry(int entry);
    // 1: quantity typed (tare and percentage disabled, brutto enabled); 2: brutto typed (the
    // reverse, focus to the percentage); 3: focus to the tare.
    void EnableTareFields(int mode);

    const LineCalcState& State() const { return state_; }

    enum ControlId {
        kPartner = 1238, kNumber = 2108, kDate = 1008, kCurrency = 2146,
        kCode = 1722, kName = 1718, kLongName = 1720, kUnit = 1726, kGroup = 1061, kSubGroup = 1748,
        kPosition = 1914, kVat = 1742, kLoss = 1743, kActive = 1133, kVatNotRecognised = 2157,
        kQuantity = 2134, kTare = 2135, kTarePct = 2137, kBrutto = 2136, kWholesalePrice = 2138,
        kValueNet = 2139, kValueGross = 2140, kRebatePct = 2141, kRebateNet = 2152, kRebateGross = 2149,
        kSupplierCost = 2142, kSupplierCostPct = 2143, kNetPrice = 2144, kNetValue = 2153,
        kInputVat = 1226, kInputVatValue = 1227, kGrossPrice = 2169, kGrossValue = 2170,
        kBuyerCost = 2154, kBuyerCostPct = 2155, kPurchasePrice = 2148, kPurchaseValue = 2150,
        kTax = 1228, kTaxValue = 1229, kDepositPrice = 2145, kDepositPieces = 2147, kDepositValue = 2166,
        kDepositTotal = 2159, kRetailPrice = 1225, kRetailValue = 2168, kKeyboard = 1841,
    };

    ~CReceiptLineDlgBase() override;

protected:
    CReceiptLineDlgBase(int templateId, QWidget* parent);

    // Builds the dialog: header texts, the supplier group (value fields and the six invoice
    // figures), the buyer group (the buyer's costs, then the dialog's own fields), the check box
    // and the buttons.
    void BuildControls(const SupplierLimits& limits, const LineFieldSpec* buyer, int buyerCount);
    QGroupBox* SupplierGroup() const { return supplier_; }

    // One pass of the dialog's calculator with the field's code and value, then every field shown.
    virtual LineCalcOutcome Calculate(int code, double typed) = 0;
    virtual void ShowValues() = 0;
    // The dialog's own write at OK (inside the transaction).
    virtual int SaveOwnRows(DbConnection* conn, ItemRec* line, char* errmsg) = 0;

    // Enter keeps the focus in the field being typed in: its pass runs as if it were left, so that
    // OK takes what was typed.
    void FinishFieldInEdit();
    // Runs the calculator with the value of the code's field (never inside another pass).
    void RunCalcFor(int code);
    void RunCalcWith(int code, double typed);
    void ShowNumber(int id, double value, int decimals);
    // The supplier part, the buyer's costs and the deposit from the line and the state.
    void ShowSupplierValues();
    void ShowHeaderTexts();
    // The three blank-field refusals, the blank long name, then the transaction. True when saved;
    // a refusal or a failure has been shown and the dialog stays open.
    bool CheckAndSave();

    LineCalcState state_;

private:
    void AddGroupFields(const LineFieldSpec* specs, int count, int x0, int firstRow);
    void ApplyOutcome(const LineCalcOutcome& outcome);

    std::map<int, int> fieldOfCode_;
    int percentDecimals_ = 2;
    QGroupBox* supplier_ = nullptr;
    QGroupBox* buyer_ = nullptr;
    bool calculating_ = false;
};
