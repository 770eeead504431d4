#pragma once
// Dialog 594 "Nalog suma": the totals of a production order per VAT rate and its purchase value
// from the recipes, computed 100 ms after opening (timer 44) so that the dialog is painted first;
// "PROKNJIŽI" books the order's component consumption. It ends with OK once the booking was tried
// (its text shown after the transaction ended); "ODUSTANI" empties the header's value text again.

#include "common/list.h"
#include "documents/selling_totals_dlg.h"

class CProdOrderTotalsDlg : public CSellingTotalsDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 594;
    enum ControlId {
        kVatBase = 2195, kVat = 2194, kWithoutVat = 2196, kConsTax = 1921, kFee = 2197, kTotal = 1923,
        kDiscount = 1924, kPurchase = 2198,
    };

    explicit CProdOrderTotalsDlg(QWidget* parent = nullptr);

    void ProdOrderTotals();
    void ProdOrderBookConsumption();

protected:
    void Compute() override { ProdOrderTotals(); }
    void OnOK() override { ProdOrderBookConsumption(); }
    void OnCancel() override;
};
