#pragma once
// The text form of the configuration table: one row a line, fields separated by ";".

#include <string>

#include "common/db_config.h"

// The line of a row, or "" when a field holds ";" (such a row cannot travel through this form).
std::string ConfigLine(const ConfigRowRec& row);

enum class ConfigLineKind { Row, Skip, Bad };
// Reads one line (without its line feed) into row: Skip for a blank line or one without a group,
// Bad for a line over 499 characters.
ConfigLineKind ParseConfigLine(const std::string& line, ConfigRowRec* row);
