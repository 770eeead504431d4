#pragma once
// Cost centres (table mjesto_troska): the units in which stock, purchases and sales are accounted.
// Each belongs to a firm (sif_ps, poslovni_sub), carries an activity code ("T" trade, empty
// otherwise), a default register and the blank-separated list of the registers that may work in it.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One mjesto_troska row followed by the two descriptions of its firm (filled by QDbGetMt only).
// Names, addresses and notes hold Croatian letters in two bytes each.
struct CostCentreRec {
    int32_t id;
    char sifra[11];
    char sifra_blagajne[11];
    char opis[139];  // 69 characters
    char sif_ps[11];
    char blg_dflt[11];
    char blg_possible[260];
    char naziv[279];
    char adresa[279];
    char mjesto[279];
    char broj_poste[41];
    char kon_osobe[519];
    char note_1[519];
    char note_2[519];
    char text_1[81];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
    char djelatnost[2];
    char opis_ps[519];
    char opis_ps2[519];
};

// The 21 columns of mjesto_troska.
inline constexpr sql::Field kCostCentreFields[] = {
    sql::Col<&CostCentreRec::id>("id"),
    sql::Col<&CostCentreRec::sifra>("sifra"),
    sql::Col<&CostCentreRec::sifra_blagajne>("sifra_blagajne"),
    sql::TextCol<&CostCentreRec::opis>("opis", 70),
    sql::Col<&CostCentreRec::sif_ps>("sif_ps"),
    sql::Col<&CostCentreRec::blg_dflt>("blg_dflt"),
    sql::Col<&CostCentreRec::blg_possible>("blg_possible"),
    sql::TextCol<&CostCentreRec::naziv>("naziv", 140),
    sql::TextCol<&CostCentreRec::adresa>("adresa", 140),
    sql::TextCol<&CostCentreRec::mjesto>("mjesto", 140),
    sql::Col<&CostCentreRec::broj_poste>("broj_poste"),
    sql::TextCol<&CostCentreRec::kon_osobe>("kon_osobe", 260),
    sql::TextCol<&CostCentreRec::note_1>("note_1", 260),
    sql::TextCol<&CostCentreRec::note_2>("note_2", 260),
    sql::TextCol<&CostCentreRec::text_1>("text_1", 41),
    sql::DateCol<&CostCentreRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&CostCentreRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&CostCentreRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&CostCentreRec::promjenjivost>("promjenjivost"),
    sql::Col<&CostCentreRec::aktivan>("aktivan"),
    sql::Col<&CostCentreRec::djelatnost>("djelatnost"),
};

// Every cost centre by code (text order: "10" before "2") with its firm's descriptions (empty when
// the firm is missing). The int argument is not read. Appends.
int QDbGetMt(DbConnection* conn, ListAnchor* list, int32_t unused, char* errmsg);
// Inserts a new cost centre; a code that exists (trailing blanks aside) is refused with
// "Error šifra mjesta troška ??".
int QDbSaveMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg);
// Writes every field but the code to the cost centre with the record's code; none fails.
int QDbUpdateMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg);
// Removes the register from every cost centre: as default register and as a whole word of the
// possible registers (its first occurrence). Only changed rows are written, all or none.
int QDbChBlgAndRemFroMt(DbConnection* conn, const char* registerCode, char* errmsg);
// The import's insert, without the existence test and without trace lines.
int QDbInsMjestTro(DbConnection* conn, const CostCentreRec* rec, char* errmsg);
