#pragma once
// The reports the report program prints: one row per report, each a report of one of the report
// families (on A4) or a POS printout. The table of report codes (report/app/report_codes.h) is
// read off it.

#include "report/page/report_catalog.h"

ReportCatalog MirvexCatalog();
