#pragma once
// The printed copy of one sales receipt, asked of the outside program of program code "003" with a
// report request "570" that it prints at once.

#include <cstdint>

#include "common/db_connection.h"

// Checks that the receipt's lines, header and payments can be read (archive flag 0: the day's
// tables, else the archive under the document prefix on show), then writes the request. Every read
// error is shown and appended to the monthly log. 1 when the request was written, else 0.
int RequestBillPrint(DbConnection* conn, const char* registerCode, const char* receiptNumber, int32_t archived);
// The same on the program's connection.
int RequestBillPrint(const char* registerCode, const char* receiptNumber, int32_t archived);
