/*
 * Gathers the row lists of the separate report families into the one catalogue that main serves
 * requests from and that the code lookup reads. The first call asks the listed families for their
 * rows and copies them into a single vector; later calls return the catalogue from that same
 * vector. The vector is static and const, so its rows stay unchanged until the program ends.
 */
#include "report/app/catalog.h"

#include <vector>

#include "report/books/output_invoice_book.h"
#include "report/books/purchase_book.h"
#include "report/books/retail_sales_recap.h"
#include "report/cards/cards_catalog.h"
#include "report/levelling/price_change.h"
#include "report/levelling/year_runs.h"
#include "report/pos/pos_catalog.h"
#include "report/sales/customer_receipts.h"
#include "report/sales/items_sold.h"
#include "report/sales/operator_list.h"
#include "report/sales/payments_by_cost_centre.h"
#include "report/sales/period_totals.h"
#include "report/sales/products_sold.h"
#include "report/sales/tax_summaries.h"
#include "report/stock/charge_calculation.h"
#include "report/stock/charge_documents.h"
#include "report/stock/charge_receipt.h"
#include "report/stock/delivery_notes.h"
#include "report/stock/goods_receipt_calc.h"
#include "report/stock/keub.h"
#include "report/stock/posted_orders.h"
#include "report/stock/product_cost_list.h"
#include "report/stock/wholesale_discharge.h"
#include "report/vat/purchase_vat_recap.h"
#include "report/vat/wholesale_vat_recap.h"

// A report joins with one row: {"002", <code>, "<class>", &MakeReport<class>, nullptr}, or
// {"002", <code>, "<printout>", nullptr, &<printout>} for a POS printout.
ReportCatalog MirvexCatalog() {
    // The lambda runs once, at the first call, and C++ makes other threads wait for it, so no
    // caller sees a half filled list.
    static const std::vector<ReportCatalogRow> rows = [] {
        std::vector<ReportCatalogRow> all;
        // A family left out of this list has none of its rows in the catalogue. Rows keep the
        // order of the families, and nothing here sorts them or turns away a code given twice.
        for (ReportCatalog family : {PosPrintoutCatalog(), PeriodTotalsCatalog(), ItemsSoldCatalog(),
                                       PaymentsByCostCentreCatalog(), TaxSummariesCatalog(), PurchaseBookCatalog(),
                                       OutputInvoiceBookCatalog(), PriceChangeCatalog(),
                                       RetailSalesRecapCatalog(), ChargeCalculationCatalog(), KeubCatalog(),
                                       ProductCostListCatalog(), RegisterItemListCatalog(), PostedOrdersCatalog(),
                                       ChargeReceiptCatalog(), GoodsReceiptCalcCatalog(), ProductsSoldCatalog(),
                                       CustomerReceiptsCatalog(), OperatorListCatalog(), DeliveryNotesCatalog(),
                                       CardsCatalog(), YearRunCatalog(), WholesaleDischargeCatalog(),
                                       PurchaseVatRecapCatalog(), WholesaleVatRecapCatalog()}) {
            all.insert(all.end(), family.begin(), family.end());
        }
        return all;
    }();
    return rows;
}
