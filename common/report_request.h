#pragma once
// The report request: the record the main program fills to have a report printed by the program of
// its program code, and the 31-line text file it is written to,
//     "C:\1ORBELAN\MIRVEX<program code %3s><report code %3s><yyyymmddhhmmss>.PRN"  (CR LF line ends),
// one field per line in the order below; lines 4 and 5 carry the host and database of the connection.
// An outside program of the installation answers in the same layout with "C:\1ORBELAN\DATA<code>*.DAT".
// Both files live in the request folder, which only the user may use. The programs started take
// their login from the settings: a request or a reply never carries or changes it.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/db_connection.h"
#include "platform/process/clock.h"

struct ReportRequest {
    char programCode[11];      // line 1: "001", "002", "003", "str", "zuk"
    char reportCode[11];       // line 2
    char filePath[256];        // line 3: the file's own full path
    char dateFrom[16];         // line 6: dd.mm.yyyy
    char dateTo[16];           // line 7
    char key1[64];             // line 8: register code or document number
    char key2[24];             // line 9
    char title[64];            // line 10
    char param[11][128];       // lines 11 to 21
    char operatorName[64];     // line 22
    char operatorId[11];       // line 23
    char serverDate[16];       // line 24
    char costCentre[24];       // line 25
    char costCentreName[128];  // line 26
    char firmCode[64];         // line 27
    char firmName[256];        // line 28
    char firmLine2[256];       // line 29
    char finalFlag[11];        // line 30: "T" for a final document
    char printMode[11];        // line 31: "A" print at once; in a reply "1" when an answer is present
};

extern ReportRequest g_reportRequest;

// Line 6 to 24 of g_reportRequest by its number in the request file; a line without a field is "".
// The text is the request's own, so that a report may trim it in place.
char* ReportRequestLine(int number);

// "MIRVEX%3s%3s%04d%02d%02d%02d%02d%02d.PRN" of the codes and the time.
std::string ReportRequestFileName(const char* programCode, const char* reportCode, const LocalTime& time);

// The names a request file takes, written and read here alone. A request of the same codes written in
// the same second as another takes the name with a counter, "_NNN" before ".PRN" (counter 0: the
// name itself). A run of the report program claims a request by adding ".run<pid>-<time>" to its name.
std::string ReportRequestNameWithCounter(const std::string& name, int counter);
// The time of a request's name: the 14 digits before ".PRN" or before its counter; empty when the
// name has none.
std::string_view ReportRequestNameTime(std::string_view name);
// Moves the file from to the first free name of the request named name: that name, else the name
// without its counter with the counters 1, 2, ..., never over another file. The name taken; empty
// when none was free or the file could not be moved.
std::string MoveToFreeReportRequestName(const std::string& from, const std::string& name);
// The claim a process adds to a request's name at a moment (seconds and nanoseconds).
std::string ReportRequestClaimSuffix(long pid, long long seconds, long nanoseconds);
// The request's own name, the claiming process and the second of the claim of a claimed name; false
// for any other name.
bool ParseReportRequestClaim(std::string_view claimed, std::string* name, long* pid, long long* seconds = nullptr);

// The 31 lines of the request file.
std::string ReportRequestText(const ReportRequest& request, const DbConnection& connection);

// Writes the request file into the request folder (the file path field is set to it) and starts
// "mirvex<program code>" from helpFolder, detached and without arguments. A request of the same
// codes written in the same second keeps its file: this one gets the name with a counter
// ("..._001.PRN"), which sorts after it. 1 when both were done; otherwise 0 and a message for the
// operator. A program that is missing or cannot be started leaves the request file for its next run.
int WriteReportRequest(ReportRequest& request, const DbConnection& connection,
                       const std::string& helpFolder, std::string* message);
// The same with g_reportRequest, g_dbConnection and the help folder of the running program.
int WriteReportRequest(std::string* message = nullptr);

// Reads the first file (lowest name) of the request folder named prefix, the program code as "%3s",
// anything, extension (compared ignoring case) into request, which is zeroed first. Lines 4 and 5
// replace host and database of the connection when they are not empty; nothing else of it changes.
// 0 when there is no such file; 1 when one was found, even if it could not be read. A file with a
// line that is not UTF-8, a host (line 4) longer than its field or holding a control character, or a
// database (line 5) that is not a plain name (IsPlainName, within its field) is used not at all:
// message names the file and the line.
int ReadReportFile(const char* prefix, const char* programCode, const char* extension, ReportRequest& request,
                   DbConnection& connection, std::string* message = nullptr);

// The reply of an outside program: ReadReportFile("DATA", programCode, ".DAT") into the globals.
int ReadReplyFile(const char* programCode, std::string* message = nullptr);
