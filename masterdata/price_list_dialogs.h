#pragma once
// The two retail price lists of a register (cjenici): trade goods (554) and products (402), one
// dialog with a policy for what differs, and their article edits (556, 403). The list reads one
// price list of the working register, 51 rows and "<break>" unless all rows are asked for; the
// search mode is set by the first character typed (digit: PLU, else name). Saving an edited
// article and deleting one with its touch keys each run in one transaction.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/list.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;
class CKeyDesigner;
class QCloseEvent;

// What differs between the trade-goods and the product side.
struct PriceListPolicy {
    bool trade;
    int templateId;
    const char* notOurKind;  // "Error - nije trgovačka roba" / "Error - nije proizvod"
    const char* changeLog;   // the log line of an edited article
    const char* keyDeleteQuestion;
    const char* keyDeleteLog;
};

extern const PriceListPolicy kTradePolicy;
extern const PriceListPolicy kProductPolicy;

// Whether the row belongs to the side (trade goods: group code beginning with "T").
bool IsOurKind(const PriceListPolicy& policy, const ItemRec& rec);

// The edited article and the copy of its names to the other registers and to its keys: both or
// neither. 1, or 0 with the failing step's text.
int SaveEditedArticle(ItemRec& rec, int32_t isNew, char* errmsg);
// The row and the touch keys of its code in the register's price list: both or neither.
int DeleteArticleWithKeys(const ItemRec& rec, char* errmsg);
// The print request of choice 1 (A4, "004", printed at once) or 2 (POS, "003") into g_reportRequest.
void FillPriceListPrintRequest(int choice);
// The code proposed for a new article: the last code plus 1, "%15.0f" trimmed.
std::string NextArticleCode(const std::string& lastCode);

class CPriceListDlg : public gui::Dialog {
    Q_OBJECT
public:
    enum ControlId {
        kList = 1070,
        kSearch = 1192,
        kAllRows = 1395,
        kNew = 1057,
        kEdit = 1058,
        kDelete = 1130,
        kBarcode = 2173,
        kPrintChoice = 2274,
        kRegisterButton = 2023,
        kPriceListButton = 2325,
        kRegister = 2022,
        kPriceList = 2025,
        kKeyboard = 1840,
        kHelp = 2172,
        kExit = 2,
    };
    // Picker contract: m_bPickMode 1 and m_nResultId -1 before DoModal; afterwards an id above 0
    // is the chosen row.
    int32_t m_bPickMode = 0;
    int32_t m_nResultId = 0;
    char m_szArticleCode[17] = "";
    int32_t m_bHideRegister = 0;
    char m_szInitSearch[64] = "";
    // Product side: a non-blank preset reads all rows.
    char m_szAllRowsPreset[11] = "";
    // Trade side: the cost centre handed to a new article.
    char m_szDefMtSif[11] = "";
    char m_szDefMtOpis[80] = "";
    char m_szPriceList[11] = "";
    // The designer's code and name of the chosen row.
    std::string m_szDesignerCode;
    std::string m_szDesignerName;

    ~CPriceListDlg() override;
    CFormatListCtrl& List() const { return *list_; }
    CKeyDesigner& Designer() const { return *designer_; }
    int RowCount() const { return rows_.Count(); }
    const ItemRec& Row(int index) const { return rows_[index]; }

    void Fill();
    void Search();
    void Pick();
    void OnNewArticle();
    void OnEditArticle();
    void OnDeleteArticle();
    void OnBarcodeSearch();
    void OnPrint();
    void OnChangeRegister();
    void OnChoosePriceList();

protected:
    CPriceListDlg(const PriceListPolicy& policy, QWidget* parent);
    void OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    // The close request reads the colour reply; the window stays.
    void closeEvent(QCloseEvent* event) override;
    // The article edit of the side: nonzero when it saved the record.
    virtual int RunArticleEdit(ItemRec& rec, int isNew) = 0;

private:
    // The rows stay in the nodes of the list they were read into: a long list is not copied.
    struct Rows {
        int Count() const { return static_cast<int>(items.size()); }
        ItemRec& operator[](int i) { return *items[static_cast<std::size_t>(i)]; }
        const ItemRec& operator[](int i) const { return *items[static_cast<std::size_t>(i)]; }
        void Clear() {
            items.clear();
            list.reset();
        }
        void Take(std::unique_ptr<OwnedList> read);
        std::unique_ptr<OwnedList> list;
        std::vector<ItemRec*> items;
    };
    int ReadRows(const std::string& text, int byPlu, int allRows, char* errmsg);
    void Display();
    void ShowRow(int row, const ItemRec& rec);
    static std::vector<std::string> RowTexts(const ItemRec& rec);
    static int RowImage(const ItemRec& rec);
    int SelectedIndex() const;
    int AllRowsUsed() const;
    void SetSearchQuiet(const std::string& text);

    const PriceListPolicy& policy_;
    CFormatListCtrl* list_ = nullptr;
    std::unique_ptr<CKeyDesigner> designer_;
    Rows rows_;
    int searchByPlu_ = 1;
    int rememberedIndex_ = 0;
    bool searching_ = false;
};

class CTradePriceListDlg : public CPriceListDlg {
    Q_OBJECT
public:
    explicit CTradePriceListDlg(QWidget* parent = nullptr) : CPriceListDlg(kTradePolicy, parent) {}

protected:
    int RunArticleEdit(ItemRec& rec, int isNew) override;
};

class CProductPriceListDlg : public CPriceListDlg {
    Q_OBJECT
public:
    explicit CProductPriceListDlg(QWidget* parent = nullptr) : CPriceListDlg(kProductPolicy, parent) {}

protected:
    int RunArticleEdit(ItemRec& rec, int isNew) override;
};

// The article edit of either side: its OK saves the article (a new one when m_bNew) and ends with 1,
// the caller's record taking it over; a failed save keeps it open with what was typed.
class CPriceEditDlg : public gui::Dialog {
    Q_OBJECT
public:
    enum ControlId {
        kRegister = 1714,
        kPriceListCode = 1716,
        kGroup = 1759,
        kGroupButton = 2190,
        kGroupOpis = 2199,
        kCostCentre = 1730,
        kCostCentreButton = 2030,
        kCostCentreOpis = 2147,
        kCode = 1722,
        kName = 1718,
        kPrice = 1724,
        kSubgroup = 1748,
        kUnit = 1726,
        kDecimals = 1734,
        kPlu = 1738,
        kPrintPlace = 1740,
        kVat = 1742,
        kBarcode = 1728,
        kLongName = 1720,
        kNote = 1136,
        kPackage = 2330,
        kLocal = 1736,
        kPs = 1732,
        kDepositPieces = 2202,
        kDepositPrice = 2203,
        kActive = 1133,
        kConsumptionTax = 1744,
    };
    int32_t m_bNew = 0;
    int32_t m_bAccepted = 0;
    ItemRec* m_pRec = nullptr;
    char m_szDefMtSif[11] = "";
    char m_szDefMtOpis[80] = "";
    char m_szPriceList[11] = "";

    // The barcode reader's complete code (the serial reader's event).
    void OnScannedBarcode(const std::string& code);
    void OnGroup();
    void OnCostCentre();
    void OnDepositPiecesChanged();
    void OnDepositPriceLeft();

protected:
    CPriceEditDlg(const PriceListPolicy& policy, QWidget* parent);
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    // The code check of a new article; false ends OK.
    bool CheckCode();
    void TakeOver(const ItemRec& found);
    std::string Key(const char* trade, const char* product) const;
    const PriceListPolicy& policy_;
    std::shared_ptr<void> scanner_;
};

// The serial barcode scanner of the trade article edit. Its code lives in an area beside this one, so
// the program sets it up: called as the edit opens, it starts handing each complete code to onCode
// and returns what keeps the scanner running (its port closes when the edit lets go of it).
using BarcodeScannerStart =
    std::function<std::shared_ptr<void>(QWidget* owner, std::function<void(const std::string&)> onCode)>;
void SetBarcodeScannerStart(BarcodeScannerStart start);
BarcodeScannerStart BarcodeScannerStarter();

class CTradePriceEditDlg : public CPriceEditDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 556;
    explicit CTradePriceEditDlg(QWidget* parent = nullptr) : CPriceEditDlg(kTradePolicy, parent) {}
};

class CProductPriceEditDlg : public CPriceEditDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 403;
    explicit CProductPriceEditDlg(QWidget* parent = nullptr) : CPriceEditDlg(kProductPolicy, parent) {}
};
