#pragma once
// The touch keys of the registers (matrice_elem, one row per key, per register and price list):
// the readers of all keys, of the root bar and of one matrix (which also set the view values of
// MatrixLayout), the cell test and the writers of one key, the deletes by article and by cell, and
// three lookups of articles in the price lists. `matrice`, one row per matrix, is a view over the
// keys.
//
// The record depends on the statement layer only, so that the schema describes the table with the
// same field table.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

struct MatrixElemRec {
    double id;  // the row's number, read from the integer identity; never written
    char sifra_blagajne[11];
    char id_matrice[39];
    int32_t tip_elementa;  // 1 article key, 2 opens id_matrice_child, 4 description printed at mj_ispisa
    int32_t redak;         // from 1
    int32_t kolona;        // from 1
    int32_t bp_red;        // background colour
    int32_t bp_green;
    int32_t bp_blue;
    int32_t bf_red;  // text colour
    int32_t bf_green;
    int32_t bf_blue;
    char font[26];
    char stil_fonta[26];  // "FONT_BOLD" or "FONT_PLAIN"
    char velicina_fonta[26];
    char korjenska_matrica[3];  // "DA": a key of the root bar
    char ident_sifra[17];       // article code of an article key
    char id_matrice_child[39];
    char sifra_cjenika[3];
    char opis[26];  // the text on the key
    char id_matrice_nap[39];
    char mj_ispisa[11];
    char status[3];
    char od_datuma[16];  // first and last day of the key; written only, empty in a record read
    char do_datuma[16];
};

inline constexpr sql::Field kMatrixElemFields[] = {
    sql::Col<&MatrixElemRec::id>("id"),
    sql::Col<&MatrixElemRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&MatrixElemRec::id_matrice>("id_matrice"),
    sql::Col<&MatrixElemRec::tip_elementa>("tip_elementa"),
    sql::Col<&MatrixElemRec::redak>("redak"),
    sql::Col<&MatrixElemRec::kolona>("kolona"),
    sql::Col<&MatrixElemRec::bp_red>("bp_red"),
    sql::Col<&MatrixElemRec::bp_green>("bp_green"),
    sql::Col<&MatrixElemRec::bp_blue>("bp_blue"),
    sql::Col<&MatrixElemRec::bf_red>("bf_red"),
    sql::Col<&MatrixElemRec::bf_green>("bf_green"),
    sql::Col<&MatrixElemRec::bf_blue>("bf_blue"),
    sql::Col<&MatrixElemRec::font>("font"),
    sql::Col<&MatrixElemRec::stil_fonta>("stil_fonta"),
    sql::Col<&MatrixElemRec::velicina_fonta>("velicina_fonta"),
    sql::Col<&MatrixElemRec::korjenska_matrica>("korjenska_matrica"),
    sql::Col<&MatrixElemRec::ident_sifra>("ident_sifra"),
    sql::Col<&MatrixElemRec::id_matrice_child>("id_matrice_child"),
    sql::Col<&MatrixElemRec::sifra_cjenika>("sifra_cjenika"),
    sql::Col<&MatrixElemRec::opis>("opis"),
    sql::Col<&MatrixElemRec::id_matrice_nap>("id_matrice_nap"),
    sql::Col<&MatrixElemRec::mj_ispisa>("mj_ispisa"),
    sql::Col<&MatrixElemRec::status>("status"),
    sql::DateCol<&MatrixElemRec::od_datuma>("od_datuma"),
    sql::DateCol<&MatrixElemRec::do_datuma>("do_datuma"),
};

inline constexpr int kArticleNameSize = 64;
inline constexpr int kArticleCodeSize = 16;

// The results of QDbWhatMatric.
inline constexpr int kCellError = 0;
inline constexpr int kCellTaken = 1;  // one key holds the cell: update it
inline constexpr int kCellFree = 2;   // insert a new key

// 1 when no row of the price list has the code; 0 when one has ("Error šifra robe postoji: ...")
// or on error.
int QDbSifraExist(DbConnection* conn, const char* articleCode, const char* registerCode,
                  const char* priceList, char* errmsg);
// Appends every key of the register and price list.
int QDbGetMatricElem(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* priceList,
                     char* errmsg);
// The root bar (rows 1-2, columns 1-10) in row and column order. When it has keys, they replace the
// list's content, the root bar counts as shown, its size grows to theirs, and a blank current
// matrix becomes the one the first opening key names. Without keys nothing changes.
int QDbGetZukKorjenske(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* priceList,
                       char* errmsg);
// Makes the lowest matrix id that is not the root matrix the current matrix (unchanged when none).
int QDbGetZukMatrice(DbConnection* conn, const char* registerCode, const char* priceList, char* errmsg);
// The keys of one matrix valid on today's server date (rows below 14, below 12 while the root bar
// is shown; columns below 11) replace the list's content and give the matrix size. Without such a
// key: 0, and the list and size stay.
int QDbGetZukElement(DbConnection* conn, ListAnchor* list, const char* matrixId, const char* registerCode,
                     const char* priceList, char* errmsg);
// The deletes and the cell test run outside any transaction of their own.
int QDbDelSifFromMatr(DbConnection* conn, const char* articleCode, const char* registerCode,
                      const char* priceList, char* errmsg);
int QDbDelKocFromMatr(DbConnection* conn, const char* matrixId, int32_t row, int32_t column,
                      const char* registerCode, const char* priceList, char* errmsg);
// Tells whether the cell is free (kCellFree) or holds one key (kCellTaken); a cell holding several
// keys is emptied and counts as free. kCellError with errmsg when the count or the removal fails.
int QDbWhatMatric(DbConnection* conn, const char* matrixId, int32_t row, int32_t column,
                  const char* registerCode, const char* priceList, char* errmsg);
// Updates the key at the record's cell (its id, matrix, row and column stay).
int QDbUpdatElMatrice(DbConnection* conn, MatrixElemRec* rec, char* errmsg);
// Inserts the record as a new key.
int QDbSaveElemMatrice(DbConnection* conn, MatrixElemRec* rec, char* errmsg);
// The name of an article of any price list by its code; the output stays when there is none.
int QDbGeRobaIzCjenSif(DbConnection* conn, const char* articleCode, char (&name)[kArticleNameSize],
                       char* errmsg);
// The code and name of a price-list row by its id; the outputs stay when there is none.
int QDbGeRobaIzCjenId(DbConnection* conn, int32_t id, char (&code)[kArticleCodeSize],
                      char (&name)[kArticleNameSize], char* errmsg);
