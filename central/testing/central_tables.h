#pragma once
// The central system's tables for tests and benchmarks, made on an open ODBC connection.

#include "platform/odbc/odbc.h"

namespace central::testing {

// glava_dokumenta, stavke_dokumenata, komponente_glava, glava_arhivskih_racuna, iz_placanja_arhiva
// and knjiga_popisa_nabave as the local schema defines them (without the local collation, which the
// driver does not know). A line whose roba is "FAIL" breaks a CHECK.
void CreateCentralTables(odbc::Connection& db);

}  // namespace central::testing
