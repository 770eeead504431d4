#pragma once
// SQLite's interface as this build calls it. The programs call it through the pointers of
// sqlite_library.h, found when SQLite is opened at the first connection; the loadable extension
// (platform/sql/extension) is built from the same sources with BROVAN_SQLITE_EXTENSION and calls
// the routines the loading program hands it.

#ifdef BROVAN_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include "platform/sql/sqlite_library.h"
#endif
