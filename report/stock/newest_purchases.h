#pragma once
// The newest purchase line (DRP or DRI) of the article of every merchandise line of one register's
// document, in the line's cost centre and dated on or before the line's date (of one date the line
// entered last), read by one statement for the whole document: what QDbGetLastZadCijena reads for
// one line.

#include <string>
#include <unordered_map>

#include "db/item_row.h"

namespace stockrpt {

// Purchase lines (trimmed) by mirvex::PurchaseLineKey of the document line's cost centre, article
// and date.
using NewestPurchases = std::unordered_map<std::string, ReportItemRec>;

// The merchandise lines are those QDbGetNivVelStav reads: active (aktivna below 100), without a
// recipe, trade goods but services. 1 also when no line has a purchase; 0 with the error text.
int ReadDocumentNewestPurchases(const char* docNumber, const char* registerCode, NewestPurchases& out,
                                char* errmsg);

}  // namespace stockrpt
