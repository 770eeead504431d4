#pragma once
// Backup and restore of the connection's database, one way per engine behind one interface.
// SQLite: the engine's online backup into a file under a temporary name, renamed when complete;
// a restore checks the file (integrity, version row) before it replaces the database file.
// PostgreSQL: the helper programs pg_dump (custom format) and pg_restore for the configured server,
// port, user and database; the password reaches them only through their environment. Of a host
// list they take the server the connection's session is on, else the primary of the list. A restore
// first has pg_restore list the file and goes on only when the listing holds the data of the
// version table: pg_restore exits 0 on a file whose table of contents is damaged, restoring nothing.
// A backup can only be restored by the engine that made it, and only when it holds the system's
// tables where the program reads them (PostgreSQL: schema public; SQLite: the file's own).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "common/db_connection.h"

class DatabaseBackup {
public:
    virtual ~DatabaseBackup() = default;
    // Writes the whole database to target. false with the reason (naming the tool and its first
    // error line); nothing stands under target then.
    virtual bool Backup(const std::string& target, std::string* error) = 0;
    // Replaces the database by the backup in source, which must hold every table named in tables
    // (the system's definition, which sits above this library) and the version row. The program's
    // connections must be closed first; the database is untouched when the backup is refused.
    virtual bool Restore(const std::string& source, std::span<const std::string> tables,
                         std::string* error) = 0;
};

// Told again and again while a backup or restore works (the dialog shows it and keeps painting):
// the bytes written so far and the bytes it will write in all, 0 while that is not known (a
// PostgreSQL dump, which is compressed; a restore).
using BackupProgress = std::function<void(uint64_t written, uint64_t total)>;

// The way of the record's engine. nullptr for an unknown engine.
std::unique_ptr<DatabaseBackup> BackupFor(const DbConnection& conn, BackupProgress progress = {});

// Removes an SQLite database file with its -wal, -shm and -journal files; what is missing is no
// error.
void RemoveSqliteFiles(const std::string& path);

// A restore builds the new SQLite database beside the old one as "<file>.part" and renames it only
// when complete; this removes what a restore that was cut short left there (nothing for PostgreSQL).
// For the start of the main program, the only program that restores.
void RemoveStaleRestore(const DbConnection& conn);
