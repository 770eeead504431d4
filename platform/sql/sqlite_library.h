#pragma once
// SQLite opened at the first connection or copy rather than at the program's start: the main
// program shows its login window before either, and a program on PostgreSQL never needs it. Each
// call made is a pointer of SQLite's own name in namespace sql, found when the library opens; code
// outside the namespace names them with BROVAN_SQLITE_CALLS(BROVAN_SQLITE_USING). A call missing
// from the list goes to SQLite's own function, which no program links: the build fails.

#include <sqlite3.h>

#include <string>

#define BROVAN_SQLITE_CALLS(X) \
    X(sqlite3_backup_finish) X(sqlite3_backup_init) X(sqlite3_backup_pagecount) X(sqlite3_backup_remaining) \
    X(sqlite3_backup_step) X(sqlite3_bind_double) X(sqlite3_bind_int) X(sqlite3_bind_null) \
    X(sqlite3_bind_parameter_index) X(sqlite3_bind_text) X(sqlite3_busy_handler) X(sqlite3_busy_timeout) X(sqlite3_clear_bindings) \
    X(sqlite3_close_v2) X(sqlite3_column_bytes) X(sqlite3_column_count) X(sqlite3_column_double) \
    X(sqlite3_column_int64) X(sqlite3_column_text) X(sqlite3_column_type) X(sqlite3_create_collation_v2) \
    X(sqlite3_create_function_v2) X(sqlite3_errmsg) X(sqlite3_errstr) X(sqlite3_exec) \
    X(sqlite3_extended_errcode) X(sqlite3_extended_result_codes) X(sqlite3_finalize) X(sqlite3_free) \
    X(sqlite3_get_autocommit) X(sqlite3_open_v2) X(sqlite3_prepare_v2) X(sqlite3_progress_handler) X(sqlite3_reset) \
    X(sqlite3_result_double) X(sqlite3_result_error) X(sqlite3_result_int) X(sqlite3_result_int64) X(sqlite3_result_null) \
    X(sqlite3_result_text) X(sqlite3_sleep) X(sqlite3_step) X(sqlite3_total_changes64) \
    X(sqlite3_value_bytes) X(sqlite3_value_double) X(sqlite3_value_int) X(sqlite3_value_int64) \
    X(sqlite3_value_text) X(sqlite3_value_type)

#define BROVAN_SQLITE_DECLARATION(name) extern decltype(&::name) name;
#define BROVAN_SQLITE_USING(name) using sql::name;

namespace sql {

BROVAN_SQLITE_CALLS(BROVAN_SQLITE_DECLARATION)

// Opens SQLite once; "" when it is there, else why not. Before the first call of the list.
const std::string& LoadSqlite();

}  // namespace sql
