#pragma once
// The lines of one recipe version: dialog 541 "Normativi" searches them by article code or name,
// lists the articles that use one component, adds, changes, deletes and prints them; dialog 542
// edits one line, its article picked from the product price list and its component from the
// component list, or in a KEUB version one column of the KEUB book.

#include <cstdint>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

class CRecipeLinesDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 541;
    enum ControlId {
        kSearch = 1192, kModeLabel = 2123, kAllRows = 1395, kList = 1070, kComponentCode = 1724,
        kComponentButton = 2346, kVersionLabel = 2124, kCostCentre = 1001, kCaption = 2205, kPrintChoice = 2250,
        kNew = 1057, kEdit = 1058, kDelete = 1339, kKeyboard = 2116,
    };

    explicit CRecipeLinesDlg(QWidget* parent = nullptr);
    ~CRecipeLinesDlg() override;

    // Set by the caller.
    RecipeVersionRec* m_pVersion = nullptr;
    std::string m_sMtCaption;

    int32_t m_bByCode = 1;
    int32_t m_bAllRows = 0;
    int32_t m_bCompMode = 0;
    int32_t m_bNew = 0;
    int32_t m_nSelIndex = 0;

    gui::ListControl& List() const { return *list_; }

    int Refill();
    void OnSearchChanged();
    // The search edit took the focus: back to the version's lines.
    void OnSearchFocus();
    void OnRowClicked();
    void OnComponentLines();
    void OnNew() { m_bNew = 1; EditLine(); }
    void OnEdit() { m_bNew = 0; EditLine(); }
    void OnDelete();
    void OnPrintChoice(int index);

protected:
    void OnInitDialog() override;

private:
    void EditLine();
    RecipeLineRec* SelectedLine() const;
    void ShowRow(int row, const RecipeLineRec& rec);
    void SetSearchQuiet(const std::string& text);

    gui::ListControl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
    bool quiet_ = false;
};

class CRecipeLineDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 542;
    enum ControlId {
        kShare = 2129, kShrinkage = 2130, kArticleCode = 2126, kArticleName = 2127, kArticleUnit = 2128,
        kComponentCode = 1724, kComponentName = 1727, kComponentUnit = 1728, kCostCentre = 1001, kVersion = 1952,
        kOperator = 1723, kComponentButton = 1224, kArticleButton = 2125, kKeubColumn = 2258, kKeubHelp = 2259,
        kKeyboard = 1841,
    };

    explicit CRecipeLineDlg(QWidget* parent = nullptr);

    RecipeLineRec* m_pRec = nullptr;
    int32_t m_bNew = 0;
    int32_t m_bKeub = 0;

    void OnKeubColumn(int column);
    void OnArticle();
    void OnComponent();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    // The article or component of the row picked (code, name, unit), read by its id.
    void TakePicked(int32_t id, int (*read)(DbConnection*, ItemRec*, int32_t, char*), int codeId);
};

// The request of a printout of the lines dialog in g_reportRequest: false for an entry that writes
// nothing (the separators, and entry 7 without a component code).
bool FillRecipeLinesPrintRequest(int index, const RecipeVersionRec& version, const std::string& caption,
                                 const std::string& searchText, const std::string& componentCode);
