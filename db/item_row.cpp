#include "db/item_row.h"

#include "common/text.h"

namespace {

void TrimRight(char* text) {
    StrTrimBy(text, "R");
}

}  // namespace

void TrimItemRec(ItemRec* rec) {
    db::TrimTextFields(kItemFields, rec, TrimRight);
}

void TrimItemRec(ReportItemRec* rec) {
    db::TrimTextFields(kReportItemFields, rec, TrimRight);
}
