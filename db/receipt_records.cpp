/*
 * Holds the closing prefix that both names share, and right-trims payment and header records
 * through their field tables.
 */
#include "db/receipt_records.h"

char ClosingPrefix[11] = "";
char (&ArchiveDocPrefix)[11] = ClosingPrefix;

void TrimReceiptPaymentRec(ReceiptPaymentRec* rec) {
    db::TrimTextFields(kReceiptPaymentFields, rec, db::TrimLineEndAndBlanks);
}

void TrimReceiptHeaderRec(ReceiptHeaderRec* rec) {
    db::TrimTextFields(kReceiptHeaderFields, rec, db::TrimLineEndAndBlanks);
}
