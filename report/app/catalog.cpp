#include "report/app/catalog.h"

#include <vector>

// A report joins with one row: {"002", <code>, "<class>", &MakeReport<class>, nullptr}, or
// {"002", <code>, "<printout>", nullptr, &<printout>} for a POS printout.
ReportCatalog MirvexCatalog() {
    static const std::vector<ReportCatalogRow> rows = {};
    return rows;
}
