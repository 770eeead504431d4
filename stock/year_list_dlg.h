#pragma once
// The shape of the stock area's lists of one cost centre and one year (calculations, the purchase
// inventory book, and the other document lists): the list, a number, a date and a name search
// field whose focus chooses the search mode, the year field, "?", the cost centre resolved among
// the firm's cost centres of trade ("MT"), the on-screen keyboard, the print choice and "EXIT".
// The year and the first search mode come from the dialog's settings section; the cost centre
// chosen is written back there.

#include <cstdint>
#include <string>

#include "db/business_units.h"
#include "platform/gui/dialog.h"

class CCostCentreDlg;
class CFormatListCtrl;
class CDateEdit;

class CYearListDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kList = 1673, kNumberFilter = 2108, kDateFilter = 1008, kNameFilter = 1238, kYear = 1028,
        kSearch = 2154, kNameLabel = 2150, kDateLabel = 2151, kNumberLabel = 2152,
        kNew = 1844, kEdit = 1843, kKeyboard = 1842, kDelete = 1130,
        kCostCentreButton = 1001, kCostCentreCode = 1914, kCostCentreCaption = 2205,
    };
    enum SearchMode { kByNumber = 0, kByDate = 1, kByName = 2 };

    ~CYearListDlgBase() override;

    CFormatListCtrl& List() const { return *list_; }
    int Year() const { return year_; }
    int SearchModeNow() const { return mode_; }
    const char* CostCentre() const { return costCentre_; }
    const std::string& CostCentreCaption() const { return caption_; }
    const char* DefaultRegister() const { return defaultRegister_; }

    // Refills the list for the mode and the search texts: 1, or 0 after the error text was shown.
    int RefreshList();
    // A search field took the focus: its mode, then RefreshList.
    void SetSearchMode(int mode);
    void EnableSearchLabels();
    void OnYearKillFocus();
    void OnPickCostCentre();

protected:
    struct Shape {
        int templateId;
        const char* title;
        const char* section;  // settings section of Kalk_godina, Kalk_iScan, m_sMtSifra, m_sMtOpis
        std::uint32_t background;
        int printComboId;
        bool upperCaseNumber;
        const char* activity;           // of the firm's cost centres listed ("T": trade, "": all)
        const char* preferredCostCentre;  // when the settings name none
        bool yearFromSettings;          // else the server's year and the search by number
    };
    CYearListDlgBase(const Shape& shape, QWidget* parent);

    // The rows for the mode: the number and name texts as typed, the date as "dd.mm.yyyy" or a
    // text beginning with "-" when the field holds no date. 1, or 0 with errmsg.
    virtual int ReadRows(int mode, const std::string& number, const std::string& dateText, const std::string& name,
                         char* errmsg) = 0;
    virtual void FillList() = 0;
    // A cost centre was picked: takes it (kTaken, written to the settings), keeps the one in use
    // (kUnchanged) or ends the dialog (kEndDialog). Base: taken, listed, then resolved again.
    enum TakeResult { kTaken, kUnchanged, kEndDialog };
    virtual int TakeCostCentre(const char* code, const std::string& caption);
    void SetCostCentre(const char* code, const std::string& caption);
    // The period of a printout within the year (date dialog 598, from and to); false on cancel.
    bool AskPeriod(char (&from)[32], char (&to)[32]);
    // Writes g_reportRequest and starts its program; a failure is told.
    void SendReportRequest();

    void OnInitDialog() override;
    // Resolves the preferred cost centre among the firm's of the activity: code, caption, default
    // and possible registers (of the first when the preferred is not among them). 1; 0 after the error text (the caller ends the dialog).
    int ResolveCostCentre(const char* preferred);
    void ShowCostCentre();
    // The date range of the date search field (and of dialogs opened from the list): the year.
    void ApplyYearRange();
    const Shape& ShapeOf() const { return shape_; }
    // The cost-centre picker in picking mode, over the activity's cost centres, preset with the code.
    void SetUpCostCentrePicker(CCostCentreDlg& picker, const char* code) const;
    char possibleRegisters_[kRegisterListSize] = "";
    char defaultRegister_[11] = "";

private:
    std::string DateFilterText() const;
    CDateEdit* DateFilter() const;

    Shape shape_;
    CFormatListCtrl* list_ = nullptr;
    int32_t year_ = 0;
    int mode_ = kByNumber;
    char costCentre_[kCostCentreCodeSize] = "";
    std::string caption_;
    bool refreshing_ = false;
};
