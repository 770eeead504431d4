/*
 * Provides the storage of the two shared globals, zeroed at start.
 */
#include "common/db_connection.h"

DbConnection g_dbConnection{};
ServerDateTime g_serverDateTime{};
