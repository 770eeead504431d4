#pragma once
// Dialog 548 "Ulaz trgovačke robe - kalkulacije": the calculations of received trade goods of one
// cost centre and year. From it headers are made and edited (553), lines opened (550), the last
// empty document of a series deleted, a finished internal document mirrored into another cost
// centre, printouts requested and a document handed to the central system. Opening it makes the
// cost centre's default register the working register.

#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "stock/year_list_dlg.h"

class CCalcListDlg : public CYearListDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 548;
    enum ListId {
        kLines = 1440, kRegisterButton = 2206, kRegister = 2207, kTransferButton = 1131, kCentralButton = 2310,
        kPrintChoice = 2217,
    };

    explicit CCalcListDlg(QWidget* parent = nullptr);
    ~CCalcListDlg() override;

    // The documents listed, in list order.
    ListAnchor* Documents() const { return docs_; }

    void FillList() override;
    void UpdateRow(int row, const DocHeaderRec& rec);
    void OnNew() { m_bNewDoc = 1; EditDocument(); }
    void OnEdit() { m_bNewDoc = 0; EditDocument(); }
    void EditDocument();
    void OnOpenLines();
    void OnDelete();
    void OnPickRegister();
    void OnTransfer();
    void TransferToCostCentre();
    void OnPrintChoice(int index);

    int32_t m_bNewDoc = 0;

protected:
    void OnInitDialog() override;
    int ReadRows(int mode, const std::string& number, const std::string& dateText, const std::string& name,
                 char* errmsg) override;
    int TakeCostCentre(const char* code, const std::string& caption) override;

private:
    DocHeaderRec* SelectedDocument();
    // The default register must exist; it becomes the working register.
    bool TakeDefaultRegister();
    void ShowRowTexts(int row, const DocHeaderRec& rec);

    ListAnchor* docs_ = nullptr;
    ListAnchor* transferLines_ = nullptr;
    char remembered_[21] = "";
};

// The print entries of the list (index: text).
extern const char* const kCalcPrintEntries[19];
// Whether the entry requests a printout (headings and empty entries do not).
bool CalcPrintEntryPrints(int index);
// Fills g_reportRequest for the entry and the calculation; false for an entry that prints nothing.
// from and to are the dates of the recapitulations.
bool FillCalcPrintRequest(int index, const DocHeaderRec& doc, int year, const std::string& caption, const char* from,
                          const char* to);
// Whether the entry asks for the period first.
bool CalcPrintNeedsPeriod(int index);
