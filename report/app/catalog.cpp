#include "report/app/catalog.h"

#include <vector>

#include "report/books/output_invoice_book.h"
#include "report/books/purchase_book.h"
#include "report/levelling/price_change.h"
#include "report/pos_printouts.h"
#include "report/sales/items_sold.h"
#include "report/sales/payments_by_cost_centre.h"
#include "report/sales/period_totals.h"
#include "report/sales/tax_summaries.h"

// A report joins with one row: {"002", <code>, "<class>", &MakeReport<class>, nullptr}, or
// {"002", <code>, "<printout>", nullptr, &<printout>} for a POS printout.
ReportCatalog MirvexCatalog() {
    static const std::vector<ReportCatalogRow> rows = [] {
        std::vector<ReportCatalogRow> all;
        for (ReportCatalog family : {PosPrintoutCatalog(), PeriodTotalsCatalog(), ItemsSoldCatalog(),
                                       PaymentsByCostCentreCatalog(), TaxSummariesCatalog(), PurchaseBookCatalog(),
                                       OutputInvoiceBookCatalog(), PriceChangeCatalog()}) {
            all.insert(all.end(), family.begin(), family.end());
        }
        return all;
    }();
    return rows;
}
