#pragma once
// Dialog 632: the wholesale documents (invoices, internal issues, offers) of one register and year.
// It creates and changes documents through the header dialog (628), opens their lines (629),
// requests their printouts and the period reports of the wholesale output, and copies a document
// to the central system.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/wholesale_msgs.h"
#include "documents/doc_list_place.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}
class CWholesaleHeaderDlg;
class CWholesaleLinesDlg;

class CWholesaleDocListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 632;
    enum ControlId {
        kList = 2290, kNumber = 2108, kDate = 1008, kPartner = 1238, kRefill = 2154, kKind = 2288, kPrint = 2289,
        kYear = 1028, kMkdButton = 2262, kMkdText = 2263, kTransfer = 2310, kLines = 1440, kNew = 1844,
        kChange = 1843, kKeyboard = 1842,
        // The three search labels.
        kNumberLabel = 3201, kDateLabel = 3202, kPartnerLabel = 3203,
    };
    enum Column { kColNumber = 0, kColBooking = 5 };

    explicit CWholesaleDocListDlg(QWidget* parent = nullptr);
    ~CWholesaleDocListDlg() override;

    gui::ListControl& List() const { return *list_; }
    int Year() const { return place_.Year(); }
    int SearchMode() const { return place_.Mode(); }
    const std::string& Prefix() const { return place_.Prefix(); }
    const std::string& Mkd() const { return place_.Register(); }

    void Refill();
    void OnSearchFocus(int mode);
    void OnYearLeft();
    void OnKind(int index);
    void OnMkd();
    void OnNew() { EditHeader(true); }
    void OnChange() { EditHeader(false); }
    void OnLines();
    void OnPrint(int index);
    void OnTransfer();

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    // What runs outside: the dialogs and programs this one starts; tests replace them.
    virtual int RunHeader(CWholesaleHeaderDlg& dlg);
    virtual int RunLines(CWholesaleLinesDlg& dlg);
    virtual void RequestReport();
    virtual void WaitForReport();
    virtual int Export(const char* reg, const char* number, char* errmsg);

private:
    void Fill();
    void RefreshRow(int row);
    void EditHeader(bool newDocument);
    DocHeaderRec* SelectedNode(int* row = nullptr) const;

    gui::ListControl* list_ = nullptr;
    OwnedList docs_;
    WholesaleMsgRec msg_{};
    DocListPlace place_;
    std::string selectNumber_;
};
