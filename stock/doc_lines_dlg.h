#pragma once
// The lines of one document of received goods (calculation lines 550, component receipt lines
// 543). A new, changed or inserted line is priced in the kind's line dialog and stored in that
// dialog's OK transaction together with the line dialog's own rows (and, for an insert, the
// positions of the lines below it); a deleted line and the renumbering after it are one
// transaction too. Any change reopens a booked document first. "Suma dokumenta" reads the lines
// again (a failed read opens nothing) and opens the totals; after their booking the dialog closes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/list.h"
#include "common/transaction_steps.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"
#include "stock/stock_list.h"

class CFormatListCtrl;
class CReceiptLineDlgBase;
class CDocTotalsDlgBase;

// The data access and the look of one kind of lines.
struct DocLinesKind {
    int (*readLines)(DbConnection*, ListAnchor*, const char* number, const char* costCentre, char* errmsg);
    int (*insertLine)(DbConnection*, ItemRec*, char*);
    int (*updateLine)(DbConnection*, const ItemRec*, char*);
    int (*deleteLine)(DbConnection*, int32_t id, char*);
    int (*updateOrder)(DbConnection*, int32_t id, int32_t position, char*);
    std::span<const StockColumn> columns;
    std::vector<std::string> (*rowTexts)(const ItemRec&);
    const char* title;
    std::uint32_t background;
    const char* listColours;  // style-sheet text of the list
    const char* insertCaption;
};

class CDocLinesDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kList = 1070, kNew = 1057, kChange = 1058, kDelete = 1130, kKeyboard = 2116, kInsertAbove = 2149,
        kTotals = 1243, kPartner = 1238, kNumber = 2108, kDate = 1008, kCaption = 2208,
    };

    ~CDocLinesDlgBase() override;

    // Inputs: the list's header (changed in place), year, cost centre and caption.
    DocHeaderRec* m_pHeader = nullptr;
    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;
    int32_t m_bNewLine = 0;

    CFormatListCtrl& List() const { return *list_; }
    ListAnchor* Lines() const { return lines_; }

    int LoadLines();
    void EditLine();
    void OnNewLine() { m_bNewLine = 1; EditLine(); }
    void OnChangeLine() { m_bNewLine = 0; EditLine(); }
    void InsertLineAbove();
    void OnDeleteLine();
    void OnTotals();
    // Reopens a booked document: its totals cleared and stored unbooked.
    virtual void Unbook() = 0;

protected:
    enum class LineEvent { kCreated, kChanged, kInserted, kDeleted };

    CDocLinesDlgBase(int templateId, const DocLinesKind& kind, QWidget* parent);

    void OnInitDialog() override;

    // Runs the kind's picker (preset with the code) and fills the line from the picked article;
    // editing keeps the line's id. False when nothing was picked or the article could not be read.
    virtual bool PickLine(ItemRec& line, const char* presetCode, bool editing) = 0;
    virtual std::unique_ptr<CReceiptLineDlgBase> NewLineDialog() = 0;
    virtual std::unique_ptr<CDocTotalsDlgBase> NewTotalsDialog() = 0;
    virtual void LogLine(LineEvent event, const ItemRec& line) = 0;
    // The monthly-log line of the format with the document number, the code and the operator.
    void LogWith(const char* format, const ItemRec& line, bool withCostCentre);

private:
    void FillLines();
    void ShowRow(int row, const ItemRec& line);
    bool PrepareLine(ItemRec& line, const char* presetCode, bool editing, int position);
    // The line dialog over the line, saving it with save inside its OK transaction; true after OK.
    bool RunLineDialog(ItemRec* line, bool isNew, TransactionStep save);

    const DocLinesKind& kind_;
    CFormatListCtrl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
    int rowCount_ = 0;
};
