#pragma once
// Business units (firms, table poslovni_sub) and the registers of their cost centres (mjesto_troska):
// the firm list, a new firm with the next code, the change of a firm, and the lookups that answer
// which cost centre and which register to work with for a firm. The cost centres of a firm carry an
// activity code (djelatnost: "T" trade, empty otherwise), a default register (blg_dflt) and a
// blank-separated list of the registers that may work in them (blg_possible).
//
// The lookups of one cost centre or register give: 0 read error; 1 the preferred cost centre or
// register was found; 2 rows were found and the first one taken (QDbGetMkdForPs: the register is not
// among the firm's registers); 3 the firm has no matching cost centre. 0 and 3 come with errmsg.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One poslovni_sub row. Names, addresses and free texts hold Croatian letters in two bytes each.
struct BusinessUnitRec {
    int32_t id;
    char sifra_ps[11];  // the decimal text of a number
    char opis_ps[519];  // name and place (259 characters)
    char opis_ps2[519];
    char naziv[279];
    char adresa[279];
    char mjesto[279];
    char broj_poste[81];
    char kon_osobe[519];
    char text_1[519];  // the firm dialog keeps the tax numbers and the second IBAN here
    char text_2[519];
    char mt_g[11];
    char mt_t[11];  // type of bill (R1, R2)
    char bl_g[11];
    char bl_t[11];
    double number_1;
    double number_2;
    char datum[16];
    char operater_id[11];
    char operater_ime[101];  // the firm dialog keeps the first IBAN here
    char status[2];
    int32_t aktivan;
    int32_t promjenjiv;
};

inline constexpr sql::Field kBusinessUnitFields[] = {
    sql::Col<&BusinessUnitRec::id>("id"),
    sql::Col<&BusinessUnitRec::sifra_ps>("sifra_ps"),
    sql::TextCol<&BusinessUnitRec::opis_ps>("opis_ps", 260),
    sql::TextCol<&BusinessUnitRec::opis_ps2>("opis_ps2", 260),
    sql::TextCol<&BusinessUnitRec::naziv>("naziv", 140),
    sql::TextCol<&BusinessUnitRec::adresa>("adresa", 140),
    sql::TextCol<&BusinessUnitRec::mjesto>("mjesto", 140),
    sql::TextCol<&BusinessUnitRec::broj_poste>("broj_poste", 41),
    sql::TextCol<&BusinessUnitRec::kon_osobe>("kon_osobe", 260),
    sql::TextCol<&BusinessUnitRec::text_1>("text_1", 260),
    sql::TextCol<&BusinessUnitRec::text_2>("text_2", 260),
    sql::Col<&BusinessUnitRec::mt_g>("mt_g"),
    sql::Col<&BusinessUnitRec::mt_t>("mt_t"),
    sql::Col<&BusinessUnitRec::bl_g>("bl_g"),
    sql::Col<&BusinessUnitRec::bl_t>("bl_t"),
    sql::Col<&BusinessUnitRec::number_1>("number_1"),
    sql::Col<&BusinessUnitRec::number_2>("number_2"),
    sql::DateCol<&BusinessUnitRec::datum>("datum"),
    sql::Col<&BusinessUnitRec::operater_id>("operater_id"),
    sql::TextCol<&BusinessUnitRec::operater_ime>("operater_ime", 51),
    sql::Col<&BusinessUnitRec::status>("status"),
    sql::Col<&BusinessUnitRec::aktivan>("aktivan"),
    sql::Col<&BusinessUnitRec::promjenjiv>("promjenjiv"),
};

// Appends every firm, active or not, ordered by code.
int QDbGetPs(DbConnection* conn, ListAnchor* list, char* errmsg);
// Gives the record the next code (numeric order: "10" follows "9") and inserts it; the record then
// holds its code and its new id.
int QDbInsPoslSub(DbConnection* conn, BusinessUnitRec* rec, char* errmsg);
// Writes every field of the firm with the record's id; an id without a row fails.
int QDbUpdatePoslSub(DbConnection* conn, const BusinessUnitRec* rec, char* errmsg);

// Widths of the lookup outputs.
inline constexpr int kCostCentreCodeSize = 11;
inline constexpr int kCostCentreOpisSize = 139;
inline constexpr int kRegisterListSize = 260;
inline constexpr int kRegisterOpisSize = 51;

// The cost centre of the firm (of one activity unless qparams.bJointMt): the preferred one when the
// firm has it, else the first. Changes no program-wide value.
int QDbGetMtForPs(DbConnection* conn, const char* preferredCode, const char* activity, const char* unitCode,
                  char (&outCode)[kCostCentreCodeSize], char (&outOpis)[kCostCentreOpisSize],
                  char (&outDefault)[11], char (&outPossible)[kRegisterListSize], char* errmsg);

// The default register of the firm's cost centres of one activity: the preferred register when one
// of them has it as default, else the first non-empty default. It becomes the working register
// (with its description); when every default is empty the result is 2 with an empty register and
// the working register stays as it was.
int QDbCheckMkdInPs(DbConnection* conn, const char* preferredRegister, const char* activity, const char* unitCode,
                    char (&outRegister)[11], char (&outOpis)[kRegisterOpisSize], char* errmsg);

// Is the register one of the possible registers of the firm's cost centres (whole codes: "1" is not
// in "11 12")? 1: it is, and it becomes the working register; 2: it is not (empty output, working
// register unchanged); 3: the firm has no cost centre.
int QDbGetMkdForPs(DbConnection* conn, const char* registerCode, const char* unitCode, char (&outRegister)[11],
                   char (&outOpis)[kRegisterOpisSize], char* errmsg);

// The first non-empty default register of the firm's cost centres (of one activity), copied into
// the register (the main screen passes the working register). 0 when there is none; the register
// is then left as it was.
int QDbChangePsActBlg(DbConnection* conn, char (&ioRegister)[11], const char* unitCode, char* errmsg);
int QDbChDjelPsActBlg(DbConnection* conn, char (&ioRegister)[11], const char* unitCode, const char* activity,
                      char* errmsg);
