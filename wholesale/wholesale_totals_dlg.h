#pragma once
// Dialog 631: the totals of a wholesale document computed 100 ms after opening (timer 44), the
// recapitulation per pair of rates, the lines whose purchase cost was not found, and the booking
// ("PROKNJIŽI"). A failed booking shows its text with the header as it was and keeps the dialog
// open; "ODUSTANI" clears the header's description and note in memory.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "platform/gui/dialog.h"

class CWholesaleTotalsDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 631;
    static constexpr int kTimer = 44;
    enum ControlId {
        kRecap = 1469, kProblems = 1470, kProgress = 1475,
        kPurchase = 3101, kDiscount, kVatBase, kVat, kWithoutVat, kConsTax, kFee, kTotal,
    };

    explicit CWholesaleTotalsDlg(QWidget* parent = nullptr);

    // Inputs set by the caller: the lines (ItemRec) and the header, changed in place.
    ListAnchor* m_pLines = nullptr;
    DocHeaderRec* m_pHeader = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(int id) override;

private:
    void Compute();
};
