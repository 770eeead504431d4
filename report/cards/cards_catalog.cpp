/*
 * Lists the ledger card and stock list reports under program "002", tying each report number to a
 * class name and the function that makes that report.
 */
#include "report/cards/cards_catalog.h"

#include "report/cards/krm_cards.h"
#include "report/cards/stock_lists.h"
#include "report/cards/usage_recap.h"

ReportCatalog CardsCatalog() {
    // Static, so the rows outlive the call and a catalogue that merely refers to them stays valid
    // after the return.
    static const ReportCatalogRow rows[] = {
        {"002", 250, "CRptComponentStock", &MakeReport<cards::CRptComponentStock>, nullptr},
        {"002", 350, "CRptTradeGoodsStock", &MakeReport<cards::CRptTradeGoodsStock>, nullptr},
        {"002", 360, "CRptMaterialCard", &MakeReport<cards::CRptMaterialCard>, nullptr},
        {"002", 370, "CRptKrmCardGoods", &MakeReport<cards::CRptKrmCardGoods>, nullptr},
        {"002", 400, "CRptProductCost", &MakeReport<cards::CRptProductCost>, nullptr},
        {"002", 450, "CRptKrmCardComponent", &MakeReport<cards::CRptKrmCardComponent>, nullptr},
        {"002", 451, "CRptComponentUsageRecap", &MakeReport<cards::CRptComponentUsageRecap>, nullptr},
        {"002", 3501, "CRptTradeGoodsStockPlu", &MakeReport<cards::CRptTradeGoodsStockPlu>, nullptr},
    };
    return rows;
}
