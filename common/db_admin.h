#pragma once
// Database-level services: the first-start creation of the system's database DKOLMAR<year> (on
// SQLite a file in the data folder, on PostgreSQL a database of the configured server) with its
// tables, initial rows and version; the list of the system's databases; the version check; the
// size check.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"
#include "platform/sql/session.h"

class SettingsStore;

// The system's databases are named with this prefix followed by the four-digit year.
inline constexpr const char kDatabasePrefix[] = "DKOLMAR";

// Element of QDbGetBaseNames' list: the database name; nothing else is filled.
struct DatabaseNameRec {
    char name[64];
};

inline constexpr sql::Field kDatabaseNameFields[] = {
    sql::Col<&DatabaseNameRec::name>("name"),
};

// The login codes of the operator and the administrator that a new database starts with. They are
// settings (Params\InitOperCode, Params\InitAdminCode) whose defaults are the system's codes.
struct InitialAccessCodes {
    char operatorCode[35];
    char administratorCode[35];
};
InitialAccessCodes InitialAccessCodesFrom(SettingsStore& store);

// "DKOLMAR" followed by the four-digit year.
std::string NewDatabaseName(int year);

// What a new database is made of: creates the tables, initial rows and version row on an empty
// database, in one transaction; false with the reason. The system's own is
// schema::SystemDatabase (the database definition sits above this library, since its tables take
// their columns from the records of every area).
using DatabaseCreator = std::function<bool(sql::Session& session, std::string* error)>;

// Makes the named database exist: when the server (or the data folder) does not have it yet, it is
// created by `create` (every table, the two initial operators of the base register with the initial
// codes and the version row), all or nothing. 1 when the database exists afterwards (created says
// whether it was created now), 0 with the error text. On PostgreSQL the connection is left open on
// the server's maintenance database, as the program ends after a first start.
int SqlAtachInstallDb(DbConnection* conn, const char* name, const DatabaseCreator& create, char* errmsg,
                      int* created = nullptr);

// The message of a first start: the database was created, the initial access codes, and the hint to
// check the date. The codes are shown only for a database created now.
std::string FirstStartMessage(const InitialAccessCodes& codes, bool created);

// The databases of the system on the connection's server (or in the data folder): every name that
// begins with "DKOLMAR" exactly. Clears the list first. 1/0.
int QDbGetBaseNames(DbConnection* conn, ListAnchor* list, char* errmsg);

// 1 when the database holds this version (and, when the required description is not blank, this
// description); any failure counts as another version.
int QDbVersion(DbConnection* conn, const char* version, const char* description);

// 1 when the database is within the limit (kilobytes); 0 with the warning or the error text.
int QDbCheckSize(DbConnection* conn, int32_t limitKb, char* text);

// A name as a quoted SQL identifier: in double quotes, with inner double quotes doubled.
std::string QuoteIdentifier(const std::string& name);
