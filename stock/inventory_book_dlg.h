#pragma once
// The purchase inventory book of one trade cost centre and year (595 "Knjiga popisa o nabavi"):
// rows added and corrected by hand (596), empty rows deleted, the totals charged, discharged and
// their difference, and its printouts. Both dialogs work on copies: the list shows what is stored.

#include <cstdint>
#include <string>

#include "common/list.h"
#include "db/inventory_book.h"
#include "platform/gui/dialog.h"
#include "stock/year_list_dlg.h"

class CDateEdit;

// The help text of the number kinds of the book.
extern const char kInventoryBookNumberHelp[];
// The refusal of a number typed for a new or edited row in the year (empty: accepted as to its
// form): kind, then the year's two digits; anything after is not looked at.
enum class BookNumberCheck { kOk, kUnknownKind, kWrongYear };
BookNumberCheck CheckBookNumber(const std::string& number, int year);

class CInventoryBookEntryDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 596;
    enum ControlId {
        kNumber = 2108, kPartnerButton = 2109, kName = 2110, kNote = 2213, kPostingDate = 2106, kChangeDate = 2107,
        kCharge = 2112, kDischarge = 2111, kCostCentre = 1001, kCostCentreCaption = 2147, kYearRange = 2153,
        kNumberHelp = 2130,
    };

    explicit CInventoryBookEntryDlg(QWidget* parent = nullptr);

    int32_t m_bNew = 0;
    InventoryBookRec* m_pRow = nullptr;
    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;

    void OnPickPartner();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    CDateEdit* DateField(int id) const;
};

class CInventoryBookDlg : public CYearListDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 595;
    enum BookId { kPrintChoice = 2212, kTotalCharge = 2112, kTotalDischarge = 2111, kTotalDifference = 1925 };

    explicit CInventoryBookDlg(QWidget* parent = nullptr);
    ~CInventoryBookDlg() override;

    ListAnchor* Rows() const { return rows_; }

    void FillList() override;
    void OnNew() { EditRow(true); }
    void OnEdit() { EditRow(false); }
    void OnDelete();
    void OnPrintChoice(int index);

protected:
    void OnInitDialog() override;
    int ReadRows(int mode, const std::string& number, const std::string& dateText, const std::string& name,
                 char* errmsg) override;
    int TakeCostCentre(const char* code, const std::string& caption) override;

private:
    void EditRow(bool newRow);
    void ShowRow(int row, const InventoryBookRec& rec);
    bool JointRegisterRows() const;
    InventoryBookRec* SelectedRow();

    ListAnchor* rows_ = nullptr;
};
