#pragma once
// The document lists of received goods of one cost centre and year (calculations of trade goods,
// component receipts): the rows with the colour of an unbooked document, a new or changed header
// (its dialog works on a copy; a new one is numbered in its partner's or the internal series,
// drawn again when another client took the number), the lines, the delete of the last empty
// document of a series, the mirror of a finished internal document into another cost centre, and
// the export to the central system. What differs between the two is the table of the kind.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/list.h"
#include "common/registry_settings.h"
#include "db/doc_header.h"
#include "stock/stock_list.h"
#include "stock/year_list_dlg.h"

class QWidget;
class CDocHeaderDlgBase;
class CDocLinesDlgBase;

// The data access and texts of one kind of document list.
struct DocListKind {
    using ListReader = int (*)(DbConnection*, ListAnchor*, int32_t year, const char* costCentre, char* errmsg);
    using ScanReader = int (*)(DbConnection*, ListAnchor*, int32_t year, const char* text, const char* costCentre,
                               char* errmsg);
    using LineReader = int (*)(DbConnection*, ListAnchor*, const char* number, const char* costCentre, char* errmsg);
    using InsertAll = int (*)(DbConnection*, const DocHeaderRec*, const ListAnchor*, const char* sourceNumber,
                              const char* sourceCostCentre, const char* sourceLink, char* errmsg);
    using LastNumber = int (*)(DbConnection*, char (&)[20], const char* costCentre, char* errmsg);
    using ByNumber = int (*)(DbConnection*, const char* number, const char* costCentre, char* errmsg);
    using Export = int (*)(QWidget*, const char* costCentre, const char* number, char* errmsg);

    // Readers by search mode (number, date, name): the whole year, and the prefix or day searched.
    ListReader all[3];
    ScanReader scan[3];
    const char* partnerKind;   // "DRP", "DKP"
    const char* internalKind;  // "DRI", "DKI"
    NextNumberFn nextNumber;
    int (*insertHeader)(DbConnection*, DocHeaderRec*, char*);
    SaveHeaderFn saveHeader;
    LastNumber lastNumber;
    ByNumber checkNoLines;
    ByNumber deleteHeader;
    LineReader readLines;
    InsertAll insertAll;
    Export exportDocument;
    const char* exportedText;  // "... %s je uspješno prenesena !"
    int32_t SettingsFlags::*transferFlag;
    std::span<const StockColumn> columns;
    std::vector<std::string> (*rowTexts)(const DocHeaderRec&);
    int rowImages[2];
};

// A document's list row: partner, date, number, invoice, delivery note, link and type, then the
// value columns of the kind, then operator, time, partner code, cost centre and journal number.
std::vector<std::string> DocListRowTexts(const DocHeaderRec& d, std::vector<std::string> values);

class CDocListDlgBase : public CYearListDlgBase {
    Q_OBJECT

public:
    enum ListId { kLines = 1440, kTransferButton = 1131, kCentralButton = 2310 };

    ~CDocListDlgBase() override;

    // The documents listed, in list order.
    ListAnchor* Documents() const { return docs_; }

    void FillList() override;
    void UpdateRow(int row, const DocHeaderRec& rec);
    void OnNew() { m_bNewDoc = 1; EditDocument(); }
    void OnEdit() { m_bNewDoc = 0; EditDocument(); }
    void EditDocument();
    void OnOpenLines();
    void OnDelete();
    void OnTransfer();
    void TransferToCostCentre();

    int32_t m_bNewDoc = 0;

protected:
    CDocListDlgBase(const Shape& shape, const DocListKind& kind, QWidget* parent);

    void OnInitDialog() override;
    int ReadRows(int mode, const std::string& number, const std::string& dateText, const std::string& name,
                 char* errmsg) override;
    // The kind's header and lines dialogs, run by the list over its year and cost centre.
    virtual std::unique_ptr<CDocHeaderDlgBase> NewHeaderDialog() = 0;
    virtual std::unique_ptr<CDocLinesDlgBase> NewLinesDialog() = 0;

    DocHeaderRec* SelectedDocument();
    // The document a print choice prints, after the server date is read again; null for entry 0,
    // without a selected row (told), for an entry that prints nothing and when the rights check
    // refused.
    const DocHeaderRec* PrintedDocument(int index, bool prints, const char* entryText);
    // The number to select after the next refill.
    void RememberNumber(const char* number);

private:
    const DocListKind& kind_;
    ListAnchor* docs_ = nullptr;
    ListAnchor* transferLines_ = nullptr;
    char remembered_[21] = "";
};
