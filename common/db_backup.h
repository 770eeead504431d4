#pragma once
// Backup and restore of the connection's database, one way per engine behind one interface.
// SQLite: the engine's online backup into a file under a temporary name, renamed when complete;
// a restore checks the file (integrity, version row) before it replaces the database file.
// PostgreSQL: the helper programs pg_dump (custom format) and pg_restore for the configured server,
// port, user and database; the password reaches them only through their environment.
// A backup can only be restored by the engine that made it.

#include <functional>
#include <memory>
#include <string>

#include "common/db_connection.h"

class DatabaseBackup {
public:
    virtual ~DatabaseBackup() = default;
    // Writes the whole database to target. false with the reason (naming the tool and its first
    // error line); nothing stands under target then.
    virtual bool Backup(const std::string& target, std::string* error) = 0;
    // Replaces the database by the backup in source. The program's connections must be closed
    // first; the database is untouched when the backup is refused.
    virtual bool Restore(const std::string& source, std::string* error) = 0;
};

// The way of the record's engine; whileWaiting runs while a helper program works (the dialog keeps
// painting). nullptr for an unknown engine.
std::unique_ptr<DatabaseBackup> BackupFor(const DbConnection& conn, std::function<void()> whileWaiting = {});
