#pragma once
// What the line lists of selling documents share (wholesale document lines, production order
// lines): the lines read into a list container with one row each, and the commands on a line. A
// new or changed line is picked from a price list, read by its id, stamped with the document's
// keys and the operator, priced in the line dialog (CSellingLineDlg) and stored at once; a deleted
// one after the question. What differs by kind of document (picker, line dialog, journal, texts)
// is the derived dialog's. The header is the caller's.

#include <memory>
#include <span>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/gui/dialog.h"
#include "platform/gui/list_control.h"

class CSellingLineDlg;

class CSellingLinesDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kList = 1070, kNew = 1057, kChange = 1058, kDelete = 1130, kKeyboard = 2116, kTotals = 1243,
        kPartner = 1238, kNumber = 2108, kDate = 1008, kMkd = 2262,
    };

    ~CSellingLinesDlgBase() override;

    // Inputs set by the caller; the header is changed in place.
    DocHeaderRec* m_pHeader = nullptr;
    std::string m_mkd;
    std::string m_mkdCaption;

    gui::ListControl& List() const { return *list_; }
    ListAnchor* Lines() const { return lines_; }

    struct Texts {
        const char* deleteQuestion;  // article code, name
        const char* newLog;          // number, article code, operator name, operator code
        const char* changeLog;       // the same
        const char* deleteLog;       // the line's number, cost centre, article code, operator name and code
    };
    struct Column {
        const char* title;
        int width;
        gui::ColumnAlign align;
    };

protected:
    CSellingLinesDlgBase(int templateId, const Texts& texts, QWidget* parent);

    // The line list at rect with its columns and the row icons 239 and 240.
    void CreateLineList(const QRect& rect, std::span<const Column> columns);
    // On opening, after the lines were read: the list focused with its last row selected, the
    // header's partner, number and date, the MKD line; the MKD becomes the working register.
    void ShowDocument();

    // Reads the lines and fills the rows; a failure shows its text and leaves no line.
    using LinesReader = int (*)(DbConnection*, ListAnchor*, const char*, const char*, char*);
    int ReadLines(LinesReader read);
    // One row per line in order, its base and VPC recomputed.
    void FillRows();
    // A new line, or a change of the selected row's line (on a copy: the row's line is replaced
    // only once the change is stored).
    void StoreLine(bool newLine);
    // Deletes the selected row's line after the question; true when it was deleted.
    bool DeleteSelectedLine();

    // The chosen price-list article's id, below 1 for none; code is the changed line's article.
    virtual int32_t PickArticle(bool newLine, int row, const std::string& code) = 0;
    virtual std::unique_ptr<CSellingLineDlg> NewLineDialog() = 0;
    // Whether a changed line of the same article takes the article's names and group.
    virtual bool NamesFromArticle() const { return false; }
    virtual std::string OperatorCode() const = 0;
    virtual int32_t LineJournal() const = 0;
    virtual int RowImage(const ItemRec& line) const = 0;
    virtual void ShowRow(int row, const ItemRec& line) = 0;
    // A row's column texts, from the first column on (ShowRow's work).
    void SetRowTexts(int row, std::span<const std::string> texts);

  private:
    void InsertRow(int row, ItemRec* line);

    Texts texts_;
    gui::ListControl* list_ = nullptr;
    ListAnchor* lines_ = nullptr;
};
