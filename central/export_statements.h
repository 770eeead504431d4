#pragma once
// The INSERT statements that carry documents and day closings to the central system: one per
// table, with the columns of its record (all but id) in the record's column order and '?' for each
// value. Values are bound: texts as they stand (quotes included), integers, amounts rounded to the
// 5 decimals the central side keeps, dates "dd.mm.yyyy" and times "hh:mm:ss" as date-times (the
// empty one as NULL). A date or time that is not one fails the statement with SQLSTATE 22007.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/doc_header.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "platform/odbc/odbc.h"
#include "platform/sql/record.h"

namespace central {

using Values = std::vector<odbc::Param>;

// "INSERT INTO <table> (a,b,...) VALUES (?,?,...)" of every column but id.
std::string InsertText(std::string_view table, sql::Fields fields);
// The values of every field but id, in column order, appended to out.
void AppendValues(sql::Fields fields, const void* record, Values* out);

odbc::Param AmountParam(double value);
odbc::Param DateParam(const char* ddmmyyyy, const char* column);
odbc::Param TimeParam(const char* hhmmss, const char* column);

// glava_dokumenta: text_dva and status_knjizenja go empty, promjenjivost as given.
const std::string& HeaderInsertSql();
Values HeaderValues(const DocHeaderRec& header, int32_t promjenjivost);
// stavke_dokumenata.
const std::string& LineInsertSql();
// komponente_glava and komponente_stavke: the columns and values of the two above.
const std::string& ComponentHeaderInsertSql();
const std::string& ComponentLineInsertSql();
Values LineValues(const ItemRec& line);
// glava_arhivskih_racuna.
const std::string& ReceiptInsertSql();
Values ReceiptValues(const ReceiptHeaderRec& receipt);
// iz_placanja_arhiva.
const std::string& PaymentInsertSql();
Values PaymentValues(const ReceiptPaymentRec& payment);
// knjiga_popisa_nabave: redni_broj_knjizenja goes as 0.
const std::string& BookInsertSql();
Values BookValues(const InventoryBookRec& row);

}  // namespace central
