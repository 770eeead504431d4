#pragma once
// The configured server of a PostgreSQL installation, taken from the test cluster's connection
// string (BROVAN_TEST_PG); false when the variable is not set. The database is left blank.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/db_core.h"

inline bool PostgresServer(DbConnection* conn) {
    const char* conninfo = std::getenv("BROVAN_TEST_PG");
    if (conninfo == nullptr || conninfo[0] == '\0') {
        return false;
    }
    SqlClearConnection(conn);
    std::snprintf(conn->engine, sizeof conn->engine, "postgresql");
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        std::string key = word.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (key == "host") {
            std::snprintf(conn->host, sizeof conn->host, "%s", value.c_str());
        } else if (key == "port") {
            conn->port = std::atoi(value.c_str());
        } else if (key == "user") {
            std::snprintf(conn->user, sizeof conn->user, "%s", value.c_str());
        } else if (key == "password") {
            std::snprintf(conn->password, sizeof conn->password, "%s", value.c_str());
        }
    }
    return true;
}
