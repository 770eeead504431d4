#pragma once
// The text form of the configuration table: one row a line, fields separated by ";".

#include <functional>
#include <string>

#include "common/db_backup.h"
#include "common/db_config.h"

// The line of a row, or "" when a field holds ";" (such a row cannot travel through this form).
std::string ConfigLine(const ConfigRowRec& row);

inline constexpr size_t kMaxConfigLine = 499;

enum class ConfigLineKind { Row, Skip, Bad };
// Reads one line (without its line feed) into row: Skip for a blank line or one without a group;
// Bad, with the reason in why, for a line that is not UTF-8, holds a NUL, is over kMaxConfigLine
// characters or has a field longer than its column (row then holds what its fields begin with).
ConfigLineKind ParseConfigLine(const std::string& line, ConfigRowRec* row, std::string* why = nullptr);

// The service menu's transfer of the configuration table and restore of the database, on the
// program's connection, under the root folder: IMPORT\CONFIGE.INI (written, never overwritten),
// IMPORT\CONFIG.INI (read) and RESTORE\DKOLMAR.BKP (a backup of this engine placed there by hand).
inline constexpr char kConfigExportFile[] = "C:\\1ORBELAN\\IMPORT\\CONFIGE.INI";
inline constexpr char kConfigImportFile[] = "C:\\1ORBELAN\\IMPORT\\CONFIG.INI";
inline constexpr char kRestoreFile[] = "C:\\1ORBELAN\\RESTORE\\DKOLMAR.BKP";

namespace gui {
class Host;
}

// Writes every row to CONFIGE.INI; rows that cannot travel (";" in a field) are left out and named
// in the closing message. 1 when the file was written (the caller disables "Export").
int ExportConfiguration(gui::Host& host);

// Replaces the table by the rows of CONFIG.INI in one transaction: a line that is refused or cannot
// be stored rolls everything back and keeps the file, and so does a file without any row. After a
// stored file it is deleted and the program ends through its common end; 1 then, else 0.
int ImportConfiguration(gui::Host& host);

// Closes the connection and restores the database from DKOLMAR.BKP, which is deleted only after a
// successful restore. The program then ends through its common end (also after a failed restore,
// its connection being closed); 1 then, 0 when nothing was done. progress is told while the restore
// works.
int RestoreDatabase(gui::Host& host, BackupProgress progress = {});
