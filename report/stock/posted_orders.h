#pragma once
// The posted orders of one register and number series over a period, with the wholesale and retail
// value of their products (text_dva "VPV/MPV") and the totals: all customers (230) or one (231).
// The series prefix chooses the title.

#include <cstddef>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptPostedOrders : public CReportPage {
public:
    explicit CRptPostedOrders(const char* date) : CRptPostedOrders(date, false) {}

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[11] = {};
    double wholesaleTotal = 0;
    double retailTotal = 0;

protected:
    CRptPostedOrders(const char* date, bool oneCustomer);
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;

private:
    bool oneCustomer_;
};

class CRptPostedOrdersByCustomer : public CRptPostedOrders {
public:
    explicit CRptPostedOrdersByCustomer(const char* date) : CRptPostedOrders(date, true) {}
};

// The series title of the number prefix, a format for the period's two days.
const char* PostedOrdersTitle(const char* prefix);

// The catalogue rows of the two reports (program "002").
ReportCatalog PostedOrdersCatalog();
