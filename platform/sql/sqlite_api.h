#pragma once
// SQLite's interface as this build calls it. The programs link the library and call it directly;
// the loadable extension (platform/sql/extension) is built from the same sources with
// BROVAN_SQLITE_EXTENSION and calls the routines the loading program hands it.

#ifdef BROVAN_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
