#pragma once
// The products a register sold over a range of day closings (608), valued at their selling
// prices, and the components those sales used (609), valued at the newest receipt price of each
// component in its cost centre that year.

#include "report/page/document_report.h"
#include "report/page/report_catalog.h"

class CRptProductsSold : public CItemListReport {
  public:
    explicit CRptProductsSold(const char* date);
};

class CRptComponentUsage : public CItemListReport {
  public:
    explicit CRptComponentUsage(const char* date);
};

// The catalogue rows of 608 and 609 (program "002").
ReportCatalog ProductsSoldCatalog();
