#pragma once
// The stock dialogs of one cost centre and year: component stock (611), goods stock (615), product
// purchase cost (616) and the stock-card print chooser (639). One shape: a search field whose first
// character chooses code or name, the all-rows box (51 rows and "<break>" without it), the year and
// the as-of date, the cost centre, the list and a print chooser; the computing dialogs compute on
// timer 21 showing row after row, and two of them carry the closing states into the next year.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/list.h"
#include "db/business_units.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "platform/gui/dialog.h"
#include "stock/stock_compute.h"

class CFormatListCtrl;

class CStockStateDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kList = 1070, kSearch = 1192, kSearchMode = 1935, kAllRows = 1395, kYear = 1028, kKeyboard = 2116,
        kCompute = 1784, kExit = 2, kCostCentreButton = 1001, kCostCentreCode = 1914, kCostCentreCaption = 2205,
        kVersion = 2264, kAsOf = 2265, kCarryOver = 2266, kPrintLabel = 1936, kPeriod = 2277, kPeriodFrom = 2078,
        kPeriodTo = 2079,
    };
    static constexpr int kComputeTimer = 21;

    ~CStockStateDlgBase() override;

    CFormatListCtrl& List() const { return *list_; }
    int RowCount() const { return static_cast<int>(nodes_.size()); }
    int Year() const { return year_; }
    const char* CostCentre() const { return costCentre_; }
    int32_t Version() const { return version_; }
    bool Computed() const { return computed_; }
    std::string AsOfDate() const;

    // Reloads the list for the search text and the all-rows box.
    void LoadList();
    void OnSearchChanged();
    // "Izračun": the whole list, then the computation on timer 21.
    void OnCompute();
    void OnYearKillFocus();
    void OnPickCostCentre();
    void OnCarryOver();
    virtual void OnPrintChoice(int index) = 0;

protected:
    struct Column {
        const char* heading;
        char align;  // 'L', 'R', 'C'
        int width;
    };
    enum class Kind { kComponents, kGoods, kProducts, kCardPrint };
    struct Shape {
        Kind kind;
        int templateId;
        const char* title;
        const char* section;  // settings
        const char* defaultCostCentre;
        std::uint32_t background;
        std::uint32_t text;
        int printChoice;
        std::vector<const char*> printEntries;
        int activeIcon;
        int markerIcon;
        std::vector<Column> columns;
    };
    CStockStateDlgBase(Shape shape, QWidget* parent);

    // Reads the rows of the search (empty: all) into the list. 1, or 0 with errmsg.
    virtual int ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) = 0;
    virtual std::vector<std::string> RowTexts(const void* rec) const = 0;
    virtual bool IsMarker(const void* rec) const = 0;
    // The computation over the list (components, goods, products).
    virtual int Compute(const RowShown& shown, char* errmsg);
    // The carry-over: the document kind and its writer; the check of an existing number.
    virtual int CarryOverRows(const char* number, const char* time, char* errmsg);
    virtual int CheckCarryOverNumber(const char* number, char* errmsg);

    void OnInitDialog() override;
    void OnTimer(int id) override;

    ListAnchor* Rows() const { return rows_->get(); }
    const void* Node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    // The selected row's record, or null after "Nije selektirana stavka ??".
    const void* SelectedNode();
    StockRun Run() const;
    void SetYear(int year);
    void ShowRow(int index);
    void ShowVersion();
    const Shape& shape() const { return shape_; }
    std::string searchText_;
    int byCode_ = 1;
    char possibleRegisters_[kRegisterListSize] = "";
    std::string caption_;
    char costCentre_[kCostCentreCodeSize] = "";
    int32_t version_ = -1;
    bool computed_ = false;
    std::string carryNumber_;

private:
    void Fill();
    bool ResolveCostCentre(const char* preferred);
    // The active recipe version of the cost centre, -1 when it has none.
    int32_t ActiveRecipeVersion(const char* costCentre, bool tellMissing);
    void AfterComputation();

    Shape shape_;
    CFormatListCtrl* list_ = nullptr;
    std::unique_ptr<OwnedList> rows_;
    std::vector<void*> nodes_;
    int year_ = 0;
    char defaultRegister_[11] = "";
    bool loading_ = false;
    long long lastPaint_ = 0;
};

// 611 "Stanje komponenti prema MT-u": the components of the cost centre's active recipe version.
class CComponentStockDlg : public CStockStateDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 611;
    enum { kPrintChoice = 2252 };
    explicit CComponentStockDlg(QWidget* parent = nullptr);
    void OnPrintChoice(int index) override;
    const RecipeLineRec& Row(int index) const { return *ListItemAs<RecipeLineRec>(Node(index)); }

protected:
    int ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) override;
    std::vector<std::string> RowTexts(const void* rec) const override;
    bool IsMarker(const void* rec) const override;
    int Compute(const RowShown& shown, char* errmsg) override;
    int CarryOverRows(const char* number, const char* time, char* errmsg) override;
    int CheckCarryOverNumber(const char* number, char* errmsg) override;
};

// 615 "Stanje robe prema MT-u": the merchandise of the cost centre's price lists.
class CGoodsStockDlg : public CStockStateDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 615;
    enum { kPrintChoice = 2267 };
    explicit CGoodsStockDlg(QWidget* parent = nullptr);
    void OnPrintChoice(int index) override;
    const ItemRec& Row(int index) const { return *ListItemAs<ItemRec>(Node(index)); }

protected:
    int ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) override;
    std::vector<std::string> RowTexts(const void* rec) const override;
    bool IsMarker(const void* rec) const override;
    int Compute(const RowShown& shown, char* errmsg) override;
    int CarryOverRows(const char* number, const char* time, char* errmsg) override;
    int CheckCarryOverNumber(const char* number, char* errmsg) override;
};

// 616 "Izračun cijene proizvoda prema MT-u": the products of the cost centre, per register.
class CProductCostDlg : public CStockStateDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 616;
    enum { kPrintChoice = 2267 };
    explicit CProductCostDlg(QWidget* parent = nullptr);
    void OnPrintChoice(int index) override;
    const ItemRec& Row(int index) const { return *ListItemAs<ItemRec>(Node(index)); }

protected:
    int ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) override;
    std::vector<std::string> RowTexts(const void* rec) const override;
    bool IsMarker(const void* rec) const override;
    int Compute(const RowShown& shown, char* errmsg) override;
};

// 639: one article of the cost centre for its stock card or a processing report, over a period of
// the year. The caller sets the kind (its print entry: 4 trade goods, 5 products, else services),
// the year and the cost centre.
class CStockCardPrintDlg : public CStockStateDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 639;
    enum { kPrintChoice = 2267 };
    explicit CStockCardPrintDlg(QWidget* parent = nullptr);

    int32_t m_nKind = 0;
    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;

    void OnPrintChoice(int index) override;
    void OnPeriod();
    const std::string& GroupPrefix() const { return group_; }
    const ItemRec& Row(int index) const { return *ListItemAs<ItemRec>(Node(index)); }

protected:
    void OnInitDialog() override;
    int ReadRows(ListAnchor* list, const std::string& search, bool byCode, int all, char* errmsg) override;
    std::vector<std::string> RowTexts(const void* rec) const override;
    bool IsMarker(const void* rec) const override;

private:
    std::string group_;
};
