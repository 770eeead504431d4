#pragma once
// Dialog 631: the totals of a wholesale document computed 100 ms after opening (timer 44), the
// recapitulation per pair of rates, the lines whose purchase cost was not found, and the booking
// ("PROKNJIŽI"). A failed booking shows its text with the header as it was and keeps the dialog
// open; "ODUSTANI" clears the header's description and note in memory.

#include "documents/selling_totals_dlg.h"

class CWholesaleTotalsDlg : public CSellingTotalsDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 631;
    enum ControlId { kPurchase = 3101, kDiscount, kVatBase, kVat, kWithoutVat, kConsTax, kFee, kTotal };

    explicit CWholesaleTotalsDlg(QWidget* parent = nullptr);

protected:
    void Compute() override;
    void OnOK() override;
    void OnCancel() override;
};
