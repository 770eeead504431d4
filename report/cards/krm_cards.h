#pragma once
// The ledger cards of one item of a cost centre, portrait, with a running stock after every line:
// the KRM card of a component (450: entries and usage at the moving average price, the rows before
// the printed journal feeding only the state), the KRM card of goods (370: purchases and usages at
// the moving average of the second price) and the material card of an article (360: entries and
// issues at retail prices, valued at the last entry price).

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "report/cards/ledger_walk.h"
#include "report/page/report_page.h"

namespace cards {

// One printed line of a KRM card; the amounts are FormatFixed texts of width 18, empty where the
// line is not of that side.
struct CardLine {
    char number[12];
    char date[16];
    char kind[24];
    char document[21];
    char unit[6];
    double vat;
    char entryQty[20];
    char entryPrice[20];
    char issueQty[20];
    char issuePrice[20];
    char stock[20];
    char average[20];
    char value[20];
};

// The line of a step of the walk over the source row, numbered n.
CardLine MakeCardLine(const ReportItemRec& row, const LedgerStep& step, int number);

class CRptKrmCard : public CReportPage {
  public:
    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double periodEntries = 0;
    double periodUsage = 0;
    double stock = 0;
    double value = 0;

  protected:
    struct Shape {
        bool component;          // 450: entries by 'D', a printed period and the unit column
        const char* noRowsText;  // an empty reading
        const char* band;        // the column captions
        int pen;                 // of the band's frame
        int32_t tab3;            // the two tab stops in which the cards differ
        int32_t tab4;
    };
    CRptKrmCard(const char* date, const Shape& shape);

    // The source rows into rows[kSource]; false with dbError when the reading failed.
    virtual bool Load() = 0;
    virtual const char* TitleCode() const = 0;
    virtual const char* TitleName() const = 0;

    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PrintTotals(platform::print::Surface& surface, int top) override;

    static constexpr int kPrinted = 0;
    static constexpr int kSource = 1;

  private:
    Shape shape_;
};

// 450: the component of request line 8 (name on line 10); the stock is built from the journal of
// line 13, the lines from the journal of line 12 up to that of line 14 are printed.
class CRptKrmCardComponent : public CRptKrmCard {
  public:
    explicit CRptKrmCardComponent(const char* date);

  protected:
    bool Load() override;
    const char* TitleCode() const override;
    const char* TitleName() const override;
};

// 370: the article of request line 12 (name on line 13) over the days of lines 6 and 7.
class CRptKrmCardGoods : public CRptKrmCard {
  public:
    explicit CRptKrmCardGoods(const char* date);

  protected:
    bool Load() override;
    const char* TitleCode() const override;
    const char* TitleName() const override;
};

// One printed line of the material card.
struct MaterialLine {
    char registerCode[12];
    int32_t journal;
    char document[21];
    bool issue;
    double quantity;  // of an entry
    double issued;    // of an issue
    double stock;     // running
    double net;       // the retail price net of deposit and taxes
    char retail[24];  // "%15.2f", with "*" when the line carries a deposit, trimmed
    double entryValue;
    double issueValue;
    double stockValue;  // running stock x the last entry price
};

// 360: the article of request line 12 of the cost centre over the days of lines 6 and 7.
class CRptMaterialCard : public CReportPage {
  public:
    explicit CRptMaterialCard(const char* date);
    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double entries = 0;
    double issues = 0;

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PrintTotals(platform::print::Surface& surface, int top) override;
};

}  // namespace cards
