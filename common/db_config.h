#pragma once
// The configuration table db_config: one text value per configuration name (a register code, a
// device name, or "0" for the whole installation), group, subgroup and key. Groups, subgroups and
// keys match without their trailing blanks; the configuration name matches as it stands ("1" and
// "01" are different registers).
//
// DbGetString and DbSetString work on a given connection; the four accessors on the program's
// connection, and they never report to the user. A read that cannot tell whether a key exists (a
// database error) says so through ConfigRead, so that callers write a default back only for a key
// that is really missing.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One row as the whole-row functions deliver and take it.
struct ConfigRowRec {
    char conf_broj_blagajne[11];
    char conf_grupa[34];
    char conf_podgrupa[17];
    char conf_sort[11];
    char conf_varijabla[17];
    char conf_opis[511];  // 255 characters, two bytes each at most
    int32_t conf_bool;
};

inline constexpr sql::Field kConfigRowFields[] = {
    sql::TextCol<&ConfigRowRec::conf_broj_blagajne>("conf_broj_blagajne", 11),
    sql::TextCol<&ConfigRowRec::conf_grupa>("conf_grupa", 32),
    sql::TextCol<&ConfigRowRec::conf_podgrupa>("conf_podgrupa", 16),
    sql::TextCol<&ConfigRowRec::conf_sort>("conf_sort", 10),
    sql::TextCol<&ConfigRowRec::conf_varijabla>("conf_varijabla", 16),
    sql::TextCol<&ConfigRowRec::conf_opis>("conf_opis", 256),
    sql::Col<&ConfigRowRec::conf_bool>("conf_bool"),
};

// Configuration name of the settings of the whole installation.
inline constexpr const char kConfigProgramWide[] = "0";

// Room of DbGetString's value (259 characters and the terminator).
inline constexpr size_t kConfigValueSize = 260;

enum class ConfigRead {
    Found,
    Missing,  // no such row
    Failed,   // the database could not be asked: the key may well exist
};

// 1 found (value := the stored text without trailing blanks and tabs); 0 not found or error, value
// untouched. value holds kConfigValueSize bytes. `how`, when given, tells missing from failed.
int DbGetString(DbConnection* conn, const char* config, const char* group, const char* subgroup, const char* key,
                char* value, char* errmsg, ConfigRead* how = nullptr);

// Updates the value, or inserts the row (sort "zad", the class of its group) when there is none.
// 1 written, 0 error.
int DbSetString(DbConnection* conn, const char* config, const char* group, const char* subgroup, const char* key,
                const char* value, char* errmsg);

// The class a row of this group gets when DbSetString inserts it.
int32_t ConfigGroupClass(const char* group);

// dest := the value cut to limit characters (and to destSize), or the default when the key cannot
// be read. 1 found, 0 otherwise.
int ConfigGetString(const char* config, const char* group, const char* subgroup, const char* key,
                    const char* defaultText, char* dest, size_t destSize, int limit, ConfigRead* how = nullptr);
template <size_t N>
int ConfigGetString(const char* config, const char* group, const char* subgroup, const char* key,
                    const char* defaultText, char (&dest)[N], int limit, ConfigRead* how = nullptr) {
    return ConfigGetString(config, group, subgroup, key, defaultText, dest, N, limit, how);
}

// The stored number (its leading decimal integer, 0 when it has none) clamped to [minimum, maximum],
// or the default, not clamped, when the key cannot be read.
int ConfigGetInt(const char* config, const char* group, const char* subgroup, const char* key, int minimum,
                 int maximum, int defaultValue, ConfigRead* how = nullptr);

// 1 written; 0 failed, with "Error - Set config: <group> , <key>" in the event log.
int ConfigSetString(const char* config, const char* group, const char* subgroup, const char* key, const char* value);
int ConfigSetInt(const char* config, const char* group, const char* subgroup, const char* key, int value);

// Every row, ordered by group, configuration name, subgroup, sort and key. 1/0.
int QDbGetKonfig(DbConnection* conn, ListAnchor* list, char* errmsg);

// Mode 1 updates sort, value and class of the row; 2 inserts it; 3 deletes it when value and sort
// still match; any other mode does nothing. 1/0.
int QDbSaveConfig(DbConnection* conn, const char* config, const char* group, const char* subgroup, const char* sort,
                  const char* key, const char* value, int32_t rowClass, int mode, char* errmsg);

// Deletes every row; an empty table fails. 1/0.
int QDbDeleteConfig(DbConnection* conn, char* errmsg);
