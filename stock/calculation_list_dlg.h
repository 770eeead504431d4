#pragma once
// Dialog 548 "Ulaz trgovačke robe - kalkulacije": the calculations of received trade goods of one
// cost centre and year. From it headers are made and edited (553), lines opened (550), the last
// empty document of a series deleted, a finished internal document mirrored into another cost
// centre, printouts requested and a document handed to the central system. Opening it makes the
// cost centre's default register the working register.

#include <string>

#include "stock/doc_list_dlg.h"

class CCalcListDlg : public CDocListDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 548;
    enum CalcListId { kRegisterButton = 2206, kRegister = 2207, kPrintChoice = 2217 };

    explicit CCalcListDlg(QWidget* parent = nullptr);

    void OnPickRegister();
    void OnPrintChoice(int index);

protected:
    void OnInitDialog() override;
    int TakeCostCentre(const char* code, const std::string& caption) override;
    std::unique_ptr<CDocHeaderDlgBase> NewHeaderDialog() override;
    std::unique_ptr<CDocLinesDlgBase> NewLinesDialog() override;

private:
    // The default register must exist; it becomes the working register.
    bool TakeDefaultRegister();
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
