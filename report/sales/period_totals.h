#pragma once
// The period totals of one register over a run of its day closings (or of one closing): sales by
// group, by payment method, turnover per closing, receipts per hour, and the one-operator variants.
// One family: each report is a row of kPeriodTotals (data call, title lines, band, tab stops, row
// format, totals line, page limit) on the page skeleton.

#include <cstddef>
#include <span>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

struct PeriodTotalsKind;

class CRptPeriodTotals : public CReportPage {
public:
    CRptPeriodTotals(const char* date, int code);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};  // the data calls write up to kErrMsgSize bytes
    double total = 0;
    int32_t receiptCount = 0;

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    bool SkipsRow(const void* row) const override;

private:
    bool LoadRows(char* errorText, size_t errorSize);

    const PeriodTotalsKind& kind_;
};

class CRptTurnover : public CRptPeriodTotals {
public:
    explicit CRptTurnover(const char* date) : CRptPeriodTotals(date, 601) {}
};
class CRptSalesByGroup : public CRptPeriodTotals {
public:
    explicit CRptSalesByGroup(const char* date) : CRptPeriodTotals(date, 602) {}
};
class CRptSalesByPayment : public CRptPeriodTotals {
public:
    explicit CRptSalesByPayment(const char* date) : CRptPeriodTotals(date, 603) {}
};
class CRptReceiptFrequency : public CRptPeriodTotals {
public:
    explicit CRptReceiptFrequency(const char* date) : CRptPeriodTotals(date, 604) {}
};
class CRptPaymentsByOper : public CRptPeriodTotals {
public:
    explicit CRptPaymentsByOper(const char* date) : CRptPeriodTotals(date, 611) {}
};
class CRptSalesByGroupOper : public CRptPeriodTotals {
public:
    explicit CRptSalesByGroupOper(const char* date) : CRptPeriodTotals(date, 612) {}
};
class CRptPaymentsByOperShift : public CRptPeriodTotals {
public:
    explicit CRptPaymentsByOperShift(const char* date) : CRptPeriodTotals(date, 504) {}
};

// The catalogue rows of the seven reports (program "002").
ReportCatalog PeriodTotalsCatalog();
