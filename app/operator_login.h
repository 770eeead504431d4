#pragma once
// The operator lookups of the login and the permission prompt: by the login code in sifra of the
// current operator, among the active operators of the base register (BaseBlag). A found operator
// becomes the current one (g_currentOperator); a failed lookup leaves him as he was.
//
// The service code, which logs in as administrator without any operator row, is the setting
// Params\ServiceCode (default below; blank switches it off). Its use is written to the monthly
// log, never the code itself. No login code is traced or put into an error text.

#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"

inline constexpr char kDefaultServiceCode[] = "kolsrv";

// What an error text or trace line shows in place of a login code.
inline constexpr char kHiddenCode[] = "? ******* ?";

// The service code from the settings file.
std::string ServiceCode();

// Connects when the connection is not open, then looks the operator up (or accepts the service
// code) and reads the server's date and time into dt. 1 / 0 with the error text. progress is told
// while the connect rebuilds the database's text indexes (see SqlConnect).
int QDbLogin(DbConnection* conn, ServerDateTime* dt, char* errmsg,
             const std::function<void(uint64_t done, uint64_t total)>& progress = {});

// The same lookup on the open connection: no connect, no service code, no date and time.
int QDbLogOpe(DbConnection* conn, char* errmsg);

// Marks the current operator's row of the working register as having passed the password step of
// a double login. Runs inside the caller's transaction state; a failure is only traced. Always 1.
int QDbSaveFirs(DbConnection* conn, char* errmsg);
