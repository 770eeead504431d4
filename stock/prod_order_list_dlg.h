#pragma once
// Dialog 589: the production orders of one register (the MKD) and year — automatic orders (day
// closings ZAK, wholesale outputs IRP and IRI) and manual ones (GPI). Manual orders are created
// and edited here (header 622); every order's lines open in 592, where it is booked and unbooked.
// Printouts are requested from the report program, and a manual order can be sent to the central
// system. The dialog keeps its year, kind, search mode, all-orders flag and register in the
// settings section "Nalog".

#include <cstdint>
#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "documents/doc_list_place.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;
class CDateEdit;

// The order kinds of the kind combo, by index.
inline constexpr const char* kProdOrderKinds[4] = {"ZAK", "IRP", "IRI", "GPI"};
inline constexpr int kManualOrderKind = 3;

// Row look of an order: text colour (none for a booked order) and icon.
struct OrderRowLook {
    bool coloured;
    std::uint32_t colour;  // 0x00BBGGRR
    int image;
};
OrderRowLook OrderRowLookOf(const DocHeaderRec& order);

// The print entries of the list (index: text) and the request of one; false for an entry that
// sends nothing. from and to: the period of the periodic entries.
inline constexpr int kProdOrderPrintEntryCount = 47;
extern const char* const kProdOrderPrintEntries[kProdOrderPrintEntryCount];
enum class OrderPrintAsk { kNothing, kPeriod, kPartnerThenPeriod, kCostCentreThenPeriod };
OrderPrintAsk OrderPrintAskOf(int index);
bool FillProdOrderPrintRequest(int index, const DocHeaderRec& order, const std::string& prefix, int allOrders,
                               int year, const char* from, const char* to);

class CProdOrderListDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 589;
    enum ControlId {
        kNumberFilter = 2108, kDateFilter = 1008, kNameFilter = 1238, kSearch = 2154, kKind = 2192,
        kPrintChoice = 2261, kList = 2191, kYear = 1028, kAllOrders = 1390, kMkdButton = 2262, kMkdText = 2263,
        kTransfer = 2310, kLines = 1440, kNew = 1844, kEdit = 1843, kKeyboard = 1842,
        kNameLabel = 2150, kDateLabel = 2151, kNumberLabel = 2152,
    };
    enum SearchMode { kByNumber = kSearchByNumber, kByDate = kSearchByDate, kByName = kSearchByName };

    explicit CProdOrderListDlg(QWidget* parent = nullptr);
    ~CProdOrderListDlg() override;

    CFormatListCtrl& List() const { return *list_; }
    ListAnchor* Orders() const { return orders_; }
    int Year() const { return place_.Year(); }
    int Kind() const { return place_.Kind(); }
    const std::string& Prefix() const { return place_.Prefix(); }
    const std::string& Mkd() const { return place_.Register(); }

    int RefreshList();
    void FillList();
    void UpdateRow(int row, const DocHeaderRec& rec);
    void SetSearchMode(int mode);
    void OnYearKillFocus();
    void OnKind(int index);
    void OnAllOrders();
    void OnNew() { EditOrder(true); }
    void OnEdit() { EditOrder(false); }
    void EditOrder(bool newOrder);
    void OnOpenLines();
    void OnDoubleClick();
    void OnPrintChoice(int index);
    void OnTransfer();
    void OnPickRegister();

protected:
    void OnInitDialog() override;
    void OnOK() override {}  // Enter never closes the list

private:
    DocHeaderRec* SelectedOrder(int* row = nullptr) const;
    CDateEdit* DateFilter() const;
    void ShowKindButtons();

    CFormatListCtrl* list_ = nullptr;
    ListAnchor* orders_ = nullptr;
    DocListPlace place_;
    int32_t allOrders_ = 0;
    std::string selectNumber_;
    bool refreshing_ = false;
};
