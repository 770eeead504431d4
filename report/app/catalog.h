#pragma once
// The reports the report program prints: one row per report, each a report of one of the report
// families (on A4) or a POS printout. Its test holds it to a record of every report code written
// out on its own.

#include "report/page/report_catalog.h"

ReportCatalog MirvexCatalog();
