/*
 * Ties each pair of a text code and a number to one printout function, and hands the finished
 * table out as a catalogue.
 */
#include "report/pos/pos_catalog.h"

#include "report/pos/pos_printouts.h"
#include "report/pos/pos_printouts_production.h"

namespace {

// The functions take no arguments, so a period printout needs a number of its own, such as 104
// beside 103; the fourth field is null in every row.
const ReportCatalogRow kPosRows[] = {
    {"002", 3, "PosPrintChargeReceipt", nullptr, &PosPrintChargeReceipt},
    {"002", 103, "PosPrintRetailChargeList", nullptr, &PosPrintRetailChargeList},
    {"002", 104, "PosPrintRetailChargeListPeriod", nullptr, &PosPrintRetailChargeListPeriod},
    {"002", 207, "PosPrintOrderItems", nullptr, &PosPrintOrderItems},
    {"002", 208, "PosPrintOrderComponents", nullptr, &PosPrintOrderComponents},
    {"002", 209, "PosPrintOrderItemsPeriod", nullptr, &PosPrintOrderItemsPeriod},
    {"002", 210, "PosPrintOrderComponentsPeriod", nullptr, &PosPrintOrderComponentsPeriod},
    {"002", 212, "PosPrintKeubDocument", nullptr, &PosPrintKeubDocument},
    {"002", 214, "PosPrintKeubPeriod", nullptr, &PosPrintKeubPeriod},
    {"002", 251, "PosPrintComponentStock", nullptr, &PosPrintComponentStock},
    {"002", 351, "PosPrintGoodsStock", nullptr, &PosPrintGoodsStock},
};

}  // namespace

ReportCatalog PosPrintoutCatalog() {
    return kPosRows;
}
