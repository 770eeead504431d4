#pragma once
// The statement layer's own table in every database: what the database holds of the layer's rules
// (the text order its indexes were built under, the SQL functions' version), one row a rule. Its
// key compares bytes, so that reading it never depends on the order it keeps the version of.

#include <string>

#include "platform/sql/session.h"

namespace sql {

inline std::string UpkeepTableSql(Engine engine) {
    return engine == Engine::Postgres
               ? "CREATE TABLE IF NOT EXISTS sql_upkeep (name text COLLATE \"C\" PRIMARY KEY, version text NOT NULL)"
               : "CREATE TABLE IF NOT EXISTS sql_upkeep (name TEXT PRIMARY KEY, version TEXT NOT NULL)";
}

}  // namespace sql
