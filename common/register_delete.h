#pragma once
// Deletion of one register's rows from the shared master-data tables. A data set is named by a key
// of a fixed key table; each key has its one statement written out, so no other text reaches SQL.
// Register codes are compared in full (trailing blanks aside): a code longer than the column
// matches no row instead of being cut to another register's code.

#include "common/db_connection.h"

// Deletes the register's rows of one data set (16 keys: cjenici, db_config, operateri, partneri,
// matrice_elem, nacini_placanja, nacini_placanja_osn, dozvoljeni_np_vd, slobodni_popusti, st_uvjeti,
// zag_uvjeti, dflt_vd, vrste_dokumenta, komunikacije, razlozi_storna_gr, razlozi_storna). The
// price-list code takes part for cjenici and matrice_elem only. A data set without rows is no
// error; an unknown key runs nothing and fails.
int QDbDeleteTable(DbConnection* conn, const char* key, const char* registerCode, const char* priceListCode,
                   char* errmsg);

// Empties one data set before the import from the central system fills it again (25 keys).
// Operators and payment methods are deactivated, partners whose code begins with K stay,
// mjesto_troska, komponente and grupiranje are emptied for every register, and the two recipe
// tables take a cost-centre code. Here a data set without rows fails.
int QDbDeleteTables(DbConnection* conn, const char* key, const char* registerCode, char* errmsg);

// Deletes one partner of the working register; a partner it does not have is no error.
int QDbDelMPartneri(DbConnection* conn, const char* partnerCode, char* errmsg);
