#pragma once
// The catalogue rows of the report program's POS printouts: the goods document printouts and the
// production and stock printouts, each on POS printer I.

#include "report/page/report_catalog.h"

ReportCatalog PosPrintoutCatalog();
