// The loadable SQLite extension: the collation brovan_ci and the portable SQL functions for the
// programs of a user or a support engineer (the sqlite3 shell, a database browser), which otherwise
// cannot sort, change or check a table of the system's database. In sqlite3: .load <folder>/brovan

#include "platform/sql/portable_functions.h"
#include "platform/sql/sqlite_api.h"

SQLITE_EXTENSION_INIT1

// The entry point SQLite derives from the file name brovan.so.
extern "C" __attribute__((visibility("default"))) int sqlite3_brovan_init(sqlite3* db, char** errmsg,
                                                                          const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sql::RegisterSqlitePortableSql(db);
    if (rc != SQLITE_OK && errmsg != nullptr) {
        *errmsg = sqlite3_mprintf("brovan: the collation and functions could not be registered: %s",
                                  sqlite3_errstr(rc));
    }
    return rc;
}
