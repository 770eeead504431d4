#pragma once
// Copying one register's master data to another, a data set at a time. Each set is replaced as a
// whole inside one transaction: the target's rows are deleted (QDbDeleteTable) and the source's
// rows inserted by one INSERT ... SELECT with the register changed; any failure rolls the set back
// so the target keeps what it had. Only the main price list (empty price-list code) of cjenici and
// matrice_elem takes part; db_config rows are those whose config name is the register.

#include <span>

#include "common/db_connection.h"

struct RegisterCopySet {
    const char* key;             // deletion key of QDbDeleteTable, also the table's name
    const char* registerColumn;  // the column that names the register
    bool mainPriceListOnly;      // rows with an empty sifra_cjenika only
};

// The fifteen sets in the order they are copied.
std::span<const RegisterCopySet> RegisterCopySets();

// Replaces the target's rows of one set (a key of RegisterCopySets) by the source's. `read` gets
// the source's rows, `written` the target's rows after the copy (0 after a failure). Result 1, or
// 0 with errmsg; after a failure the target's rows are as they were before.
int QDbCopyRegisterSet(DbConnection* conn, const char* key, const char* sourceCode, const char* targetCode,
                       int* read, int* written, char* errmsg);
