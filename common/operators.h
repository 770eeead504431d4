#pragma once
// The operators of every register, table operateri: one row per operator and register. The same
// person keeps one 7-digit operator id (id_radnika) on every register he works on; his personal
// data are shared by those rows, the active flag belongs to each register.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One operateri row. Names hold their characters of Croatian text in two bytes each.
struct OperatorRec {
    int32_t id;
    char id_radnika[11];
    char sifra_blagajne[11];
    char sifra[35];        // login code
    char sifra_druga[35];  // second code of the double login
    char ime[81];
    char tip[2];  // access level, "A" administrator
    char mat_ime[69];
    char mat_prezime[69];
    char mat_broj[21];  // personal identification number (OIB)
    char key_operatera[41];  // rights letters
    char datum_dolaska[16];
    char datum_odlaska[16];
    char izmjena_sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kOperatorFields[] = {
    sql::Col<&OperatorRec::id>("id"),
    sql::Col<&OperatorRec::id_radnika>("id_radnika"),
    sql::Col<&OperatorRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&OperatorRec::sifra>("sifra"),
    sql::Col<&OperatorRec::sifra_druga>("sifra_druga"),
    sql::TextCol<&OperatorRec::ime>("ime", 41),
    sql::Col<&OperatorRec::tip>("tip"),
    sql::TextCol<&OperatorRec::mat_ime>("mat_ime", 35),
    sql::TextCol<&OperatorRec::mat_prezime>("mat_prezime", 35),
    sql::Col<&OperatorRec::mat_broj>("mat_broj"),
    sql::Col<&OperatorRec::key_operatera>("key_operatera"),
    sql::DateCol<&OperatorRec::datum_dolaska>("datum_dolaska"),
    sql::DateCol<&OperatorRec::datum_odlaska>("datum_odlaska"),
    sql::Col<&OperatorRec::izmjena_sifra_operatera>("izmjena_sifra_operatera"),
    sql::Col<&OperatorRec::promjenjivost>("promjenjivost"),
    sql::Col<&OperatorRec::aktivan>("aktivan"),
};

// The operator logged in (replaced by every permission prompt); all zero at start.
extern OperatorRec g_currentOperator;

// Operators of a register ordered by name; rows without a login code are left out. Appends.
int QDbGetOperateri(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// The same list for the register copy.
int QDbGetZukOper(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);

// The next free 7-digit operator id over all registers ("0000001" when there is none).
int QDbGetTemOper(DbConnection* conn, char (&outId)[16], char* errmsg);

// Results of the duplicate checks. Only kCodeFree lets a save go on: an error is never "free".
inline constexpr int kCodeFree = 100;
inline constexpr int kCodeUsed = 0;
inline constexpr int kCodeCheckError = 99;

// Is the login code used by another operator (another id) of the register? kCodeUsed gives that
// operator's register and name, with the error text "Error exist :\n %s".
int QDbBlgLogInCode(DbConnection* conn, const char* loginCode, const char* operatorId, const char* registerCode,
                    char (&outRegister)[11], char (&outName)[81], char* errmsg);
// Is the personal number used by another operator of the register?
int QDbDblLogInCode(DbConnection* conn, const char* personalNumber, const char* operatorId,
                    const char* registerCode, char (&outRegister)[11], char (&outName)[81], char* errmsg);
// Is the login code used by another operator on any register?
int QDbDblLogInCode2(DbConnection* conn, const char* loginCode, const char* operatorId, char (&outRegister)[11],
                     char (&outName)[81], char* errmsg);

// Looks for the person (rec's personal number) on another register than rec's. 1: found, the
// record holds that row; 0: not found or an error ("Error :\n %s"), the record unchanged.
int QDbGetOibOper(DbConnection* conn, OperatorRec* rec, char* errmsg);

// insert nonzero: a new row. Otherwise the personal data of the operator on every register and
// his active flag on rec's register.
int QDbSaveOperater(DbConnection* conn, const OperatorRec* rec, int32_t insert, char* errmsg);

// Inserts a new operator in one transaction. When another person (another personal number) holds
// rec's id by now, the next free id is taken instead and written into rec; the same person's id
// (a takeover from another register) stays.
int QDbInsertOperater(DbConnection* conn, OperatorRec* rec, char* errmsg);

// Copies a row to rec's register: inserted when the register lacks the id, else its codes, name,
// level, rights and active flag are updated.
int QDbUpdateInsertOper(DbConnection* conn, const OperatorRec* rec, char* errmsg);

namespace dbaccess {
struct WriteSpec;
}
// The same store under another writer's name and trace lines (the import's writer traces nothing).
int InsertOrUpdateOperator(const dbaccess::WriteSpec& spec, DbConnection* conn, const OperatorRec* rec, char* errmsg);

// Deletes the inactive operators of the register; 0 when there is none.
int QDbDelOperateri(DbConnection* conn, const char* registerCode, char* errmsg);
