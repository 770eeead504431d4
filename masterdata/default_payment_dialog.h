#pragma once
// The default payment method of a document type for a partner, per register (522). The document
// type and the partner are chosen through their pickers, the method through the payment-method
// picker; a pair holds one default, which a later choice replaces. Rows are deleted by id.

#include <string>

#include "db/payment_methods.h"
#include "masterdata/list_flow.h"

class CDefaultPayMethodDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 522;
    static constexpr int kListId = 1360;
    enum ChoiceId {
        kDocTypeButton = 2241,
        kPartnerButton = 1001,
        kDocTypeCode = 2242,
        kDocTypeOpis = 2243,
        kPartnerCode = 2244,
        kPartnerName = 2245,
    };

    explicit CDefaultPayMethodDlg(QWidget* parent = nullptr);

    // The chosen document type and partner; they stay for the next default and over a register
    // switch.
    std::string m_strSifraVd;
    std::string m_strOpisVd;
    std::string m_strSifraPartnera;
    std::string m_strNazivPartnera;

protected:
    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int) const override { return true; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int, int) override { return 0; }
    int SaveFirstRecord(char*) override { return 0; }
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return "Brisanje default  načina plaćanja ??"; }
    bool AskBeforeSelection() const override { return true; }
    bool DeleteAllowed(int) const override { return true; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override { return {records_[index].dflt_sifra_nacina_pl, ""}; }

    void OnInitDialog() override;
    // "Izmjena" and numeric-pad "+": set the default of the chosen pair.
    void OnNew() override;
    void OnListDblClk() override;

private:
    void OnChooseDocType();
    void OnChoosePartner();
    void ShowChoices();

    RecordRows<DefaultPaymentRec> records_;
};
