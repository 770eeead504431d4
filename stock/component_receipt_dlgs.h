#pragma once
// Component receipts: dialog 534 "Ulaz primki - po nabavnoj cijeni" lists the receipts (DKP from a
// supplier, DKI internal) of one cost centre and year, 535 "Primka" edits a header, 543
// "Komponente stavke" the lines. They are the calculation chain over the component tables; beside
// it the list books a register's Z-reading automatically (dialog 644) and prints its own choices.

#include <string>

#include "stock/calculation_header_dlg.h"
#include "stock/doc_lines_dlg.h"
#include "stock/doc_list_dlg.h"

class CComponentReceiptDlg : public CDocHeaderDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 535;
    explicit CComponentReceiptDlg(QWidget* parent = nullptr);
};

class CComponentReceiptLinesDlg : public CDocLinesDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 543;

    explicit CComponentReceiptLinesDlg(QWidget* parent = nullptr);

    void NewLine() { OnNewLine(); }
    void ChangeLine() { OnChangeLine(); }
    void InsertLine() { InsertLineAbove(); }
    void DeleteLine() { OnDeleteLine(); }
    void OpenTotals() { OnTotals(); }
    void Unbook() override;

protected:
    bool PickLine(ItemRec& line, const char* presetCode, bool editing) override;
    std::unique_ptr<CReceiptLineDlgBase> NewLineDialog() override;
    std::unique_ptr<CDocTotalsDlgBase> NewTotalsDialog() override;
    void LogLine(LineEvent event, const ItemRec& line) override;
};

class CComponentReceiptListDlg : public CDocListDlgBase {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 534;
    enum ReceiptListId { kPrintChoice = 2159, kAutoBooking = 2309 };

    explicit CComponentReceiptListDlg(QWidget* parent = nullptr);

    void OnPrintChoice(int index);
    void OnBookZeAuto();
    void CompReceiptExportAsk() { OnTransfer(); }

protected:
    void OnInitDialog() override;
    // The picked cost centre is taken as it is and listed.
    int TakeCostCentre(const char* code, const std::string& caption) override;
    std::unique_ptr<CDocHeaderDlgBase> NewHeaderDialog() override;
    std::unique_ptr<CDocLinesDlgBase> NewLinesDialog() override;
};

// The print entries of the receipt list (index: text).
extern const char* const kCompReceiptPrintEntries[11];
// What an entry asks before its request: nothing, the period, the partner and then the period, or
// the component and then the period from the first day of the year.
enum class ReceiptPrintAsk { kNothing, kPeriod, kPartnerThenPeriod, kComponentThenPeriod, kPeriodFromYearStart };
// Whether the entry requests a printout (the empty entry and the separators do not).
bool CompReceiptPrintEntryPrints(int index);
ReceiptPrintAsk CompReceiptPrintAskOf(int index);
// Fills g_reportRequest for the entry and the receipt (the period, partner and component lines are
// the caller's); false for an entry that prints nothing.
bool FillCompReceiptPrintRequest(int index, const DocHeaderRec& doc, int year, const std::string& caption);
