#pragma once
// What the two totals dialogs share (calculation 552, component receipt 546): the computed and
// entered invoice rows with their difference, the rate summary, the progress text, the sums run
// once on the one-shot timer 44 after opening, "USKLADI", and the booking. A failed booking shows
// its text after the rollback and ends the dialog with 0, so the lines dialog stays open.

#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"
#include "platform/gui/dialog.h"

class CDocTotalsDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTimer = 44;
    enum ControlId {
        kInvoiceValue = 2138, kSupplierCosts = 1915, kRebateValue = 2141,
        kVat = 1148, kVatEntered = 1922, kVatBase = 1918, kVatBaseEntered = 1921,
        kZeroBase = 1920, kZeroBaseEntered = 1919, kDeposit = 1926, kDepositEntered = 1927,
        kComputed = 1923, kEntered = 1924, kDifference = 1925, kRateText = 1469, kProgress = 1475,
        kAlign = 2158,
    };

    ~CDocTotalsDlgBase() override;

    // Inputs set by the caller: the lines (ItemRec) and the header, changed in place.
    ListAnchor* m_pLines = nullptr;
    DocHeaderRec* m_pHeader = nullptr;

    double Computed() const { return computed_; }
    const ListAnchor* Rates() const { return rates_; }

    // The label texts that differ between the two dialogs.
    struct Labels {
        const char* invoiceValue;
        const char* supplierCosts;
        const char* rebateValue;
        const char* invoiceLine;
        const char* zeroBase;
        const char* deposit;
    };

protected:
    CDocTotalsDlgBase(int templateId, const Labels& labels, bool depositEditable, QWidget* parent);

    void OnInitDialog() override;
    void OnOK() override;
    void OnTimer(int id) override;

    // The sums of the lines into the header; gives the computed total.
    virtual double SumLines() = 0;
    virtual void ShowComputedExtras() {}
    virtual int Book(DbConnection* conn, char* errmsg) = 0;

    void Recompute();
    void RefreshEntered();
    void TakeComputed();
    void BookDocument();
    void ShowProgress(const std::string& text);
    void ShowAmount(int id, double value);

    // The row below the shared controls where a dialog adds its own.
    int BottomY() const { return bottom_; }

private:
    void StoreEntered();
    void ShowEntered();
    void ShowComputed();

    ListAnchor* rates_ = nullptr;
    double computed_ = 0;
    bool depositEditable_;
    int bottom_ = 0;
};
