#pragma once
// Construction of the engine sessions, for Connect.

#include <memory>
#include <string>
#include <vector>

#include "platform/sql/session.h"

namespace sql {

std::unique_ptr<Session> ConnectSqlite(const ConnectSpec& spec, Outcome& outcome);
std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome);
// PostgreSQL, with `first` (one statement of one row) sent in the round trip of the session's
// settings: its values as text in *row (NULL as ""), none when it gave no row or failed; a failure
// of `first` is no failure of the connect (the settings are made again alone).
std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome, const std::string& first,
                                         std::vector<std::string>* row);
// The engine's session as the database stands, without the steps Connect runs after it.
std::unique_ptr<Session> ConnectEngine(const ConnectSpec& spec, Outcome& outcome);

// A name (table, schema) as an SQL identifier in double quotes, its own quotes doubled.
std::string QuotedName(std::string_view name);

// Shared by the engines: the first keyword of a statement text (comments and blanks skipped),
// upper-cased.
std::string FirstKeyword(std::string_view text);

// The failure of a statement whose highest @pN is not the number of host variables bound; success
// when they agree.
Outcome ParamCountOutcome(std::string_view text, size_t bound);
// The failure of a row with fewer columns than targets; success when there are enough.
Outcome ColumnCountOutcome(int columns, size_t targets);

}  // namespace sql
