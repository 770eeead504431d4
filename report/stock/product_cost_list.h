#pragma once
// The purchase price of products: every active product of a register's price lists with the cost
// its recipe gives, the remark of the costing, the margin over the cost, the tax rates, the
// deposit and the retail price. A product whose costing fails keeps its remark and is listed like
// the others.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptProductCostList : public CReportPage {
public:
    explicit CRptProductCostList(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[11] = {};

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PrintTotals(platform::print::Surface&, int) override {}
};

// The catalogue row of 224 (program "002").
ReportCatalog ProductCostListCatalog();
