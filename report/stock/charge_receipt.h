#pragma once
// The receipt note charging the goods of one goods document to retail (report 2): one line per
// document line with its retail price and value, the retail charge under it.

#include <cstddef>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptPkvReceipt : public CReportPage {
public:
    explicit CRptPkvReceipt(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double total = 0;

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PrintTotals(platform::print::Surface& surface, int top) override;
};

// The catalogue row of the report (program "002").
ReportCatalog ChargeReceiptCatalog();
