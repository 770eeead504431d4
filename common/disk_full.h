#pragma once
// A database on a full disk. SQLite reports it as "database or disk is full", or as "disk I/O
// error" when its -wal or -shm file cannot grow; either way nothing stored is lost (a transaction
// that could not be written is rolled back), and the user is told so instead of an I/O error.

#include <cstdint>
#include <string>

#include "common/db_core.h"

// True when sqlcode, an outcome on SQLite, is the engine's "disk full", or any failure while freeBytes
// (the space left to this user beside the database) is too little for the journal to grow.
bool IsSqliteDiskFull(int32_t sqlcode, uint64_t freeBytes);

// The message for the last failure on conn (SqlLastCode) when it is a full disk, "" otherwise.
std::string DiskFullMessage(const DbConnection& conn);
