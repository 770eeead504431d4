#pragma once
// The connection record and the server clock block of the database core.

#include <cstdint>

struct DbConnection {
    char connectionName[64];
    char user[64];
    char password[64];
    char host[64];
    char database[128];
    int32_t connected;
    int32_t callerOwnsTransaction;
    char instance[64];
    // Where the original had only SQL Server: the engine ("sqlite" or "postgresql", from the
    // settings) and, for PostgreSQL, the server's port (0 = the default).
    char engine[16];
    int32_t port;
    // PostgreSQL: a port for each server of a host list ("5432,5433"), in place of port; the
    // seconds a connect waits for a server that does not answer (0: the default, 10); and which
    // server of the list to take (empty: the primary, "read-write"; the report program may take
    // "prefer-standby").
    char ports[64];
    int32_t connectTimeout;
    char targetSession[32];
};

struct ServerDateTime {
    int32_t day;
    int32_t month;
    int32_t year;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t weekday;  // Monday 1 .. Sunday 7
    char dateText[12];
    char timeText[12];
};

// The program's one connection and its server clock block.
extern DbConnection g_dbConnection;
extern ServerDateTime g_serverDateTime;
