#pragma once
// The POS printouts of goods documents: the charge receipt of one document and the charges and
// discharges of the purchase inventory book (whole year or a period), in the frame of
// report/pos/printout_frame.h. Each printout is a function without arguments that reads the run's
// request itself and returns 1 when its printout was written, 0 when it stopped on a failure.

int PosPrintChargeReceipt();
int PosPrintRetailChargeList();
int PosPrintRetailChargeListPeriod();
