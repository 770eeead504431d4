#pragma once
// Package articles of the working register (672): the packages above, the components of the
// selected one below, each checked against the register's price list. A package is priced as the
// sum of its valid components (quantity x price, each rounded to cents), written as the selling
// price of its price-list article; a package without a valid component keeps its price. The
// package and component edit is dialog 673.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/packages.h"
#include "masterdata/list_flow.h"
#include "platform/gui/dialog.h"

// The sum the package price follows; counted tells how many components took part.
struct PackageTotal {
    double total = 0;
    int counted = 0;
};

class CPackageArticleDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 672;
    enum ControlId {
        kPackages = 2330,
        kComponents = 2331,
        kNew = 1057,
        kEdit = 1058,
        kDelete = 1130,
        kRefreshAll = 2334,
        kRegisterButton = 2035,
        kKeyboard = 1131,
        kRegister = 1786,
        kStatus = 1475,
    };

    explicit CPackageArticleDlg(QWidget* parent = nullptr);
    ~CPackageArticleDlg() override;

    // Nonzero hides the register button.
    int32_t m_bHideRegister = 0;

    gui::ListControl& Packages() const { return *packages_; }
    gui::ListControl& Components() const { return *components_; }
    const std::string& SelectedId() const { return selectedId_; }
    // 1 the package list is active, 0 the component list.
    int ActiveList() const { return activeList_; }

    void OnPackageClicked();
    void OnComponentClicked();
    void OnNew();
    void OnEditRow();
    void OnDelete();
    void OnRefreshAll();
    void OnChooseRegister();

protected:
    void OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(0); }

private:
    void LoadPackages();
    // Reads and shows the selected package's components; the sum of the valid ones.
    PackageTotal LoadComponents();
    void ShowPackage(int row, const PackageArticleRec& rec);
    void ShowComponent(int row, const PackageComponentRec& rec);
    // A new price for the package when its valid components sum to another one.
    void Reprice(int index, const PackageTotal& sum);
    void MoveSelection(int delta);
    int SelectedPackage() const;
    int SelectedComponent() const;

    gui::ListControl* packages_;
    gui::ListControl* components_;
    RecordRows<PackageArticleRec> packageRows_;
    RecordRows<PackageComponentRec> componentRows_;
    // The packages' active flags as stored (the checks mark the rows in memory).
    std::vector<std::string> storedActive_;
    std::string selectedId_;
    int activeList_ = 1;
    int keyboardKind_ = 0;
};

class CPackageEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 673;
    enum ControlId {
        kId = 1914,
        kName = 1500,
        kCode = 1030,
        kPrice = 2339,
        kQuantity = 1247,
        kDateFrom = 2077,
        kDateTo = 2078,
        kProductArticle = 2335,
        kTradeArticle = 2336,
    };

    explicit CPackageEditDlg(QWidget* parent = nullptr);

    // Set by the caller; read back after 1.
    int32_t m_nMode = 1;  // 1 new, 0 edit
    int32_t m_nKind = 1;  // 1 package, 0 component
    char m_szId[41] = "";
    char m_szName[65] = "";
    char m_szCode[17] = "";
    char m_szDateFrom[16] = "";
    char m_szDateTo[16] = "";
    double m_dPrice = 0;
    double m_dQuantity = 1;
    // The save of OK, once the fields are taken (SaveOrStayOpen): a failed save keeps the edit open.
    std::function<int(char* errmsg)> save;

    void OnProductArticle();
    void OnTradeArticle();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    // The article of a price-list row by its id, through the rules of the kind.
    void TakeArticle(int32_t id);
    void ShowMembers();
};
