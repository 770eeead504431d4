#pragma once
// Booking of a calculation and of a component receipt: the header's totals, its journal number
// (datum_promjene as yyyymmdd) and promjenjivost 1, the journal number on every line and, for a
// calculation, its row of the purchase inventory book — one transaction. A failure (begin, a
// writer or the commit) rolls everything back and leaves promjenjivost and dnevnik of the record
// as they were (the database keeps the document open); errmsg has the failure's text.

#include "common/db_connection.h"
#include "db/doc_header.h"

int BookCalculation(DbConnection* conn, DocHeaderRec* header, char* errmsg);
int BookComponentReceipt(DbConnection* conn, DocHeaderRec* header, char* errmsg);
