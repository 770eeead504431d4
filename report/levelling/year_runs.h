#pragma once
// The yearly runs of a cost centre over the trade goods moved in a work year (request line 25 the
// cost centre, line 18 the year): the levelling run (5008) recomputes and stores every levelling of
// the year and prints its items; the stock runs (50081 at the last, 50082 at the average purchase
// price) print each article's stock at the year's end and write nothing.
//
// Both walk the movements of every article through one read. The levelling run stores the
// items of the articles it levelled, reads the year's items back and stores the inventory-book rows
// of the year summed from them, in one transaction: a failure stores nothing and is logged and
// shown; nothing prints.

#include <cstddef>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "report/levelling/levelling_page.h"
#include "report/levelling/price_change.h"
#include "report/levelling/year_walk.h"
#include "report/page/report_catalog.h"

struct WalkedArticle {
    ArticleWalk walk;
    std::vector<ReportItemRec> pairs;
};

// Walks the movements of the cost centre and year, read by one cursor, article by article; walked
// gets the trade goods without recipe among them (the articles of QDbGetNivObrada), by code. Pairs
// are kept when asked. An article whose stock came out negative gets one line in the monthly log:
// negativeFormat with the journal day, the stock, the code and the name. 0 with errmsg when the
// read fails.
int WalkYear(DbConnection* conn, const char* costCentre, const char* year, bool keepPairs,
             const char* negativeFormat, std::vector<WalkedArticle>* walked, char* errmsg);

class CRptYearLevelling : public CRptPriceChange {
  public:
    explicit CRptYearLevelling(const char* date) : CRptPriceChange(date, false) {}

    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;

  private:
    bool Store(const std::vector<WalkedArticle>& walked, bool* noGroups);
};

class CRptRetailStock : public CLevellingPage {
  public:
    CRptRetailStock(const char* date, bool averagePrice);

    bool Prepare(char* errorText, size_t errorSize) override;

    double purchaseValueTotal = 0;
    double marginTotal = 0;
    double retailValueTotal = 0;

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    bool SkipsRow(const void* row) const override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

  private:
    bool average_;
};

class CRptRetailStockAvgPrice : public CRptRetailStock {
  public:
    explicit CRptRetailStockAvgPrice(const char* date) : CRptRetailStock(date, true) {}
};
class CRptRetailStockLastPrice : public CRptRetailStock {
  public:
    explicit CRptRetailStockLastPrice(const char* date) : CRptRetailStock(date, false) {}
};

// The catalogue rows of 5008, 50081 and 50082 (program "002").
ReportCatalog YearRunCatalog();
