#pragma once
// Production orders: a product line priced when its dialog opens, the order's totals with the
// purchase cost from the recipes, the booking that writes the components the products consume
// (komponente_stavke) and marks the header, and the unbooking. An order is booked when its
// header's text_dva is not blank. Nothing here shows a message: the callers show the error texts
// after the transaction has ended.

#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/operators.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/selling_line_calc.h"

// The kind of an order by the first character of its number.
inline bool IsManualOrder(const char* number) { return number[0] == 'G'; }
inline bool IsDayClosingOrder(const char* number) { return number[0] == 'Z'; }

using OrderProgress = std::function<void(const std::string&)>;

// A product line as the line dialog opens it: no consumption tax; a product (not trade goods)
// gets its purchase cost from its recipe (1, or 0 with errmsg; the line keeps what the
// calculation left); the discount is 0 and, atCost, the VPC is the purchase cost with margin 0;
// a new line starts from its retail price.
int ProdOrderLineStart(DbConnection* conn, ItemRec* line, ListAnchor* workList, bool newLine, bool atCost,
                       char* errmsg);

// The totals of the order's lines: each line without consumption tax and, when it has no purchase
// cost yet, priced from its recipe (all such lines together). The header gets text_dva
// "<without VAT> / <with VAT>", text_jedan the recipe problems (at most 249 characters) and
// vri_nabave. The recipes of all lines are read at once.
SellingTotals ProdOrderTotals(DbConnection* conn, ListAnchor* lines, DocHeaderRec* header,
                              const OrderProgress& progress);

// The component line of one recipe line for an order line.
ItemRec ComponentLineOf(const RecipeLineRec& recipe, const ItemRec& orderLine, const DocHeaderRec& header,
                        int32_t version, const OperatorRec& op);

// Books the order in one transaction: its old component lines are removed, a component line is
// written per recipe line with a share (by the active recipe version of each line's cost centre),
// and the header is saved finished (dnevnik, promjenjivost 1, "ZE čitanje: <number>" as the
// partner of a day closing) with its line mark. 1 booked; 0 with errmsg, nothing of it stored
// and the record as before but for an empty text_dva.
int ProdOrderBookConsumption(DbConnection* conn, ListAnchor* lines, DocHeaderRec* header, const OperatorRec& op,
                             const OrderProgress& progress, char* errmsg);

// Unbooks the order in one transaction: its component lines removed, the header saved finished
// with an empty text_dva (line mark 0). 1 done; 0 with errmsg and the record as it was.
int ProdOrderUnbook(DbConnection* conn, DocHeaderRec* header, char* errmsg);
