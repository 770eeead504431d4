#pragma once
// The POS printouts of production orders (the articles made or the components used, of one
// document or of a period) and of the stored stock of components or trade goods for a date, in the
// frame of report/pos/printout_frame.h; and the KEUB recapitulation, in kilograms per cost centre, of
// the bakery products made and the components used for them.

int PosPrintOrderItems();
int PosPrintOrderComponents();
int PosPrintOrderItemsPeriod();
int PosPrintOrderComponentsPeriod();
int PosPrintComponentStock();
int PosPrintGoodsStock();
int PosPrintKeubDocument();
int PosPrintKeubPeriod();
