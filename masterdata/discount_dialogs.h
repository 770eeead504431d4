#pragma once
// The free discounts of the working register (524) and the edit of one discount (525). Only the
// discounts allowed for the register ("DA") are listed; OK keeps the chosen code in the dialog.

#include <cstdint>
#include <string>
#include <vector>

#include "db/discounts.h"
#include "masterdata/list_flow.h"

class CDiscountEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 525;
    enum ControlId {
        kCode = 2065,
        kOpis = 1136,
        kPercent = 2066,
        kManual = 1116,
        kRegisterLine = 1914,
    };

    explicit CDiscountEditDlg(QWidget* parent = nullptr);

    // Set before running: 1 new discount, 0 edit; the record edited and saved (after 1 it holds what
    // was saved, after 0 it is as it was); the codes of the register's other discounts.
    int32_t m_bNew = 0;
    FreeDiscountRec* m_pRec = nullptr;
    std::vector<TakenCode> taken;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

class CDiscountListDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 524;
    static constexpr int kListId = 1360;

    explicit CDiscountListDlg(QWidget* parent = nullptr);

    // The code of the discount chosen by OK.
    char m_szChosen[11] = "";

protected:
    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int) const override { return true; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int index, int isNew) override;
    int SaveFirstRecord(char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return "Brisanje slobodnog popusta "; }
    bool DeleteAllowed(int) const override { return true; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override;
    void OnNew() override;

private:
    int RunEditOn(FreeDiscountRec& rec, int isNew, int except);

    RecordRows<FreeDiscountRec> records_;
};
