#pragma once
// The recipe versions of one cost centre: dialog 540 "Normativi ID" lists them newest first, makes
// and edits them (603), opens their lines, deletes them, copies the lines of another version into
// an empty one and prints them; dialog 603 edits one version.

#include <cstdint>
#include <string>

#include "common/list.h"
#include "db/business_units.h"
#include "db/recipe_versions.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;

class CRecipeIdDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 540;
    enum ControlId {
        kList = 2121, kNew = 1844, kEdit = 1843, kLines = 1440, kDelete = 1130, kKeyboard = 1131,
        kCostCentreButton = 1001, kCostCentreCode = 1914, kCostCentreCaption = 2205, kPrintChoice = 2250,
        kCopy = 2248, kSourceCostCentre = 1915, kSourceNumber = 1916, kProgress = 1571,
    };

    explicit CRecipeIdDlg(QWidget* parent = nullptr);
    ~CRecipeIdDlg() override;

    int32_t m_nSelIndex = 0;
    int32_t m_bCopyMode = 0;
    int32_t m_bNew = 0;

    CFormatListCtrl& List() const { return *list_; }
    ListAnchor* Versions() const { return versions_; }
    const char* CostCentre() const { return costCentre_; }

    // Reads the versions (creating the first when there is none) and shows them.
    int Refill();
    void OnRowClicked();
    void OnNew() { m_bNew = 1; EditVersion(); }
    void OnEdit() { m_bNew = 0; EditVersion(); }
    void OnLines();
    void OnDelete();
    void OnCopy();
    void OnPickCostCentre();
    void OnPrintChoice(int index);

protected:
    void OnInitDialog() override;

private:
    void EditVersion();
    RecipeVersionRec* SelectedVersion() const;
    void ShowRow(int row, const RecipeVersionRec& rec);
    // Grey for a deletable version, blue and bold for the protected active one.
    void ShowRowLook(int row, const RecipeVersionRec& rec);
    void EndCopyMode();
    void CopyLines(const RecipeVersionRec& target, const std::string& sourceCentre, const std::string& sourceNumber);

    CFormatListCtrl* list_ = nullptr;
    ListAnchor* versions_ = nullptr;
    ListAnchor* copyLines_ = nullptr;
    char costCentre_[kCostCentreCodeSize] = "";
    std::string caption_;
};

class CRecipeIdEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 603;
    enum ControlId {
        kNumber = 1952, kCostCentre = 1001, kCaption = 2205, kCreated = 1915, kFirstUse = 1916, kDescription = 1917,
        kActive = 1116, kProtected = 1174, kKeub = 1118,
    };

    explicit CRecipeIdEditDlg(QWidget* parent = nullptr);

    RecipeVersionRec* m_pRec = nullptr;
    int32_t m_bNew = 0;
    std::string m_sMtCode;
    std::string m_sMtCaption;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

// The request of a recipe printout of the version (entries 1, 2, 4, 5 of the version list) in
// g_reportRequest; false for an entry that prints nothing.
bool FillRecipeVersionPrintRequest(int index, const RecipeVersionRec& version, const std::string& caption);
// The lines every recipe printout carries: program "001", the date of first use (or today), the
// title, the version number (line 12), by code "1" or by name "0" (line 13), the operator, the
// cost centre with the caption, the firm, "T", and "A" for an A4 printout.
void FillRecipePrintRequest(const RecipeVersionRec& version, const std::string& caption, const char* reportCode,
                            const char* byCode, bool a4);
