#pragma once
// The article groups of one division, trade "T" or products "G" (583), and the edit of one group
// (584). The list is also the group picker: OK hands the chosen code and description back in its
// members and in SelectedGroupCode.

#include <cstdint>
#include <string>

#include "db/discounts.h"
#include "masterdata/list_flow.h"

// The code of the group last accepted in the group picker; callers clear it when they need to.
extern char SelectedGroupCode[21];

// What the code field keeps of a typed group code: trade codes begin with "TB", "TK" or "TU",
// product codes never with "T" or a blank.
std::string FilteredGroupCode(const std::string& typed, bool trade);

class CGroupEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 584;
    enum ControlId {
        kCode = 2184,
        kOpis = 1136,
        kOrder = 2185,
        kDivision = 2186,
        kOrigin = 2187,
        kActive = 1116,
        kVat = 2188,
        kConsumptionTax = 2189,
        kRules = 1155,
    };

    explicit CGroupEditDlg(QWidget* parent = nullptr);

    // 1: a new group on the template of the record, 0: the record itself.
    int32_t m_bNew = 0;
    GroupingRec* m_pRec = nullptr;
    int32_t m_bTrade = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnCodeChanged();
    bool filtering_ = false;
};

class CGroupListDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 583;
    static constexpr int kListId = 1790;

    explicit CGroupListDlg(QWidget* parent = nullptr);

    // Set by the caller (the pick mode is m_bPickMode).
    int32_t m_bTrade = 0;
    int32_t m_bAll = 0;
    // The row selected on every fill; also the code of the row last opened for editing.
    char m_szPreset[21] = "";
    // Filled on acceptance.
    char m_szCode[21] = "";
    char m_szOpis[128] = "";

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnDeleteInactive() override;

    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int index) const override { return records_[index].aktivna != 0; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int index, int isNew) override;
    int SaveFirstRecord(char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return "Brisanje ne aktivnih GRUPA ??\nSamo ako nisu korišteni !!"; }
    bool AskBeforeSelection() const override { return true; }
    bool DeleteAllowed(int) const override { return true; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override {
        return {records_[index].sifra_grupiranja, records_[index].opis};
    }

private:
    void SelectPreset();
    RecordRows<GroupingRec> records_;
};
