#pragma once
// Request intake of the report program. A run takes the oldest request file of its program code
// ("MIRVEX<code %3s>*.PRN" in the request folder, by the time in its name) by renaming it to a name
// of its own, which the search skips, and only then reads it: two runs never take one request, and a
// run that loses the race for a file tries the next. The claimed file stays until the run deletes it, or gives it back
// under its own name (the next free one of it when another request took that name meanwhile) when the
// run ends before its report is dispatched; the claims of runs that were killed are given back so by
// the next run of the code. The names are those of common/report_request.h. A request the reader finds
// damaged is never served nor deleted: it is kept as "<its name>.damaged", which no run takes; one
// that cannot be served is set aside as "<its name>.failed" in the same way.

#include <string>

// Claims and reads the request into g_reportRequest (lines 4 and 5 into g_dbConnection; its file
// path field names the claimed file); a request claimed before is no longer held, whether deleted,
// given back or not. 1 when a request was claimed; 0 when none is left, or when
// the one claimed was damaged: damaged then holds the reader's message, which names the file as it
// is kept and the line (empty when none was left).
int ReadReportRequest(const char* programCode, std::string* damaged = nullptr);

// The claimed file and the name it had; empty when the run holds no request.
const std::string& ClaimedRequestPath();
const std::string& ClaimedRequestOriginalPath();

// Gives the claimed request back under its own name, or the next free one of it. 1 when it is back,
// or when none is held.
int ReleaseReportRequest();

// Keeps the claimed request, which could not be served, as "<its name>.failed" (".failed.2", ...
// beside one of that name, never over it), which no run takes. The name it is kept under (its
// claimed name when none of those is free); empty when the run holds no request.
std::string SetAsideReportRequest();

// Deletes the claimed request. 1 when it is gone.
int DeleteReportRequest();

// Deletes every file (never a folder) that the mask (a system path with wildcards) matches; failures
// to delete are not told. The number deleted.
int DeleteFilesByMask(const char* mask);

// Tests put a remover in place of unlink (null restores it).
void SetRequestFileRemover(int (*remover)(const char* path));
using RequestFileRemover = int (*)(const char* path);
RequestFileRemover RequestFileRemoverInUse();
