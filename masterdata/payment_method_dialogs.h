#pragma once
// The payment methods of the working register (517) and the edit of one method (518). The list is
// also the payment-method picker: in pick mode OK puts the chosen code and description into SelNp
// and SelNpOpis of the registry settings.

#include <cstdint>
#include <string>
#include <vector>

#include "db/payment_methods.h"
#include "masterdata/list_flow.h"

class CPayMethodEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 518;
    enum ControlId {
        kCode = 2040,
        kOpis = 1136,
        kBuyerType = 1107,
        kTaxKind = 2044,
        kCopies = 2046,
        kOrder = 2049,
        kTaxable = 2047,
        kMinAmount = 2048,
        kFiscalCode = 2301,
        kActive = 1116,
    };

    explicit CPayMethodEditDlg(QWidget* parent = nullptr);

    // Set before running: 1 new method, 0 edit; the record edited and saved (after 1 it holds what
    // was saved, after 0 it is as it was); the codes of the register's other methods.
    int32_t m_bNew = 0;
    PaymentMethodRec* m_pRec = nullptr;
    std::vector<TakenCode> taken;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

class CPayMethodListDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 517;
    static constexpr int kListId = 1360;

    explicit CPayMethodListDlg(QWidget* parent = nullptr);

    const PaymentMethodRec& Record(int index) const { return records_[index]; }

protected:
    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int index) const override { return records_[index].aktivan != 0; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int index, int isNew) override;
    int SaveFirstRecord(char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return "Brisanje neaktivnih NP ??\nSamo ako nisu korišteni !!"; }
    void Choose(int index) override;
    void ClearChoice() override;
    TakenCode CodeOf(int index) const override;

private:
    RecordRows<PaymentMethodRec> records_;
};
