/*
 * One macro list both defines SQLite's call pointers and drives their lookup.
 */
#include "platform/sql/sqlite_library.h"

#include "platform/process/shared_library.h"

namespace sql {

BROVAN_SQLITE_CALLS(BROVAN_LIBRARY_POINTER)

const std::string& LoadSqlite() {
    // Initialised once even across threads, so a reported failure stays and is not retried.
    static const std::string failure =
        OpenLibraryFunctions("libsqlite3.so.0", {BROVAN_SQLITE_CALLS(BROVAN_LIBRARY_FUNCTION)});
    return failure;
}

}  // namespace sql
