#pragma once
// The void reasons of the working register (662): its groups in the upper list, the reasons of the
// current group in the lower one; new, edit and the deletion of inactive rows act on the list clicked
// last. The edit of one group or reason (669) shows its codes; codes are always the next number.

#include <cstdint>
#include <functional>

#include "db/void_reasons.h"
#include "masterdata/list_flow.h"

class CVoidReasonEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 669;
    enum ControlId {
        kOpis = 1136,
        kActive = 1116,
        kGroupCode = 2323,
        kReasonCode = 2324,
    };

    explicit CVoidReasonEditDlg(QWidget* parent = nullptr);

    // In and out: the description and the active flag. In: the codes shown.
    char m_szOpis[81] = "";
    int32_t m_bActive = 0;
    char m_szReasonCode[40] = "";
    char m_szGroupCode[40] = "";
    // 1 new, 0 edit; 1 a group, 0 a reason.
    int32_t m_bNew = 0;
    int32_t m_bGroup = 0;
    // The save of OK, once the description and the flag are taken (SaveOrStayOpen): a failed save
    // keeps the edit open.
    std::function<int(char* errmsg)> save;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

class CVoidReasonDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 662;
    static constexpr int kGroupListId = 2322;
    static constexpr int kReasonListId = 2323;

    explicit CVoidReasonDlg(QWidget* parent = nullptr);

    gui::ListControl& GroupList() const { return *list_; }
    gui::ListControl& ReasonList() const { return *reasons_; }
    const char* CurrentGroup() const { return currentGroup_; }
    // The clicks that make a list the active one.
    void OnGroupListClick();
    void OnReasonListClick();

protected:
    int ReadRecords(char* errmsg) override;
    void DropRecords() override { groups_.Clear(); }
    int RecordCount() const override { return groups_.Count(); }
    bool RecordActive(int index) const override { return groups_[index].aktivan != 0; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int, int) override { return 0; }
    int SaveFirstRecord(char*) override { return 0; }
    int DeleteRecord(int, char*) override { return 0; }
    std::string DeleteQuestion() const override {
        return "Brisanje ne aktivnih razloga storna ??\nBrišemo ih samo ako nisu korišteni !!";
    }
    void Choose(int) override {}
    TakenCode CodeOf(int index) const override { return {groups_[index].sif_grupe, groups_[index].opis}; }

    void OnInitDialog() override;
    void OnOK() override;
    void OnNew() override;
    void OnEdit() override;
    void OnDeleteInactive() override;
    void OnChooseRegister() override;
    void OnListDblClk() override {}
    void RegisterSwitched() override;

private:
    void ReloadGroups();
    void ReloadReasons();
    void NewGroup();
    void NewReason();

    gui::ListControl* reasons_;
    RecordRows<StornoReasonGroupRec> groups_;
    RecordRows<StornoReasonRec> reasonRows_;
    char currentGroup_[26] = "";
    int32_t groupListActive_ = 1;
};
