#pragma once
// Dialog 627: the default texts and print layout of each wholesale document kind per register
// (MKD), the rows "<kind>_DFLT" of velmsg that a new document starts from.

#include <string>

#include "db/wholesale_msgs.h"
#include "platform/gui/dialog.h"

class CDefaultMsgDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 627;
    enum ControlId {
        kMkdButton = 2300, kMkd = 2301, kMkdCaption = 2302, kKind = 2303, kSave = 2304,
        // The same ids as in the document header.
        kOwnerType = 1920, kFirm = 1914, kNote1 = 1915, kNote2 = 1916, kNote3 = 1917, kNote4 = 1918,
        kNote5 = 1919, kNote6 = 1923, kNote7 = 1924, kLeftMargin = 1921, kEmptySpace = 1922,
        kSignature = 2297, kMoreRows = 2298, kInvoicedBy = 2299,
    };

    explicit CDefaultMsgDlg(QWidget* parent = nullptr);

    // In: 0 invoices, 1 internal issues, 2 offers.
    int m_iKindSel = 0;

    const WholesaleMsgRec& Record() const { return rec_; }
    void OnKindClosed(int index);
    void OnMkd();
    // 1 when the row was stored.
    int Save();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void Load();
    void Show();
    void TakeFields();

    WholesaleMsgRec rec_{};
    std::string kindCode_;
    std::string mkd_;
    std::string mkdCaption_;
    int kindIndex_ = 0;
};
