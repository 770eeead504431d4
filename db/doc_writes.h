#pragma once
// Small additions to the writer frame that the document writers share.

#include <cstdint>

#include "common/db_access.h"

namespace db {

// Fails the writer with a text whose %s is the server's last message (for failures that are no
// statement error of their own, such as a new id that did not come back).
void FailWithServerText(dbaccess::Writer& writer, const char* format);

// Ends the writer (Finish) and, when one of its statements failed, leaves that statement's
// sqlcode in SqlLastCode rather than the rollback's: the caller can tell a number that its series
// holds already (sql::IsUniqueViolation) from other failures.
int FinishKeepingFailure(dbaccess::Writer& writer);

}  // namespace db
