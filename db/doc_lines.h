#pragma once
// Lines of register documents (stavke_dokumenata, keyed by register and document number) and the
// writers that mark them: the lines of an order summed or one by one, the lines of a wholesale
// document, the write-back of a booked order, the check of an offer typed for copying and the
// take-over of an offer by a new document.
//
// The readers append ItemRec rows whose unselected fields stay cleared; the writers run in their
// own transaction unless the connection's caller-owns-transaction flag is set. Error texts are
// written into errmsg (kErrMsgSize bytes).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"

// The line mark of the lines of an order whose header carries a mark in text_dva: the sold
// quantities of the stock state leave them out.
inline constexpr int32_t kBookedOrderLineMark = 7;

// The active lines of an order without trade goods and package articles, one row per cost centre,
// article and the other grouping columns: kolicina the sum, prodajna the quantity-weighted price
// (the sum of quantity times price when the quantities sum to 0). Rows have id 0 and no register.
int QDbGetNalogStavke(DbConnection* conn, ListAnchor* out, const char* documentNumber, const char* registerCode,
                      char* errmsg);
// The same lines one by one, with their prices.
int QDbGetRucniNalStav(DbConnection* conn, ListAnchor* out, const char* documentNumber, const char* registerCode,
                       char* errmsg);
// Every line of a wholesale document, active or not, in the order of their ids.
int QDbGetFaktStavke(DbConnection* conn, ListAnchor* out, const char* documentNumber, const char* registerCode,
                     char* errmsg);

// Writes back vri_nabave, dnevnik, naziv_partnera, text_jedan, text_dva and promjenjivost of the
// header (by id) and marks every line of the document: kBookedOrderLineMark when text_dva, trimmed
// in place, is not empty, else 0. A header or a document without lines fails.
int QDbSetGlNalAuto(DbConnection* conn, DocHeaderRec* header, char* errmsg);

// Results of QDbIfVelTemExist.
inline constexpr int kVelTemError = 0;
inline constexpr int kVelTemFound = 1;
inline constexpr int kVelTemNotFound = 2;
inline constexpr int kVelTemNoActiveLines = 3;

// Reads into out the header of a register's document by its number, passing over a header whose
// text_dva begins with 'I' (an offer already taken over), and tells whether it has active lines.
// Writes no error text: the result says what happened.
int QDbIfVelTemExist(DbConnection* conn, DocHeaderRec* out, const char* documentNumber, const char* registerCode,
                     char* errmsg);

// After a new document was saved from an offer (whose number the caller put into broj_dostavnice):
// marks the offer's header with "<new number> - <new date>" and moves the offer's lines to the new
// number. An offer without header or without lines fails, and nothing changes.
int QDbUpdatePonuda(DbConnection* conn, const DocHeaderRec* newDocument, char* errmsg);
