#pragma once
// Dialog 628: the header of one wholesale document and the texts its printout carries. It edits the
// caller's header and message record in place and stores nothing itself; a new invoice may name an
// unbooked offer in its note, and OK then tells the caller to take over that offer's lines.

#include <span>
#include <string>

#include "db/doc_header.h"
#include "db/wholesale_msgs.h"
#include "platform/gui/dialog.h"

class CDateEdit;

// "dd.mm.yyyy" of a date field, or a text beginning with '-' when it holds no valid date.
std::string WholesaleDateText(const CDateEdit* field);
// A date field that reads and writes "dd.mm.yyyy" whatever the regional settings say.
CDateEdit* NewWholesaleDateEdit();

// The message texts on screen (628 and 627 use the same ids), with the record field each shows.
struct WholesaleMsgText {
    int id;
    char (WholesaleMsgRec::*field)[260];
};
std::span<const WholesaleMsgText> WholesaleMsgTexts();

class CWholesaleHeaderDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 628;
    enum ControlId {
        kPartnerButton = 2109, kPartner = 2110, kPayment = 2112, kDate = 1230, kDateRange = 2153, kShipDate = 2106,
        kTerm = 2111, kValueDate = 2107, kNote = 2114, kOrder = 2115, kNumber = 2108, kNumberHelp = 2130,
        kOffer = 2296, kBillType = 2113, kInternal = 2156, kMkd = 2262, kMkdCaption = 2282, kOwnerType = 1920,
        kFirm = 1914, kNote1 = 1915, kNote2 = 1916, kNote3 = 1917, kNote4 = 1918, kNote5 = 1919, kNote6 = 1923,
        kNote7 = 1924, kLeftMargin = 1921, kEmptySpace = 1922, kSignature = 2297, kMoreRows = 2298, kInvoicedBy = 2299,
        kDefaultMsg = 2294,
    };

    explicit CWholesaleHeaderDlg(QWidget* parent = nullptr);

    // Inputs; the header and the message record are the caller's and are changed in place.
    DocHeaderRec* m_pHeader = nullptr;
    WholesaleMsgRec* m_pMsg = nullptr;
    bool m_bNew = false;
    bool m_bReadOnly = false;
    int m_iYear = 2000;
    int m_iKind = 0;
    bool m_bInternal = false;
    std::string m_mkd;
    std::string m_mkdCaption;
    // Output: the document takes over the lines of the offer named in its note.
    bool m_bOffer = false;

    void OnPartner();
    void OnTermLeft();
    void OnNumberHelp();
    void OnOfferButton() { CheckOffer(true); }
    void OnDefaultMessage();
    bool OfferAllowed() const { return offerAllowed_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void LoadDefaultMessage();
    void LoadDocumentMessage();
    void ShowMessage();
    void ShowPartner();
    bool CheckOffer(bool withMessages);
    CDateEdit* DateField(int id) const;

    std::string kindKey_;
    bool offerAllowed_ = false;
};
