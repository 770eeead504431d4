#pragma once
// Package articles: an article of a register's price list sold as one item and made of other
// articles. The package is a row of paketni_art with an id of its own (a decimal number as text,
// unique within the register); its components are rows of paketni_art_sast that point to it by that
// id. The package's code is also its price-list article (cjenici.sifra_robe).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One paketni_art row.
struct PackageArticleRec {
    char id[40];
    char sifra_blagajne[11];
    char ps[11];
    char mt[11];
    char sifra[17];
    char naziv[129];  // 64 characters
    char datum_aktivnosti_od[16];
    char datum_aktivnosti_do[16];
    char aktivan[3];  // "DA" for an active package
    char id_operatera[11];
    char vrijeme[17];
    char text_1[129];
    char text_2[129];
    double double_1;  // the package price as last computed
    double double_2;
    int32_t dnevnik_knjizenja;
    int32_t number;
};

inline constexpr sql::Field kPackageArticleFields[] = {
    sql::Col<&PackageArticleRec::id>("id"),
    sql::Col<&PackageArticleRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&PackageArticleRec::ps>("ps"),
    sql::Col<&PackageArticleRec::mt>("mt"),
    sql::Col<&PackageArticleRec::sifra>("sifra"),
    sql::TextCol<&PackageArticleRec::naziv>("naziv", 65),
    sql::DateCol<&PackageArticleRec::datum_aktivnosti_od>("datum_aktivnosti_od"),
    sql::DateCol<&PackageArticleRec::datum_aktivnosti_do>("datum_aktivnosti_do"),
    sql::Col<&PackageArticleRec::aktivan>("aktivan"),
    sql::Col<&PackageArticleRec::id_operatera>("id_operatera"),
    sql::Col<&PackageArticleRec::vrijeme>("vrijeme"),
    sql::Col<&PackageArticleRec::text_1>("text_1"),
    sql::Col<&PackageArticleRec::text_2>("text_2"),
    sql::Col<&PackageArticleRec::double_1>("double_1"),
    sql::Col<&PackageArticleRec::double_2>("double_2"),
    sql::Col<&PackageArticleRec::dnevnik_knjizenja>("dnevnik_knjizenja"),
    sql::Col<&PackageArticleRec::number>("number"),
};

// One paketni_art_sast row.
struct PackageComponentRec {
    int32_t id;
    char id_paketni_art[40];
    char sifra_blagajne[11];
    char ps[11];
    char mt[11];
    char sifra[17];
    char naziv[129];  // 64 characters, the price-list name of the article
    double kolicina;
    double cijena;
    char aktivan[3];
    char id_operatera[11];
    char vrijeme[17];
    char text_1[129];
    double double_1;
    int32_t dnevnik_knjizenja;
    int32_t number;
};

inline constexpr sql::Field kPackageComponentFields[] = {
    sql::Col<&PackageComponentRec::id>("id"),
    sql::Col<&PackageComponentRec::id_paketni_art>("id_paketni_art"),
    sql::Col<&PackageComponentRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&PackageComponentRec::ps>("ps"),
    sql::Col<&PackageComponentRec::mt>("mt"),
    sql::Col<&PackageComponentRec::sifra>("sifra"),
    sql::TextCol<&PackageComponentRec::naziv>("naziv", 65),
    sql::Col<&PackageComponentRec::kolicina>("kolicina"),
    sql::Col<&PackageComponentRec::cijena>("cijena"),
    sql::Col<&PackageComponentRec::aktivan>("aktivan"),
    sql::Col<&PackageComponentRec::id_operatera>("id_operatera"),
    sql::Col<&PackageComponentRec::vrijeme>("vrijeme"),
    sql::Col<&PackageComponentRec::text_1>("text_1"),
    sql::Col<&PackageComponentRec::double_1>("double_1"),
    sql::Col<&PackageComponentRec::dnevnik_knjizenja>("dnevnik_knjizenja"),
    sql::Col<&PackageComponentRec::number>("number"),
};

// Every text field: a final line break and the trailing blanks go.
void TrimPackageArticleRec(PackageArticleRec* rec);
void TrimPackageComponentRec(PackageComponentRec* rec);

// The register's packages in numeric id order ("9" before "10"). Appends.
int QDbGetPakArtikli(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// The components of one package by article code. Appends.
int QDbGetPakArtSast(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* packageId,
                     char* errmsg);
// The id of a new package of the register: one above the highest numeric id, "1" when none.
int QDbNextPakArtId(DbConnection* conn, const char* registerCode, char (&outId)[40], char* errmsg);
// Insert a package (with its id) and a component (the server numbers it).
int QDbSavePakArtikli(DbConnection* conn, const PackageArticleRec* rec, char* errmsg);
int QDbSavePakArtSast(DbConnection* conn, const PackageComponentRec* rec, char* errmsg);
// Write code, name and activity dates to the package with the record's register and id; code,
// name, quantity and price to the component with the record's id. No such row changes nothing.
int QDbUpdatePackArt(DbConnection* conn, const PackageArticleRec* rec, char* errmsg);
int QDbUpdateSastPak(DbConnection* conn, const PackageComponentRec* rec, char* errmsg);
// Writes the record's name into every component of the register with its article code.
int QDbUpdateSast(DbConnection* conn, const PackageComponentRec* rec, char* errmsg);
// Writes the package price into every price-list row of the register with the article code.
int QDbSavePacketPrice(DbConnection* conn, const char* articleCode, const char* registerCode, double price,
                       char* errmsg);
// Deletes the package's price-list rows, the package and its components, all or none.
int QDbDelPaketArt(DbConnection* conn, const char* articleCode, const char* registerCode,
                   const char* packageId, char* errmsg);
// Deletes one component of one package.
int QDbDelSastav(DbConnection* conn, const char* articleCode, const char* registerCode, const char* packageId,
                 char* errmsg);
