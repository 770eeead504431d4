#pragma once
// The items sold lists: one line per article (code, name, quantity, average price, value) and the
// value sold under the list. 505, 614, 606 and 607 differ only in their data call and titles (rows
// of a table); 605 picks one of eleven article filters from the request; 503 groups the articles of
// one closing by cost centre with a heading, rules and a subtotal per cost centre.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"
#include "report/sales/archive_queries.h"

struct ItemsSoldKind;

class CRptItemsSold : public CReportPage {
  public:
    CRptItemsSold(const char* date, int code);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};  // the data calls write up to kErrMsgSize bytes
    double total = 0;

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    // Fills rows[0]; false with the text to show.
    virtual bool LoadRows(char* errorText, size_t errorSize);
    // The first title line.
    virtual void FormatTitle(char* title, size_t size) const;
    // The tab stops and the totals line of the value sold.
    void Finish();

    const ItemsSoldKind& kind_;
};

class CRptItemsByOperShift : public CRptItemsSold {
  public:
    explicit CRptItemsByOperShift(const char* date) : CRptItemsSold(date, 505) {}
};
class CRptItemsByOper : public CRptItemsSold {
  public:
    explicit CRptItemsByOper(const char* date) : CRptItemsSold(date, 614) {}
};
class CRptTradeGoodsSold : public CRptItemsSold {
  public:
    explicit CRptTradeGoodsSold(const char* date) : CRptItemsSold(date, 606) {}
};
class CRptServicesSold : public CRptItemsSold {
  public:
    explicit CRptServicesSold(const char* date) : CRptItemsSold(date, 607) {}
};

class CRptItemsFiltered : public CRptItemsSold {
  public:
    explicit CRptItemsFiltered(const char* date) : CRptItemsSold(date, 605) {}

    // The filter option 1 to 11 the request asks for; lines 17 to 20 are right-trimmed in place.
    static int ChooseFilter();

    int32_t filter = 0;

  protected:
    bool LoadRows(char* errorText, size_t errorSize) override;
    void FormatTitle(char* title, size_t size) const override;
};

// A print row of 503: the item row, its kind in opis, and the cost centre's description.
struct CostCentreItemRow {
    ReportItemRec item;
    char description[mirvex::kMtDescriptionSize];
};

class CRptItemsByCostCentre : public CRptItemsSold {
  public:
    explicit CRptItemsByCostCentre(const char* date) : CRptItemsSold(date, 503) {}

    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top) override;
    void FormatRow(const void* row, int number) override;

  private:
    void Append(const char* kind, const char* code = "", const char* description = "", double subtotal = 0);
    void CloseGroup(double subtotal);
};

// The catalogue rows of the six reports (program "002").
ReportCatalog ItemsSoldCatalog();
