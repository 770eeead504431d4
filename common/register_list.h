#pragma once
// The register list: every row of komunikacije with its firm's descriptions, and the merge of one
// register's stored last-change dates into a caller's record (the dates a register has still to
// take over).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/register_comm.h"

// Every register by code with the descriptions of its firm (empty when the firm is missing); all
// texts trimmed on both sides. The int argument is not read. Appends.
int QDbGetBlagKomu(DbConnection* conn, ListAnchor* list, int32_t unused, char* errmsg);

// For each of the 30 last-change dates of rec (all date fields but logirano_datum): with force 0
// the date stays only when it is after the register's stored date and not after the limit
// ("dd.mm.yyyy"); with force set every date not after the limit becomes the limit; a date after the
// limit becomes empty. A register without a row counts as one with empty dates. When the row cannot
// be read the result is 0 and rec is left as it was.
int QDbGetKomuBlg(DbConnection* conn, RegisterCommRec* rec, const char* registerCode, int32_t force,
                  const char* limitDate, char* errmsg);
