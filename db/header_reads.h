#pragma once
// Reads of single document headers and of the day closings of a register, the levelling mark of a
// document, and the journal stamp of a register's document.
//
// Keys are bound whole: a number or code longer than its column finds nothing rather than the
// document its cut form would name. Every function returns 1, or 0 with the error text in errmsg
// (kErrMsgSize bytes).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"

// The day closings ("ZAK...") of a register, highest number first, one trimmed DocHeaderRec per
// row appended to the list.
int QDGetLstTemGlZak(DbConnection* conn, ListAnchor* out, const char* reg, char* errmsg);

// One header by number: of a register (glava_dokumenta), of a cost centre in komponente_glava or in
// glava_dokumenta. A missing header is no failure: the record keeps what the caller put in (the
// callers clear it, so an absent document reads as id 0). A found header is trimmed.
int QDGetGlavaDoc(DbConnection* conn, DocHeaderRec* out, const char* number, const char* reg, char* errmsg);
int QDGetGlavaDocKomp(DbConnection* conn, DocHeaderRec* out, const char* number, const char* costCentre,
                      char* errmsg);
int QDGetGlavaDocMt(DbConnection* conn, DocHeaderRec* out, const char* number, const char* costCentre,
                    char* errmsg);
int QDGetGlavaVelep(DbConnection* conn, DocHeaderRec* out, const char* number, const char* reg, char* errmsg);

inline constexpr size_t kLevellingMarkSize = 21;

// The levelling mark of a register's document (held in its sifra_mjesta_troska), trimmed on both
// sides, into mark (kLevellingMarkSize bytes). A missing document fails with an empty mark.
int QDbGetOznakNiv(DbConnection* conn, const char* number, const char* reg, char* mark, char* errmsg);

// Journal number and operator on a register's document header, the journal number on all its
// lines. A missing header or a header without lines fails (the header change is undone in the
// writer's own transaction; inside the caller's the caller rolls back).
int QDbSetBlagDnevnik(DbConnection* conn, const char* number, const char* reg, int32_t journal,
                      const char* operatorCode, const char* operatorName, char* errmsg);
