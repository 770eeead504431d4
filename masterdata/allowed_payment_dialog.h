#pragma once
// The payment methods a register allows for one of its document types (521). The document type
// starts as the register's default; methods are added through the payment-method picker, at most
// once per type, and removed by row.

#include <string>

#include "db/payment_methods.h"
#include "masterdata/list_flow.h"

class CAllowedPayMethodDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 521;
    static constexpr int kListId = 1360;
    static constexpr int kDocTypeButton = 1358;

    explicit CAllowedPayMethodDlg(QWidget* parent = nullptr);

    // The current document type and its description as last read.
    char m_szSifraVd[11] = "";
    char m_szOpisVd[65] = "";

protected:
    void OnInitDialog() override;
    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int) const override { return true; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int, int) override { return 0; }
    int SaveFirstRecord(char*) override { return 0; }
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return "Brisanje dozvoljenog načina plaćanja ??"; }
    bool AskBeforeSelection() const override { return true; }
    bool DeleteAllowed(int) const override { return true; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override { return {records_[index].sif_nacina_placanja, ""}; }

    void OnNew() override;
    void OnListDblClk() override {}
    void RegisterSwitched() override { LoadDefaultDocType(); }

private:
    void LoadDefaultDocType();
    void OnChooseDocType();

    RecordRows<AllowedPaymentRec> records_;
};
