/*
 * Lets a writer fail with the server's last message, and keeps a failed statement's sqlcode from
 * being replaced when the transaction ends.
 */
#include "db/doc_writes.h"

#include <cstdio>

namespace db {

void FailWithServerText(dbaccess::Writer& writer, const char* format) {
    char text[kErrMsgSize];
    std::snprintf(text, sizeof text, format, SqlErrorText);
    writer.Fail(text);
}

int FinishKeepingFailure(dbaccess::Writer& writer) {
    const int32_t failed = writer.ok() ? 0 : SqlLastCode;
    const int result = writer.Finish();
    if (failed < 0) {
        SqlLastCode = failed;
    }
    return result;
}

}  // namespace db
