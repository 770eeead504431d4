#pragma once
// The registers' communication rows, table komunikacije: one row per cash register with its
// description, firm, active flag, log-on state and, for every master-data set the back office keeps
// for it, the date of the last change the register is to take over.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "platform/sql/record.h"

// One komunikacije row; fields 40 to 42 are the firm's, filled by the register list of the master
// data. Dates are "dd.mm.yyyy".
struct RegisterCommRec {
    char sifra_blagajne[11];
    char logirano[3];
    char opis_blagajne[101];  // 50 characters
    char prijenos[3];
    char prijenos_bezuvjetni[3];  // "1": its wholesale documents stay out of the inventory book
    char logirano_datum[16];
    char logirano_vrijeme[17];
    char katalog_1[16];
    char partneri_tob[16];
    char rajoni[16];
    char artikli[16];
    char rajoni_stolovi[16];
    char vrste_dokumenata[16];
    char podataka[16];
    char dflt_vd[16];
    char grupe[16];
    char mjesta_boniranja[16];
    char mjesta_troska[16];
    char katalog_0[16];
    char osnovni_nac_pla[16];
    char partneri[16];
    char zag_uvjeti[16];
    char st_uvjeti[16];
    char konobari[16];
    char klijenti_par[16];
    char nacin_placanja[16];
    char stolovi[16];
    char zag_log[16];
    char brzi_izbornik[16];
    char mt_partnera[16];
    char table_jedan[16];
    char table_dva[16];
    char table_tri[16];
    char table_cetiri[16];
    char table_pet[16];
    char operater[11];
    int32_t aktivna;
    char razlozi_storna[16];
    char razlozi_storna_gr[16];
    char sifra_ps[11];
    char opis_ps[260];
    char opis_ps2[260];
};

// The 39 columns of komunikacije in the record (fields 1 to 39).
inline constexpr sql::Field kRegisterCommFields[] = {
    sql::Col<&RegisterCommRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&RegisterCommRec::logirano>("logirano"),
    sql::TextCol<&RegisterCommRec::opis_blagajne>("opis_blagajne", 51),
    sql::Col<&RegisterCommRec::prijenos>("prijenos"),
    sql::Col<&RegisterCommRec::prijenos_bezuvjetni>("prijenos_bezuvjetni"),
    sql::DateCol<&RegisterCommRec::logirano_datum>("logirano_datum"),
    sql::TimeCol<&RegisterCommRec::logirano_vrijeme>("logirano_vrijeme"),
    sql::DateCol<&RegisterCommRec::katalog_1>("katalog_1"),
    sql::DateCol<&RegisterCommRec::partneri_tob>("partneri_tob"),
    sql::DateCol<&RegisterCommRec::rajoni>("rajoni"),
    sql::DateCol<&RegisterCommRec::artikli>("artikli"),
    sql::DateCol<&RegisterCommRec::rajoni_stolovi>("rajoni_stolovi"),
    sql::DateCol<&RegisterCommRec::vrste_dokumenata>("vrste_dokumenata"),
    sql::DateCol<&RegisterCommRec::podataka>("podataka"),
    sql::DateCol<&RegisterCommRec::dflt_vd>("dflt_vd"),
    sql::DateCol<&RegisterCommRec::grupe>("grupe"),
    sql::DateCol<&RegisterCommRec::mjesta_boniranja>("mjesta_boniranja"),
    sql::DateCol<&RegisterCommRec::mjesta_troska>("mjesta_troska"),
    sql::DateCol<&RegisterCommRec::katalog_0>("katalog_0"),
    sql::DateCol<&RegisterCommRec::osnovni_nac_pla>("osnovni_nac_pla"),
    sql::DateCol<&RegisterCommRec::partneri>("partneri"),
    sql::DateCol<&RegisterCommRec::zag_uvjeti>("zag_uvjeti"),
    sql::DateCol<&RegisterCommRec::st_uvjeti>("st_uvjeti"),
    sql::DateCol<&RegisterCommRec::konobari>("konobari"),
    sql::DateCol<&RegisterCommRec::klijenti_par>("klijenti_par"),
    sql::DateCol<&RegisterCommRec::nacin_placanja>("nacin_placanja"),
    sql::DateCol<&RegisterCommRec::stolovi>("stolovi"),
    sql::DateCol<&RegisterCommRec::zag_log>("zag_log"),
    sql::DateCol<&RegisterCommRec::brzi_izbornik>("brzi_izbornik"),
    sql::DateCol<&RegisterCommRec::mt_partnera>("mt_partnera"),
    sql::DateCol<&RegisterCommRec::table_jedan>("table_jedan"),
    sql::DateCol<&RegisterCommRec::table_dva>("table_dva"),
    sql::DateCol<&RegisterCommRec::table_tri>("table_tri"),
    sql::DateCol<&RegisterCommRec::table_cetiri>("table_cetiri"),
    sql::DateCol<&RegisterCommRec::table_pet>("table_pet"),
    sql::Col<&RegisterCommRec::operater>("operater"),
    sql::Col<&RegisterCommRec::aktivna>("aktivna"),
    sql::DateCol<&RegisterCommRec::razlozi_storna>("razlozi_storna"),
    sql::DateCol<&RegisterCommRec::razlozi_storna_gr>("razlozi_storna_gr"),
    sql::Col<&RegisterCommRec::sifra_ps>("sifra_ps"),
};

// Reads fields 1 to 39 of the register's row into rec; a register without a row leaves rec as it
// was and gives 1.
int QDbGetKomBlagajne(DbConnection* conn, RegisterCommRec* rec, const char* registerCode, char* errmsg);

// Reads the working register's description into the settings (OpisBlagajne); a missing row fails
// and keeps the previous text.
int QDbGetOpisBlagajne(DbConnection* conn, char* errmsg);

// Creates a register's first row with its log-on date, time and operator.
int QDbRegistration(DbConnection* conn, const char* registerCode, const char* description, const char* firmCode,
                    const char* date, const char* time, const char* operatorCode, char* errmsg);

// Creates the row of a new register code, or updates description, inventory-book flag, active flag
// and firm of an existing one.
int QDbSaveMkd(DbConnection* conn, const char* registerCode, const char* description, const char* firmCode,
               int32_t active, const char* noInventoryBook, char* errmsg);

// Stamps the last-change date ("dd.mm.yyyy") of the data set named by the key (one of the 26 keys
// of the data sets, compared exactly). An unknown key runs no statement and fails.
int QDbSaveUdateDate(DbConnection* conn, const char* date, const char* dataSetKey, const char* registerCode,
                     char* errmsg);

// The buffer holds a data-set key on entry and its last-change date on success (at least 16 bytes).
int QDbGetUdateDate(DbConnection* conn, char* keyInDateOut, size_t size, const char* registerCode, char* errmsg);
template <size_t N>
int QDbGetUdateDate(DbConnection* conn, char (&keyInDateOut)[N], const char* registerCode, char* errmsg) {
    static_assert(N >= 16, "the buffer receives a date text");
    return QDbGetUdateDate(conn, keyInDateOut, N, registerCode, errmsg);
}

int QDbSaveBlgOpis(DbConnection* conn, const char* registerCode, const char* description, int32_t active,
                   const char* firmCode, char* errmsg);

// Marks the register logged off (logirano "N").
int QDbUnregistration(DbConnection* conn, const char* registerCode, char* errmsg);

// out := " " followed by each register code of the firm and a blank (cut to the buffer).
int QDbGetMkdPossible(DbConnection* conn, char* out, size_t size, const char* firmCode, char* errmsg);

// 1 when the register has no daily receipt lines (its day is closed), else 0 with "Day is not ended !!".
int QDbIfZeEmpty(DbConnection* conn, const char* registerCode, char* errmsg);

// Sets the thirty last-change dates of the register back to 1 January 1901, so that the register
// takes every data set over again.
int QDbDateBack(DbConnection* conn, const char* registerCode, char* errmsg);
