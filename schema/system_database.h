#pragma once
// The system's database as a first start creates it: the whole definition, the two initial operators
// of the base register and the version row.

#include <string>

#include "common/db_admin.h"
#include "platform/sql/session.h"

namespace schema {

// Creates the tables, initial rows and version row on an empty database, in one transaction.
// false with the reason in error.
bool CreateSystemDatabase(sql::Session& session, const char* baseRegister, const InitialAccessCodes& codes,
                          std::string* error);

// The creator SqlAtachInstallDb runs for a new database.
DatabaseCreator SystemDatabase(std::string baseRegister, const InitialAccessCodes& codes);

}  // namespace schema
