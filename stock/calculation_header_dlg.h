#pragma once
// The header of a document of received goods — partner (and with it the kind: partner receipt or
// internal document), the three dates, the supplier's invoice and delivery note, payment term and
// method: dialog 553 "Kalkulacije nova/izmjena" of a calculation, 535 "Primka" of a component
// receipt. It writes into the caller's record and nothing into the database; the list numbers,
// inserts or saves the record after OK.

#include <cstdint>
#include <string>

#include "db/doc_header.h"
#include "platform/gui/dialog.h"

class CDateEdit;

// Runs the partner picker over the base register's partners, the working register put back
// afterwards; 1 with the picked partner in SelectedPartner (cleared first), 0 on cancel.
int PickPartnerOfBaseRegister(gui::Dialog& parent);

class CDocHeaderDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kPartnerButton = 2109, kPartnerName = 2110, kPayMethod = 2112, kDate = 1230, kPostingDate = 2106,
        kInvoiceDate = 2107, kPayTerm = 2111, kDeliveryNote = 2114, kInvoice = 2115, kNumber = 2108,
        kNumberHelp = 2130, kInvoiceType = 2113, kInternal = 2156, kYearRange = 2153, kCostCentre = 1001,
        kCostCentreCaption = 2147, kLines = 1440,
    };

    int32_t m_bNew = 0;
    DocHeaderRec* m_pRec = nullptr;
    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;

    void OnPickPartner();
    void OnNumberHelp();

protected:
    struct Shape {
        int templateId;
        const char* title;
        const char* postingLabel;  // the label of the entry date
        const char* numberHelp;
        bool blankMethodShowsV;  // else only a new document's method is set to "V"
    };
    CDocHeaderDlgBase(const Shape& shape, QWidget* parent);

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    void ShowPartner();
    CDateEdit* DateField(int id) const;

    Shape shape_;
};

class CCalcHeaderDlg : public CDocHeaderDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 553;
    explicit CCalcHeaderDlg(QWidget* parent = nullptr);
};
