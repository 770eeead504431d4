#pragma once
// Single rows by id: a component (komponente) or a price-list article (cjenici) read whole into
// the caller's ItemRec, and the VAT rate of a component found by its code.

#include <cstdint>

#include "common/db_connection.h"
#include "db/item_row.h"

// 1 with the row trimmed in the record; 0 with "Error SQL SELECT <name>  not found : (id=<id>)"
// when no row has the id, or the server's error text.
int QDbGeIzKompId(DbConnection* conn, ItemRec* row, int32_t id, char* errmsg);
int QDbGeIzCjenId(DbConnection* conn, ItemRec* row, int32_t id, char* errmsg);

// posto_poreza of the component with the code (bound whole): 1 with the rate in *rate, or 0 with
// the error text when it cannot be read (no such component included) and *rate untouched. A
// caller must not take a failure for a rate of 0.
int QDbGetPdvRate(DbConnection* conn, const char* code, double* rate, char* errmsg);
// The same as a value: 0.0 on failure, which is also a valid rate.
double QDbGetPdv(DbConnection* conn, const char* code, char* errmsg);
