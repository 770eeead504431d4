#pragma once
// The partners of the working register (513) and the edit of one partner (515). The list is also
// the partner picker of the program: an accepted partner is handed back in SelectedPartner.

#include <cstdint>
#include <string>

#include "db/partners.h"
#include "masterdata/list_flow.h"

// The partner last accepted in the partner picker. Nothing here clears it: callers that need a
// clean block clear it before they open the picker. The texts hold the partner's UTF-8 texts whole.
struct SelectedPartnerRec {
    char sifra_partnera[11];
    char naziv_partnera[81];
    char adresa[321];  // "address ; post code post place"
    char porezni_broj[21];
    char text_cetiri[41];  // OIB
    char tip_partnera[11];
};
extern SelectedPartnerRec SelectedPartner;

class CPartnerEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 515;
    enum ControlId {
        kName = 1503,
        kLongName = 1508,
        kOwner = 1509,
        kAddress = 1504,
        kPostCode = 1505,
        kPostPlace = 1506,
        kOib = 1914,
        kTaxNumber = 1507,
        kCode = 2034,
        kBillType = 2132,
        kActive = 1116,
        kForeigner = 1934,
        kAddressLabel = 1178,
        kPostPlaceLabel = 1179,
        kTaxNumberLabel = 1502,
        kVerifyLabel = 1932,
        kOibLabel = 1933,
        kNameLabel = 1177,
    };

    explicit CPartnerEditDlg(QWidget* parent = nullptr);

    // 1: a new partner on the template of the record, 0: the record itself. After 1 the record
    // holds what was saved; after 0 it is as it was.
    int32_t m_bNew = 0;
    PartnerRec* m_pRec = nullptr;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnForeigner();
    // The field's text and focus after a refusal.
    void Refuse(const std::string& text, int id);
    bool Croatian() const;
};

class CPartnerListDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 513;
    static constexpr int kListId = 1360;
    enum SearchId {
        kAll = 1390,
        kNameSearch = 1192,
        kTaxSearch = 1030,
        kTaxSearchButton = 1499,
    };

    explicit CPartnerListDlg(QWidget* parent = nullptr);

    // Set by the caller besides the pick mode and the caption line (m_szInfoLine): a single click
    // chooses the row; only partners whose bill type begins with this character (NUL: all).
    int32_t m_bClickChoose = 0;
    char m_cTypeFilter = '\0';

    // A single click on a row.
    void OnListClick();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnEdit() override;
    void OnDeleteInactive() override;
    void OnListDblClk() override;

    int ReadRecords(char* errmsg) override;
    void DropRecords() override { records_.Clear(); }
    int RecordCount() const override { return records_.Count(); }
    bool RecordActive(int index) const override { return records_[index].aktivan != 0; }
    void InsertColumns() override;
    void ShowRecord(int row, int index) override;
    int RunEdit(int index, int isNew) override;
    int SaveFirstRecord(char* errmsg) override;
    int DeleteRecord(int index, char* errmsg) override;
    std::string DeleteQuestion() const override { return {}; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override {
        return {records_[index].sifra_partnera, records_[index].naziv_partnera};
    }

private:
    void OnNameSearch();
    void OnTaxSearch();
    // Drops the records the type filter does not show.
    void KeepFilteredType();
    void Accept();

    RecordRows<PartnerRec> records_;
    // The "Svi" state the last load used.
    int32_t allLoaded_ = 0;
};
