#pragma once
// The two ODBC connections to the central system: the main server (master data and its clock) and
// the send server (documents and day closings go there). Their settings are the Params values
// ZukDns/ZukServer/ZukUid/ZukPwd/ZukLoginTime and SendDns/SendServer/SendUid/SendPwd/SendLoginTime;
// the connected flags are ZukConnected and SendConnected of the registry settings.
//
// Values go to the central side as bound parameters only. The password never reaches a message, the
// month log or the trace.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/odbc/odbc.h"

extern odbc::Connection MainServerDb;
extern odbc::Connection SendServerDb;

struct MainServerTimeRec {
    int32_t day, month, year, hour, minute, second;
    char date[16];  // "dd.mm.yyyy"
    char time[16];  // "hh:mm:ss"
};
extern MainServerTimeRec MainServerTime;

namespace central {

// The password sent: unchanged when it equals the default database password, else with the
// connection suffix (the empty password too).
std::string PasswordToSend(std::string_view configured, std::string_view defaultPassword, std::string_view suffix);
// A connection-string value: braced ('}' doubled) when it holds ';', '{', '}' or begins or ends with
// a blank; otherwise as it stands.
std::string ConnectionValue(std::string_view value);
// "DSN=..;UID=..;PWD=..;DBQ=..;DBA=W;..." with the fixed attributes after DBQ.
std::string ConnectionString(std::string_view dsn, std::string_view uid, std::string_view password,
                             std::string_view dbq);
// The text a failed connect shows and logs: the error text and its state text, or the fallbacks.
std::string ConnectErrorText(const odbc::Error& error);
// Whether the server takes "SET DATEFORMAT" (by its DBMS name).
bool KnowsSetDateFormat(std::string_view dbmsName);

}  // namespace central

int MainDbConnect();
void MainDbClose();
void MainDbSetDateFormat();
// Fills MainServerTime from the server's CURRENT_TIMESTAMP: 1 when a row was read, 0 when none
// (MainServerTime all zero then).
int MainDbReadTime();
// The computer's clock is never changed: 1.
int SetClockFromServer();

int SendDbConnect();
void SendDbClose();
// Runs one statement with its parameters ('?') on the send server: 1, or 0 after "Exception: <text>".
int SendDbExecute(const std::string& sql, std::span<const odbc::Param> params = {});
bool SendDbBeginTrans();
bool SendDbCommit();
bool SendDbRollback();

// 1 when the document is on the send server (key and number bound whole), else 0. A failing read
// raises odbc::Error.
int SendDbDocExists(const char* registerCode, const char* number);
int SendDbPrimExists(const char* costCentre, const char* number);
int SendDbKalkExists(const char* costCentre, const char* number);
int SendDbFaktExists(const char* registerCode, const char* number);
