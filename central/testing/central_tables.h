#pragma once
// The central system's tables for tests and benchmarks, made on an open ODBC connection.

#include <initializer_list>

#include "platform/odbc/odbc.h"

namespace central::testing {

// glava_dokumenta, stavke_dokumenata, komponente_glava, komponente_stavke, glava_arhivskih_racuna,
// iz_placanja_arhiva and knjiga_popisa_nabave as the local schema defines them (without the local
// collation, which the driver does not know). A line whose roba is "FAIL" breaks a CHECK.
void CreateCentralTables(odbc::Connection& db);

// The named tables as the local schema defines them (the master tables the import reads).
void CreateCentralTablesNamed(odbc::Connection& db, std::initializer_list<const char*> names);

}  // namespace central::testing
