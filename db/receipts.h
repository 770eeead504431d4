#pragma once
// The receipts the registers file: payment rows, receipt headers and receipt lines of the current
// day and of the archive, where every row carries its day closing (br_ulaz / broj_ulaza). A
// receipt number recurs from year to year in the archive; the reads of one receipt keep to the
// day closing on show through ClosingPrefix (receipt_records.h).
//
// Keys are bound whole: a receipt, closing or document number longer than its column finds
// nothing rather than the receipt its cut form would name. Readers append to the caller's list
// and never clear it. Every function returns 1, or 0 with the error text in errmsg (kErrMsgSize
// bytes), unless it says otherwise. archived: 0 the tables of the current day, else the archive.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/receipt_records.h"

// ---- payments ---------------------------------------------------------------------------------

// The payment rows of all receipts of a day closing, receipt by receipt (closing, receipt, id).
int QDbGetAllGlaNp(DbConnection* conn, ListAnchor* out, int32_t archived, const char* reg,
                   const char* closingNumber, char* errmsg);
// The payment rows of one receipt by payment method; from the archive only those of the day
// closings that begin with ClosingPrefix.
int QDbGetGlaNp(DbConnection* conn, ListAnchor* out, int32_t archived, const char* reg, const char* receiptNumber,
                char* errmsg);

// ---- receipt header and partner ---------------------------------------------------------------

// One receipt header by register and archive receipt number; from the archive only of a day
// closing that begins with ClosingPrefix. Of several matching rows the one with the lowest id. No
// row is no failure: the record keeps what the caller put in.
int QDGetGlavaRac(DbConnection* conn, ReceiptHeaderRec* out, const char* reg, const char* receiptNumber,
                  int32_t archived, char* errmsg);

// Attaches a partner to an archived receipt of the day closing closingNumber. The receipt mark
// becomes qparams.szVlRacR1 when the partner has an OIB (praznikId, right-trimmed), else empty.
// On success errmsg holds "QDbAddPartner".
int QDbAddPartner(DbConnection* conn, const char* receiptNumber, const char* reg, const char* closingNumber,
                  const char* partnerName, const char* partnerCode, const char* taxNumber, const char* addressText,
                  const char* praznikId, char* errmsg);

// ---- receipt archive of the day closings ------------------------------------------------------

// Sets the transfer mark (status_knjizenja: "1" sent, empty not sent) of a register's day closing,
// without a transaction of its own. A missing document fails. On success errmsg holds
// "QDbStatusZea".
int QDbStatusZea(DbConnection* conn, const char* status, const char* reg, const char* closingNumber, char* errmsg);
// The archived receipt headers of a day closing, by receipt number and id.
int QDbGetGlaRacuna(DbConnection* conn, ListAnchor* out, const char* reg, const char* closingNumber, char* errmsg);
// The archived receipt lines of a day closing, by receipt number and id; lines without an article
// code are left out, "NAR" lines kept.
int QDbGetArhStavke(DbConnection* conn, ListAnchor* out, const char* reg, const char* closingNumber, char* errmsg);
// The lines of one receipt with an article code (stripped on both sides), by id: archived lines of
// the day closings that begin with ArchiveDocPrefix, without "NAR" lines; or every line of the
// current day.
int QDbNarStavke(DbConnection* conn, ListAnchor* out, const char* reg, const char* receiptNumber, int32_t archived,
                 char* errmsg);
// Moves a day closing (header, receipt headers, receipt lines, order lines) to another date
// ("dd.mm.yyyy"): all four tables or none. Tables without rows of the closing are no failure.
int QDbChangeArhDate(DbConnection* conn, const char* reg, const char* closingNumber, const char* newDate,
                     char* errmsg);

// The open (promjenjivost 0) day closings of the working register whose numbers lie in
// [first, last]: 1 when there are none (errmsg "Error ZE not ended: "); 0 with their 12-character
// numbers listed in errmsg, each followed by ", " (at most 13: the text stops past 200
// characters); 0 with the error text when they cannot all be read.
int QDbCheckZeEnded(DbConnection* conn, const char* first, const char* last, char* errmsg);
