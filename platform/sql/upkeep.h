#pragma once
// The statement layer's own table in every database: what the database holds of the layer's rules
// (the text order its indexes were built under, the SQL functions' version), one row a rule. Its
// key compares bytes, so that reading it never depends on the order it keeps the version of.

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
