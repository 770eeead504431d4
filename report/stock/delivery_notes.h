#pragma once
// Delivery notes of the products a register delivers, at their selling prices: the product lines
// of one document (218), of the register's documents of a period (228), and the blank form of the
// active products of its price lists with the quantity and value left to write in (219).

#include "report/page/document_report.h"
#include "report/page/report_catalog.h"

class CRptDeliveryNote : public CItemListReport {
  public:
    explicit CRptDeliveryNote(const char* date);

    // The number as the note prints it: a day closing's ('Z') under the delivery kind "DOS".
    char docNumber[24] = {};
};

class CRptDeliveryNotePeriod : public CItemListReport {
  public:
    explicit CRptDeliveryNotePeriod(const char* date);
};

class CRptDeliveryNoteBlank : public CItemListReport {
  public:
    explicit CRptDeliveryNoteBlank(const char* date);
};

// The catalogue rows of 218, 219 and 228 (program "002").
ReportCatalog DeliveryNotesCatalog();
