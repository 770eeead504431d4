#pragma once
// The report program's operator settlements, from the archive of the day closings: an operator's
// payment lines and sales per group over a run of closings; the first and last receipt of an
// operator within a time-of-day window of one closing, and that operator's payment and sales lines
// between the two; and the payment sums of one closing per payment method.
//
// The readers append their rows and return 1, or 0 with their error text in errText
// (kErrMsgSize bytes); rows read before a FETCH error stay in the list. Keys are bound whole.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"

namespace mirvex {

// Whole ReceiptPaymentRec rows of the operator in the run of closings, voided ones too, by closing,
// operator and payment method. Error "Error reading kon_pernp_cursor :\n %s".
int QDbGetKonPerNp(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* firstClosing,
                   const char* lastClosing, const char* operatorCode, char* errText);

// The payment lines of one operator summed per payment method and operator as the operator's
// payment report prints them: a row per method code and operator code (compared byte for byte),
// in the order in which each first occurs among the lines ordered as QDbGetKonPerNp orders them,
// with the description and operator name of that first line. positiveSum sums the amounts above 0,
// negativeSum the others less the amounts of lines whose status begins with 'S'; amount sums every
// amount, lines counts the lines. Lines of a tax kind beginning with 'K' or 'k' are not summed;
// a single row marked leftOut, only when there are no other lines, carries them so that a caller
// can tell them from no lines at all. Codes differing only by trailing blanks make one row, as the
// lines read one by one.
struct OperatorPaymentSumRec {
    char sifra_np[11];
    char opis_np[41];
    char id_operater[11];
    char operater_ime[51];
    double positiveSum;
    double negativeSum;
    double amount;
    int32_t lines;
    int32_t leftOut;
};

// The sums of the lines QDbGetKonPerNp reads (OperatorPaymentSumRec rows).
// Error "Error reading kon_pernp_cursor :\n %s".
int QDbSumKonPerNp(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* firstClosing,
                   const char* lastClosing, const char* operatorCode, char* errText);
// The sums of the lines QDbGetKonPartNp reads (OperatorPaymentSumRec rows).
// Error "Error reading kon_partnp_cursor :\n %s".
int QDbSumKonPartNp(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode, char* errText);

// The operator's sales value per group and subgroup as QDbGetArhKnUpTav.
// Error "Error reading kon_knuptav_cursor :\n %s".
int QDbGetKonKnUpTav(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* operatorCode, char* errText);

// The lowest and highest archived receipt number of the operator in the closing created from
// timeFrom to timeTo ("hh:mm:ss", both inclusive) into first and last (at least 9 bytes each).
// 1 when both are 8 characters long; else 0 with both empty: a failure sets
// "Error QDbGetRacOdDo :\n %s", a window without receipts or numbers of another length leave
// errText empty.
int QDbGetRacOdDo(DbConnection* conn, const char* closing, const char* registerCode, const char* timeFrom,
                  const char* timeTo, char* first, char* last, const char* operatorCode, char* errText);

// Whole ReceiptPaymentRec rows of the operator in the closing whose receipt number lies from first
// to last, as QDbGetKonPerNp. Error "Error reading kon_partnp_cursor :\n %s".
int QDbGetKonPartNp(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode,
                    char* errText);

// Whole ReportItemRec lines (aktivna from 0) of the operator in the closing whose receipt number
// lies from first to last, by article code and price; a line without an article code is left out
// and the code arrives trimmed on both sides. Error "Error reading part_mstav_cursor :\n %s".
int QDbGetPartMStav(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode,
                    char* errText);

// ReceiptPaymentRec sums (sifra_np, opis_np, iznos) of the closing per payment method, voided lines
// left out; each row carries the closing (br_ulaz), the date text (vrijeme_kreiranja) and the
// register given. Error "Error reading group_arhnp_cursor :\n %s".
int QDbGetGroupArhNp(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                     const char* date, char* errText);

// The same rows for every day closing of the date (those QDbGetLstZakDan lists, in its order) in
// one statement, each closing's register, number and date text taken from the closing. Error
// "Error reading group_arhnp_cursor :\n %s".
int QDbGetDayGroupArhNp(DbConnection* conn, ListAnchor* list, const char* date, char* errText);

}  // namespace mirvex
