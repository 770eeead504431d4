#pragma once
// The document types of the working register (519) and the edit of one type (520). The list is
// also the document-type picker: in pick mode OK puts the chosen code and description into SelVd
// and SelVdOpis of the registry settings. A type's descriptive fields are shared by code across
// the registers; its active flag belongs to one register's row.

#include <cstdint>
#include <string>
#include <vector>

#include "db/doc_types.h"
#include "masterdata/list_flow.h"

class CDocTypeEditDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 520;
    enum ControlId {
        kCode = 2053,
        kOpis = 1136,
        kPrintText = 2055,
        kCopies = 2056,
        kHotMeal = 2057,
        kPartnerRequired = 2058,
        kClientRequired = 2059,
        kActive = 1116,
    };

    explicit CDocTypeEditDlg(QWidget* parent = nullptr);

    // As the payment-method edit: new or edit, the record, the register's other codes.
    int32_t m_bNew = 0;
    DocTypeRec* m_pRec = nullptr;
    std::vector<TakenCode> taken;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

// The read-only fields of a document type, shared with the default-type dialog.
void AddDocTypeFields(gui::Dialog& dialog);
void ShowDocTypeFields(gui::Dialog& dialog, const DocTypeRec& rec);

class CDocTypeListDlg : public CMasterDataListDlg {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 519;
    static constexpr int kListId = 2051;

    explicit CDocTypeListDlg(QWidget* parent = nullptr);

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
    std::string DeleteQuestion() const override { return "Brisanje neaktivne vrste dokumenta ??"; }
    bool AskBeforeSelection() const override { return true; }
    void Choose(int index) override;
    TakenCode CodeOf(int index) const override { return {records_[index].sifra, records_[index].opis}; }

private:
    RecordRows<DocTypeRec> records_;
};
