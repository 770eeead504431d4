#pragma once
// The POS printouts of production orders (the articles made or the components used, of one
// document or of a period) and of the stored stock of components or trade goods for a date, in the
// frame of report/pos_printouts.h; and the KEUB recapitulation, in kilograms per cost centre, of
// the bakery products made and the components used for them.

#include <cstdint>

#include "common/tax.h"
#include "report/closing_queries.h"

// One cost centre with an active KEUB recipe version and its column sums (index = column).
struct KeubCostCentreRec {
    int32_t version;
    char code[11];
    char description[mirvex::kOpisMtSize];
    BreadReportColumns columns;
};

int PosPrintOrderItems();
int PosPrintOrderComponents();
int PosPrintOrderItemsPeriod();
int PosPrintOrderComponentsPeriod();
int PosPrintComponentStock();
int PosPrintGoodsStock();
int PosPrintKeubDocument();
int PosPrintKeubPeriod();
