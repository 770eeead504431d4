#pragma once
// The writers that only the master-data import from the central system uses. The import deletes a
// register's rows of a table, begins one transaction, sets the connection's caller-owns flag and
// stores the central rows one by one: a refused row returns 0, its statement undone alone
// (tolerant_statements.h), and the import goes on with the next one, then commits. Nothing here
// writes a trace line: operator codes and the clients' PIN sums are stored as the registers and the
// central system read them and never reach the trace.

#include <cstdint>

#include "common/db_connection.h"
#include "common/operators.h"
#include "platform/sql/record.h"

// One partneri_tob row.
struct PartnerTobRec {
    int32_t id;
    char sifra[16];
    char sifra_blagajne[11];
    char naziv[81];  // 40 characters
    char od_dat_vazenja[16];
    char do_dat_vazenja[16];
    double cijena;
    char indikator_artikla[11];
    double br_dod;
    double br_bona;  // number of vouchers
    char sifra_partnera[11];
    double cijena_vege;
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kPartnerTobFields[] = {
    sql::Col<&PartnerTobRec::id>("id"),
    sql::Col<&PartnerTobRec::sifra>("sifra"),
    sql::Col<&PartnerTobRec::sifra_blagajne>("sifra_blagajne"),
    sql::TextCol<&PartnerTobRec::naziv>("naziv", 41),
    sql::DateCol<&PartnerTobRec::od_dat_vazenja>("od_dat_vazenja"),
    sql::DateCol<&PartnerTobRec::do_dat_vazenja>("do_dat_vazenja"),
    sql::Col<&PartnerTobRec::cijena>("cijena"),
    sql::Col<&PartnerTobRec::indikator_artikla>("indikator_artikla"),
    sql::Col<&PartnerTobRec::br_dod>("br_dod"),
    sql::Col<&PartnerTobRec::br_bona>("br_bona"),
    sql::Col<&PartnerTobRec::sifra_partnera>("sifra_partnera"),
    sql::Col<&PartnerTobRec::cijena_vege>("cijena_vege"),
    sql::DateCol<&PartnerTobRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&PartnerTobRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&PartnerTobRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&PartnerTobRec::promjenjivost>("promjenjivost"),
    sql::Col<&PartnerTobRec::aktivan>("aktivan"),
};

// One klijenti_par row: a client of a partner.
struct ClientRec {
    int32_t id;
    char id_dva[41];
    char sifra_blagajne[11];
    char ime[49];  // 24 characters
    char prezime[49];
    char opis[161];  // 80 characters
    char maticni_broj[21];
    char maticni_id[64];
    char sif_partnera[11];
    char sif_mt[11];
    char datum_aktivnosti_od[16];
    char datum_aktivnosti_do[16];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
    char klient_tip_p[31];
    char pin_md5sum[64];  // as the central system delivers it
};

inline constexpr sql::Field kClientFields[] = {
    sql::Col<&ClientRec::id>("id"),
    sql::Col<&ClientRec::id_dva>("id_dva"),
    sql::Col<&ClientRec::sifra_blagajne>("sifra_blagajne"),
    sql::TextCol<&ClientRec::ime>("ime", 25),
    sql::TextCol<&ClientRec::prezime>("prezime", 25),
    sql::TextCol<&ClientRec::opis>("opis", 81),
    sql::Col<&ClientRec::maticni_broj>("maticni_broj"),
    sql::Col<&ClientRec::maticni_id>("maticni_id"),
    sql::Col<&ClientRec::sif_partnera>("sif_partnera"),
    sql::Col<&ClientRec::sif_mt>("sif_mt"),
    sql::DateCol<&ClientRec::datum_aktivnosti_od>("datum_aktivnosti_od"),
    sql::DateCol<&ClientRec::datum_aktivnosti_do>("datum_aktivnosti_do"),
    sql::DateCol<&ClientRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&ClientRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&ClientRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&ClientRec::promjenjivost>("promjenjivost"),
    sql::Col<&ClientRec::aktivan>("aktivan"),
    sql::Col<&ClientRec::klient_tip_p>("klient_tip_p"),
    sql::Col<&ClientRec::pin_md5sum>("pin_md5sum"),
};

// One mt_partnera row: a cost centre of a partner.
struct PartnerCostCentreRec {
    int32_t id;
    char sif_partnera[11];
    char sifra_blagajne[11];
    char sif_sjedista[11];  // seat code
    char sif_mt[11];
    char opis[101];  // 50 characters
    char datum_po_vaz[16];
    char datum_pres_vaz[16];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kPartnerCostCentreFields[] = {
    sql::Col<&PartnerCostCentreRec::id>("id"),
    sql::Col<&PartnerCostCentreRec::sif_partnera>("sif_partnera"),
    sql::Col<&PartnerCostCentreRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&PartnerCostCentreRec::sif_sjedista>("sif_sjedišta"),
    sql::Col<&PartnerCostCentreRec::sif_mt>("sif_mt"),
    sql::TextCol<&PartnerCostCentreRec::opis>("opis", 51),
    sql::DateCol<&PartnerCostCentreRec::datum_po_vaz>("datum_po_vaz"),
    sql::DateCol<&PartnerCostCentreRec::datum_pres_vaz>("datum_pres_vaz"),
    sql::DateCol<&PartnerCostCentreRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&PartnerCostCentreRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&PartnerCostCentreRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&PartnerCostCentreRec::promjenjivost>("promjenjivost"),
    sql::Col<&PartnerCostCentreRec::aktivan>("aktivan"),
};

// One klijenti_tipovi row: a client type.
struct ClientTypeRec {
    int32_t id;
    char id_tipovi_klienta[31];
    char sifra_blagajne[11];
    char opis[161];  // 80 characters
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kClientTypeFields[] = {
    sql::Col<&ClientTypeRec::id>("id"),
    sql::Col<&ClientTypeRec::id_tipovi_klienta>("id_tipovi_klienta"),
    sql::Col<&ClientTypeRec::sifra_blagajne>("sifra_blagajne"),
    sql::TextCol<&ClientTypeRec::opis>("opis", 81),
    sql::DateCol<&ClientTypeRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&ClientTypeRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&ClientTypeRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&ClientTypeRec::promjenjivost>("promjenjivost"),
    sql::Col<&ClientTypeRec::aktivan>("aktivan"),
};

// Inserts the operator when his register lacks his worker id; otherwise updates his codes, name,
// level, rights and active flag there (personal data and dates stay).
int QDbSaveOperateri(DbConnection* conn, const OperatorRec* rec, char* errmsg);

// Plain inserts of the record as it stands.
int QDbSavePartneriTob(DbConnection* conn, const PartnerTobRec* rec, char* errmsg);
int QDbSaveKlientiPar(DbConnection* conn, const ClientRec* rec, char* errmsg);
int QDbSaveMtPartnera(DbConnection* conn, const PartnerCostCentreRec* rec, char* errmsg);
// A client type the register already has is refused.
int QDbSaveKlientiTip(DbConnection* conn, const ClientTypeRec* rec, char* errmsg);
