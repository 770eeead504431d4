#pragma once
// Recipe versions: the recipes (normativi) of a cost centre exist in numbered versions, one row of
// normativi_arhivski_broj each. A version is for use (empty status) or a KEUB version ("K"); a cost
// centre has at most one active version of each. Component items (komponente_stavke) carry in
// aktivna the number of the version they were booked from.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One normativi_arhivski_broj row.
struct RecipeVersionRec {
    int32_t id;
    int32_t arhivski_broj;  // version number within the cost centre
    char mjesto_troska[11];
    char opis[161];   // 80 characters
    double number_1;  // number of recipe lines, recounted at every save
    char text_1[51];  // date of first use as text
    char datum_vrijeme[16];
    char operater_id[11];
    char operater_ime[101];  // 50 characters
    char status[2];          // "K" KEUB, empty for use
    int32_t aktivan;
    int32_t promjenjiv;  // a configuration version the dialogs do not delete
};

inline constexpr sql::Field kRecipeVersionFields[] = {
    sql::Col<&RecipeVersionRec::id>("id"),
    sql::Col<&RecipeVersionRec::arhivski_broj>("arhivski_broj"),
    sql::Col<&RecipeVersionRec::mjesto_troska>("mjesto_troska"),
    sql::TextCol<&RecipeVersionRec::opis>("opis", 81),
    sql::Col<&RecipeVersionRec::number_1>("number_1"),
    sql::Col<&RecipeVersionRec::text_1>("text_1"),
    sql::DateCol<&RecipeVersionRec::datum_vrijeme>("datum_vrijeme"),
    sql::Col<&RecipeVersionRec::operater_id>("operater_id"),
    sql::TextCol<&RecipeVersionRec::operater_ime>("operater_ime", 51),
    sql::Col<&RecipeVersionRec::status>("status"),
    sql::Col<&RecipeVersionRec::aktivan>("aktivan"),
    sql::Col<&RecipeVersionRec::promjenjiv>("promjenjiv"),
};

// Every text field: a final line break and the trailing blanks go.
void TrimRecipeVersionRec(RecipeVersionRec* rec);

// The server's date now, "dd.mm.yyyy" (the last date read when the server cannot be asked).
void ServerDateToday(DbConnection* conn, char (&outDate)[16]);

// The versions of the cost centre, newest first. Appends.
int QDbGetNormId(DbConnection* conn, ListAnchor* list, const char* costCentre, char* errmsg);
// Stores version 1 of the cost centre ("Automatski kreiran", for use, active, a configuration
// version, today's server date, the current operator) and appends it with its id.
int QDbInsertFirst(DbConnection* conn, ListAnchor* list, const char* costCentre, char* errmsg);
// isNew nonzero: stores the record as the cost centre's next version (the number is replaced);
// otherwise updates the version with its cost centre and number. The line count is recounted first;
// an active version deactivates the other versions of its cost centre and status. On return the
// record holds the number, the id and the line count.
int QDbSaveNormtId(DbConnection* conn, RecipeVersionRec* rec, int32_t isNew, char* errmsg);
// 1 when no item of a day closing or an issue (ZAK, IRP, IRI, GPI) was booked from the version.
int QDbCheckNormUporaba(DbConnection* conn, int32_t number, const char* costCentre, char* errmsg);
// Deletes the version's lines, and with withVersion set first its row (which must exist).
int QDbDeleteNorm(DbConnection* conn, int32_t number, const char* costCentre, int32_t withVersion,
                  char* errmsg);
// The number of the active version of the cost centre and status; -1 and 0 when there is none.
int QDbGetIfMtActiv(DbConnection* conn, const char* costCentre, const char* status, int32_t* outNumber,
                    char* errmsg);
// Removes the component items that the document booked (before it is booked again). Inside the
// caller's transaction (flag set) the removal and the new booking succeed or fail together.
int QDbIfNalHaveBef(DbConnection* conn, const char* documentNumber, const char* registerCode, char* errmsg);
