#pragma once
// The stock lists of a cost centre for a date, portrait, optionally restricted by the print
// condition of request line 12 (the beginning of the code, or of the name when line 13 is 0):
// component stock (250: the recipe version's stored states at the newest receipt price of the
// year), trade goods stock (350, and 3501 with the PLU and purchase price of the newest purchase
// line) and the stored purchase cost of products (400). Their failures are shown in message boxes
// of their own; Prepare then gives false with an empty text.
//
// The newest receipt or purchase line of all rows comes from one statement for the cost centre.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_page.h"

namespace cards {

// The condition of request line 12: at most its first 68 characters (never cut inside a
// character), trailing blanks and line ends cut, leading blanks too when bothSides.
inline constexpr size_t kConditionChars = 68;
std::string PrintCondition(bool bothSides);


class CRptStockList : public CReportPage {
  public:
    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double valueTotal = 0;
    std::string condition;

  protected:
    CRptStockList(const char* date, const char* titleFormat, const char* band, int font);

    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    // The date of request line 7, the condition and an empty list before the reading.
    void Begin(char* errorText, bool bothSides);
    // Shows the text in a message box of the report's own; Prepare's false with an empty text.
    static bool Refuse(const char* text, char* errorText);
    // The reading's failure or an empty list refused; true when the rows may be printed.
    bool Loaded(bool read, char* errorText);

    char reportDate[16] = {};

  private:
    const char* titleFormat_;
    const char* band_;
};

// 250: the components of the recipe version of line 14 valued at their newest receipt price from
// 1 January of the year of line 18 up to the date of line 7.
class CRptComponentStock : public CRptStockList {
  public:
    explicit CRptComponentStock(const char* date);
    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    void FormatRow(const void* row, int number) override;
};

// 350 (3501 with the PLU): trade goods with a stock, at the retail price of the newest purchase
// line up to the date of line 7.
class CRptTradeGoodsStock : public CRptStockList {
  public:
    explicit CRptTradeGoodsStock(const char* date) : CRptTradeGoodsStock(date, false) {}
    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    CRptTradeGoodsStock(const char* date, bool plu);
    void FormatRow(const void* row, int number) override;

  private:
    bool plu_;
};

class CRptTradeGoodsStockPlu : public CRptTradeGoodsStock {
  public:
    explicit CRptTradeGoodsStockPlu(const char* date) : CRptTradeGoodsStock(date, true) {}
};

// 400: the products of the price lists with the purchase cost, margin and retail price stored
// with them.
class CRptProductCost : public CRptStockList {
  public:
    explicit CRptProductCost(const char* date);
    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    void FormatRow(const void* row, int number) override;
};

}  // namespace cards
