#pragma once
// Export of a day closing (Z-reading) to the central system: its document header, its archived
// receipts each followed by its lines and payments, and its rows of the purchase inventory book,
// all in one remote transaction; afterwards the closing is marked "1" in the local database.

#include <functional>
#include <string>

#include "common/list.h"
#include "db/doc_header.h"

class QWidget;

// Shows a text in the calling dialog's status line.
using StatusLine = std::function<void(const std::string&)>;

// 1 when the closing was transferred and marked, else 0 (errmsg: a local reader's text).
int ExportZePrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg,
                    const StatusLine& status = {});
// Receipts (ReceiptHeaderRec), lines (ItemRec), payments (ReceiptPaymentRec), book rows
// (InventoryBookRec). Lines and payments join their receipt by receipt number; one that belongs to
// no receipt fails the transfer.
int ExportZeSend(ListAnchor* receipts, ListAnchor* lines, ListAnchor* payments, ListAnchor* book,
                 DocHeaderRec* header);
// Kind 1: the connection did not open; kind 2: a statement, the start or the commit failed.
void ExportZeError(int kind);
