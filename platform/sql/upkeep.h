#pragma once
// The table in which a database keeps what the connect keeps current in it, one row a part (the
// SQL functions, the text order its indexes were built under), each with the version it is at.

#include <string>

#include "platform/sql/session.h"

namespace sql {

inline std::string UpkeepTableSql(Engine engine) {
    if (engine == Engine::Postgres) {
        return "CREATE TABLE IF NOT EXISTS sql_upkeep (name text COLLATE \"C\" PRIMARY KEY, version text NOT NULL)";
    }
    return "CREATE TABLE IF NOT EXISTS sql_upkeep (name TEXT PRIMARY KEY, version TEXT NOT NULL)";
}

// PostgreSQL: taken inside the transaction of a connect that renews a part, so that connects which
// find the same old version renew it one after another.
inline const char* UpkeepLockSql() {
    return "SELECT pg_advisory_xact_lock(7306916547)";
}

}  // namespace sql
