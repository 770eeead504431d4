#pragma once
// A multi-step save as one unit of work: the steps (data-access writers) run in one transaction
// with the connection's caller-owns-transaction flag set, so each writer leaves beginning,
// committing and rolling back to this frame. A step that fails ends the run; the transaction is
// rolled back and errmsg keeps the step's text. Nothing here shows a message: the caller shows the
// text after the transaction has ended, so no dialog waits while the write lock is held.

#include <functional>
#include <initializer_list>

#include "common/db_connection.h"

using TransactionStep = std::function<int(DbConnection* conn, char* errmsg)>;

// 1 when every step gave 1 and the commit succeeded; otherwise 0 with the text of the begin, the
// failing step or the commit, and nothing of the steps stored. The flag is as before afterwards.
int SqlRunInTransaction(DbConnection* conn, std::initializer_list<TransactionStep> steps, char* errmsg);
