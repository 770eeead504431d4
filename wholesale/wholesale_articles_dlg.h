#pragma once
// Dialog 635: the article picker of the wholesale lines (the wholesale register's price list with
// an empty price-list code), searched by PLU or name; "Izmjena" corrects an article in dialog 637.
// The working register is switched to Bool\iDfltMkd for the picker's lifetime.

#include <string>

#include "common/list.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

class CWholesaleArticlesDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 635;
    enum ControlId {
        kList = 1070, kSearch = 1001, kSearchLabel = 1002, kAllRows = 1003, kRegister = 1004,
        kRegisterCaption = 1005, kEdit = 1006, kNew = 1007, kDelete = 1008, kExit = 1009, kKeyboard = 1841,
    };

    explicit CWholesaleArticlesDlg(QWidget* parent = nullptr);
    ~CWholesaleArticlesDlg() override;

    // Inputs.
    std::string m_articleCode;  // up to 10 characters; empty for a new line
    std::string m_mkd;
    std::string m_mkdCaption;
    // Outputs.
    int32_t m_articleId = -1;
    std::string m_chosenCode;

    gui::ListControl& List() const { return *list_; }
    void Search();
    void OnEditArticle();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillRow(int row, const ItemRec& rec);
    void ClearSearch();

    gui::ListControl* list_ = nullptr;
    ListAnchor* nodes_ = nullptr;
    bool byPlu_ = true;
    std::string savedRegister_;
};

// Dialog 637: one price-list article corrected in place.
class CWholesaleArticleEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 637;
    enum ControlId {
        kRegister = 2001, kAuxCode, kGroup, kCostCentre, kCode, kName, kPrice, kSubGroup, kUnit, kDecimals, kPlu,
        kPrintPlace, kVat, kBarcode, kLongName, kNote, kLocal, kBusiness, kFeePieces, kFeePrice, kActive,
        kPackage, kConsTax, kScale, kGroupButton, kCostCentreButton, kKeyboard = 1841,
    };

    explicit CWholesaleArticleEditDlg(QWidget* parent = nullptr);
    ~CWholesaleArticleEditDlg() override;

    ItemRec* m_pRec = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};
