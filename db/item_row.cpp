/*
 * Trims the text fields of both item layouts through their field tables.
 */
#include "db/item_row.h"

void TrimItemRec(ItemRec* rec) {
    db::TrimTextFields(kItemFields, rec, db::TrimLineEndAndBlanks);
}

void TrimItemRec(ReportItemRec* rec) {
    db::TrimTextFields(kReportItemFields, rec, db::TrimLineEndAndBlanks);
}
