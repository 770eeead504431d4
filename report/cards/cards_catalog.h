#pragma once
// The catalogue rows of the ledger cards and the stock lists (program "002").

#include "report/page/report_catalog.h"

ReportCatalog CardsCatalog();
