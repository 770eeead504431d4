#pragma once
// Dialog 622 "Nalog novi/izmjena": the header of a manual production order. Its partner is always
// the production partner and its invoice type "INT"; the user sets the date of material change and
// a document reference. It writes into the caller's record only; the list numbers, inserts or
// saves the record after OK.

#include <cstdint>
#include <string>

#include "db/doc_header.h"
#include "platform/gui/dialog.h"

class CDateEdit;

inline constexpr char kProductionPartnerCode[] = "N0001";
inline constexpr char kProductionPartnerName[] = "NALOG ZA PROIZVODNJU";

class CProdOrderHeaderDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 622;
    enum ControlId {
        kPartnerButton = 2109, kPartnerName = 2110, kDate = 1230, kYearRange = 2153, kDocument = 2115,
        kNumber = 2108, kNumberHelp = 2130, kInvoiceType = 2113, kInternal = 2156, kMkd = 2262, kMkdCaption = 2282,
    };

    explicit CProdOrderHeaderDlg(QWidget* parent = nullptr);

    int32_t m_bNew = 0;
    DocHeaderRec* m_pRec = nullptr;
    int32_t m_nYear = 0;
    std::string m_mkd;
    std::string m_mkdCaption;

    void OnNumberHelp();
    // Empties the partner picker's result.
    static void ClearSelectedPartner();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    CDateEdit* DateField() const;
};
