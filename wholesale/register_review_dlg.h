/*
 * Declares dialogs that open one another: the control tape opens the date change and the receipts
 * of one Z-reading, and the receipts dialog opens the view of one receipt. The steps go through
 * virtual methods, so a derived class can run a dialog without opening the next one. A caller
 * passes data in through the public string members before the dialog runs, and reads the new date
 * from `result` afterwards.
 */
#pragma once
// The register review: the control tape of a register's Z-readings with its A4 register reports
// (649), the receipts of one Z-reading (653), the new date of a Z-reading (652) and the view of one
// receipt (654).

#include <string>

#include "common/list.h"
#include "common/register_comm.h"
#include "db/doc_header.h"
#include "platform/gui/dialog.h"
#include "wholesale/register_review.h"

namespace gui {
// A forward declaration is enough here: the class is used only through pointers and references,
// and binding `*list_` to a reference does not need the complete type.
class ListControl;
}

class CZeDateDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 652;
    // The id ranges of the dialogs in this header do not overlap (2301-2304, 2310-2312, 2320-2335,
    // 2340-2354). A shared name such as kKeyboard still has another number in each class, so
    // qualify it with the right one.
    enum ControlId { kMax = 2301, kDate = 2302, kMin = 2303, kKeyboard = 2304 };
    explicit CZeDateDlg(QWidget* parent = nullptr);

    // In: the bounds and the current date ("dd.mm.yyyy"). Out after OK: the new date.
    std::string upper, current, lower, result;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

class CReceiptViewDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 654;
    enum ControlId { kLines = 2310, kPayments = 2311, kPaymentFrame = 2312 };
    explicit CReceiptViewDlg(QWidget* parent = nullptr);

    std::string receiptNumber, documentNumber;

    // The pointer behind this accessor starts as null and is not checked, so call it only after
    // the dialog has set its controls up. The same holds for the other list accessors in this
    // header.
    gui::ListControl& Lines() const { return *lines_; }
    gui::ListControl& Payments() const { return *payments_; }

protected:
    void OnInitDialog() override;

private:
    gui::ListControl* lines_ = nullptr;
    gui::ListControl* payments_ = nullptr;
    OwnedList lineNodes_, paymentNodes_;
};

class CZeReceiptsDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 653;
    enum ControlId {
        kList = 2320,
        kDocument = 2321,
        kStorno = 2322,
        kPayMethods = 2323,
        kReprint = 2324,
        kReceiptNo = 2325,
        kPartner = 2326,
        kKeyboard = 2327,
        kPayCodes = 2328,
        kHourFrom = 2329,
        kMinuteFrom = 2330,
        kHourTo = 2331,
        kMinuteTo = 2332,
        kPrintFinancial = 2333,
        kPrintMaterial = 2334,
        kOperator = 2335,
    };
    explicit CZeReceiptsDlg(QWidget* parent = nullptr);

    std::string documentNumber, documentDate;

    gui::ListControl& List() const { return *list_; }
    void ViewSelected();
    void OnReceiptNumberLeft();
    void OnReprint();
    void OnAttachPartner();
    void OnPaymentCodes();
    void ReadAgain();
    void OnTimeLeft(int id);
    void OnOperatorReport(bool material);

protected:
    void OnInitDialog() override;

private:
    void InsertColumns();
    void FillList();
    ReceiptHeaderRec* NodeAt(int row) const;
    // Opens the receipt view; a test replaces it.
    virtual void OpenView(const char* receiptNumber);

    gui::ListControl* list_ = nullptr;
    OwnedList nodes_;
    // The default range is 07:00 to 00:00. The end is numerically below the start, so a plain
    // "from <= to" test is false for the defaults.
    int hourFrom_ = 7, minuteFrom_ = 0, hourTo_ = 0, minuteTo_ = 0;
};

class CControlTapeDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 649;
    enum ControlId {
        kList = 2340,
        kFromNumber = 2341,
        kFromDate = 2342,
        kToNumber = 2343,
        kToDate = 2344,
        kPeriodic = 2345,
        kUnitNumber = 2346,
        kUnitDate = 2347,
        kUnit = 2348,
        kPriceList = 2349,
        kRegisterPick = 2350,
        kRegisterCode = 2351,
        kRegisterName = 2352,
        kCheckTem = 2353,
        kKeyboard = 2354,
    };
    // The values count up from 0 in this order, from kColRegister = 0 to kColEnded = 7. A name
    // inserted in the middle shifts all that follow it.
    enum Column { kColRegister, kColDocument, kColDate, kColTime, kColValue, kColOperator, kColStat, kColEnded };
    static constexpr int kMarkTimer = 1;

    explicit CControlTapeDlg(QWidget* parent = nullptr);

    gui::ListControl& List() const { return *list_; }
    const ZeRange& Range() const { return range_; }
    void OnClickList(int row, int column);
    void OnDoubleClick();
    void OnRegisterPick();
    void OnCheckTem();
    void OnPeriodic(int index);
    void OnUnit(int index);
    void OnPriceList();
    // The date change of the remembered row: 1 moved (or unchanged), 0 failed or cancelled.
    int ChangeDate();

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    // The dialogs this one opens; tests replace them.
    virtual int RunZeDate(CZeDateDlg& dlg) { return dlg.DoModal(); }
    virtual void RunReceipts(const DocHeaderRec& ze);
    virtual int WriteRequest();

private:
    void InsertColumns();
    void ReadList();
    void FillList();
    void ShowRow(int row, const DocHeaderRec& h);
    void ShowRange();
    void ShowRegister();
    DocHeaderRec* NodeAt(int row) const;

    gui::ListControl* list_ = nullptr;
    OwnedList headers_;
    RegisterCommRec register_{};
    ZeRange range_;
    DateGesture gesture_;
    int lastClicked_ = 0;
    // Starts at -1, which cannot be a row index, while lastClicked_ starts at the ordinary index
    // 0.
    int levellingRow_ = -1;
    std::string levellingNumber_;
};
