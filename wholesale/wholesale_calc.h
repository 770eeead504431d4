#pragma once
// What wholesale lines add to the selling-line arithmetic (db/selling_line_calc.h): the kind of an
// article by its group, the purchase cost by kind, and the document totals into the header.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/selling_line_calc.h"

enum class WholesaleKind { Product, Service, Goods };

// By the group: not "T..." a product, "TU..." a service, other "T..." trade goods.
WholesaleKind WholesaleKindOf(const char* group);
const char* WholesaleKindText(WholesaleKind kind);  // "PROIZVOD", "USLUGA", "ROBA"
// The third character of the document number: 'I' internal issue, 'N' offer.
bool IsInternalIssue(const char* documentNumber);
// "Stavke ponude", "Stavke izdatnice - interni dokument" or "Stavke fakture".
const char* WholesaleLinesTitle(const char* documentNumber);

// The purchase cost of a line by its kind (recipe, last receipt, or 0 for a service); K, m and
// opis_popusta are left in the line. date "dd.mm.yyyy"; year from its last four characters.
void WholesaleLineCost(DbConnection* conn, ItemRec& line, ListAnchor* workList, const char* date);

// The totals of the lines; cost, when given, prices each line first (else the cost in the line
// counts). progress, when given, is told each line ("%s - %s").
SellingTotals SumWholesaleLines(ListAnchor* lines, const std::function<void(ItemRec&)>& cost = {},
                                const std::function<void(const std::string&)>& progress = {});
// Each line with consumption tax 0 and its cost computed again as WholesaleLineCost does, the lines
// of a kind priced together; summed.
SellingTotals ComputeWholesaleTotals(DbConnection* conn, ListAnchor* lines, const DocHeaderRec& header,
                                     const std::function<void(const std::string&)>& progress = {});
// The totals into the header's fields; the problems text cut at a character boundary to 249.
void WholesaleTotalsToHeader(const SellingTotals& totals, DocHeaderRec* header);
// The totals cleared after a line change: 1 when promjenjivost was set and the header must be
// stored (promjenjivost 0, total text "            0.00").
int WholesaleInvalidateTotals(DocHeaderRec* header);
