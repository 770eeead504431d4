#pragma once
// Document numbers: the next number of a series, read as the highest stored number of the series
// plus one. A number is the five-character prefix (kind and two digits of the year) followed by a
// seven-digit serial, 12 characters; the first number of a series has the serial 0000001.
//
// Component documents and goods receipts number per cost centre, orders and wholesale documents
// per register (the two share a series when their prefixes are equal). Nothing reserves the number
// until the header is inserted: the header tables refuse a second header with the same number of
// a series (a unique-key error, sql::IsUniqueViolation of SqlLastCode), and the caller then draws
// again.
//
// All four: out receives the new number (it must hold the 21 bytes of a document number) and is
// written only on result 1; prefix and key are bound whole. A highest stored number that is not
// 12 characters long stops the series: result 0 with "Error <name> :\n Error lenght=12?".

#include <cstddef>

#include "common/db_connection.h"
#include "common/doc_numbers.h"  // kDocNumberLength

inline constexpr size_t kDocNumberSize = 21;

// komponente_glava, per cost centre.
int QDbNextTemPrimk(DbConnection* conn, char* out, const char* prefix, const char* costCentre, char* errmsg);
// glava_dokumenta, per cost centre.
int QDbNextTemKalk(DbConnection* conn, char* out, const char* prefix, const char* costCentre, char* errmsg);
// glava_dokumenta, per register.
int QDbNextTemNalog(DbConnection* conn, char* out, const char* prefix, const char* registerCode, char* errmsg);
int QDbNextTemFakt(DbConnection* conn, char* out, const char* prefix, const char* registerCode, char* errmsg);
