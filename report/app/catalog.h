#pragma once
// The reports the report program prints: one row per report, each a report of report/sales,
// report/stock or report/vat (on A4) or a POS printout, named as the table of report codes names it.

#include "report/page/report_catalog.h"

ReportCatalog MirvexCatalog();
