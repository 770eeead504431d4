#pragma once
// The recapitulation of a register's retail sales of trade goods and services over a range of its
// documents: seventeen numbered amount lines (the goods at their last purchase prices, margin,
// bases, taxes, deposit and retail values) and the bases and taxes per cost centre and pair of
// rates. The purchase prices of all goods lines are read with one statement; when that read
// fails the user is asked once whether to give the report up.
//
// The amount lines fill the first page; the recapitulation follows them and goes on over further
// pages (each with the page header) when it does not fit.

#include <cstddef>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_base.h"
#include "report/page/report_catalog.h"

inline constexpr int kRecapAmountLines = 17;

class CRptRetailSalesRecap : public CReportBase {
public:
    explicit CRptRetailSalesRecap(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[64] = {};
    // Amount lines 1 to 16 in line order, then the sum of the recapitulation's gross amounts.
    double amounts[kRecapAmountLines] = {};

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

private:
    // The purchase prices of the goods rows into them and into the sums; false when the user gives
    // the report up after a failed read.
    bool PriceGoods(double* invoiced, double* buyerCosts, double* purchase, char* errorText, size_t errorSize);
    void SetAmountTabs();
    // Which recapitulation lines page p prints, from the page geometry of the header's bottom.
    size_t FirstRecapLine(int page) const;
    size_t RecapLinesOn(int page) const;
    int PageCount() const;
    // The rule, caption, band and this page's share of the recapitulation lines, from y on.
    void PrintRecap(platform::print::Surface& surface, int page);

    std::vector<std::string> recapLines_;  // tabbed, the deposit line last
    int32_t headerBottom_ = 0;             // y below the header, the same on every page
};

// The catalogue row of 600 (program "002").
ReportCatalog RetailSalesRecapCatalog();
