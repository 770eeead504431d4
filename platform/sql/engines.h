#pragma once
// Construction of the engine sessions, for Connect.

#include <memory>

#include "platform/sql/session.h"

namespace sql {

std::unique_ptr<Session> ConnectSqlite(const ConnectSpec& spec, Outcome& outcome);
std::unique_ptr<Session> ConnectPostgres(const ConnectSpec& spec, Outcome& outcome);

// Shared by the engines: the first keyword of a statement text (comments and blanks skipped),
// upper-cased.
std::string FirstKeyword(std::string_view text);

}  // namespace sql
