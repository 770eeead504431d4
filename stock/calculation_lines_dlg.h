#pragma once
// Dialog 550 "Kalkulacije stavke": the lines of one calculation. A new, changed or inserted line
// is priced in the line dialog (559) and stored in that dialog's OK transaction together with the
// article's new prices (and, for an insert, the positions of the lines below it); a deleted line
// and the renumbering after it are one transaction too. Any change reopens a booked calculation.
// "Suma dokumenta" opens the totals (552); after its booking this dialog closes too.

#include <cstdint>
#include <string>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"

class CFormatListCtrl;

class CCalcLinesDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 550;
    enum ControlId {
        kList = 1070, kNew = 1057, kChange = 1058, kDelete = 1130, kKeyboard = 2116, kInsertAbove = 2149,
        kTotals = 1243, kPartner = 1238, kNumber = 2108, kDate = 1008, kCaption = 2208,
    };

    explicit CCalcLinesDlg(QWidget* parent = nullptr);
    ~CCalcLinesDlg() override;

    // Inputs: the list's header (changed in place), year, cost centre and caption.
    DocHeaderRec* m_pHeader = nullptr;
    int32_t m_nYear = 0;
    char m_szMt[11] = "";
    std::string m_sMtCaption;
    int32_t m_bNewLine = 0;

    CFormatListCtrl& List() const { return *list_; }
    ListAnchor* Lines() const { return lines_; }

    int LoadLines();
    void FillLines();
    void EditLine();
    void OnNewLine() { m_bNewLine = 1; EditLine(); }
    void OnChangeLine() { m_bNewLine = 0; EditLine(); }
    void InsertLineAbove();
    void OnDeleteLine();
    void OnTotals();
    void ResetHeaderTotals();

protected:
    void OnInitDialog() override;

private:
    void ShowRow(int row, const ItemRec& line);
    void LogLine(const char* format, const ItemRec& line);
    // Picks the article and prepares the line for the line dialog (steps shared by new, change and
    // insert). False when the action ends.
    bool PrepareLine(ItemRec& line, const char* presetCode, bool keepSameArticle, int position);

    CFormatListCtrl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
    int rowCount_ = 0;
};
