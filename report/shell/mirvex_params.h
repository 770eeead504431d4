#pragma once
// What the report program takes from outside before it connects: the main program's settings
// (Params: Blagajna, PrinterI, user, password, and the engine, ports, connect bound and server of
// a host list of the connection: ReportTargetSession, empty for the primary; and how long a server
// that does not answer is waited for) and, once connected, the server date and the register's home
// currency.

#include <string>

class SettingsStore;

// Reads the settings into g_registrySettings and g_dbConnection; the host from the request is
// trimmed, and each server of it upper-cased unless it is a socket folder. 1, or 0 after the
// message of the value that is missing or not a text.
int ReadRegParams(SettingsStore& store);
int ReadRegParams();

// Connects g_dbConnection (the SQLite files lie in the data folder); a database server that does not
// answer is tried again every half second for the settings' ConnectRetrySeconds (default 30). 1, or
// 0 with the failure: a text naming the server, database and user and the server's answer (nothing
// is shown).
int ConnectReportDatabase(std::string* failure);

// The server date into g_serverDateTime (cleared when it cannot be read) and the register's home
// currency into DefaultCurrency (empty when it has none). Always 1.
int ReadServerParams();
