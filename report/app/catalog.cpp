#include "report/app/catalog.h"

#include <vector>

#include "report/levelling/price_change.h"
#include "report/pos_printouts.h"
#include "report/sales/period_totals.h"

// A report joins with one row: {"002", <code>, "<class>", &MakeReport<class>, nullptr}, or
// {"002", <code>, "<printout>", nullptr, &<printout>} for a POS printout.
ReportCatalog MirvexCatalog() {
    static const std::vector<ReportCatalogRow> rows = [] {
        std::vector<ReportCatalogRow> all;
        for (ReportCatalog family : {PosPrintoutCatalog(), PeriodTotalsCatalog(), PriceChangeCatalog()}) {
            all.insert(all.end(), family.begin(), family.end());
        }
        return all;
    }();
    return rows;
}
