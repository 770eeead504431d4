#pragma once
// The item row: one record for the 70 columns that cjenici (price lists), komponente (components),
// komponente_stavke (component document lines), stavke_dokumenata (goods and wholesale document
// lines, archived receipt lines) and dnevni_racuni (receipt lines of the current day) have in the
// same order. A full read fills every field; a partial query fills the fields of the columns it
// selects and leaves the others cleared.
//
// The report program reads the same columns into ReportItemRec, whose opis_popusta holds 31
// characters instead of 33.
//
// This header depends on the statement layer only, so that the schema can describe the five
// tables with the same field table.

#include <array>
#include <cstddef>
#include <cstdint>

#include "db/record_fields.h"
#include "platform/sql/record.h"

template <size_t DiscountTextSize>
struct ItemLayout {
    int32_t id;
    char sifra_robe[17];
    char roba[26];
    char roba_duzi_naziv[51];
    char ean_upc[17];
    char broj_ulaza[21];  // the document of a line; its first three characters are the kind
    char datum_promjene[16];  // "dd.mm.yyyy"
    char sifra_objekta[11];
    char sifra_mjesta_troska[11];
    char sifra_cjenika[11];
    char tip_robe[6];
    char sifra_blagajne[11];
    char broj_racuna[25];
    char sifra_partnera[11];
    char sifra_operatera[11];
    int32_t dnevnik_knjizenja;  // in document lines the posting date as yyyymmdd
    double kolicina;
    double ulazna_kolicina;
    char jedinica_mjere[6];
    int32_t broj_decimala;
    char tarifa[6];
    char tarifna_grupa[11];
    double cijena_nabave;
    double postotak;
    double rabat_ulaz_izlaz;
    double zav_trosak_dobavljaca;
    double zav_trosak_kupca;
    double marza;
    double porezna_osnovica;
    double posto_poreza;
    double posto_potrosnje;
    double prodajna;
    double cijena_dva;
    double cijena_popusta;
    double stanje_zaliha;
    double kalo;
    double tara;
    char knjizio[21];
    char knjizio_arhiva[21];
    int32_t prioritet_popusta;  // in document lines the position of the line
    char sifra_nacina_placanja[6];
    char sifra_vraste_poreza[6];  // the column is spelled so
    char tip_racuna[6];
    char dnevni[21];  // "NAR" in a receipt line: left out of the receipt sums
    char naziv_valute_dva[6];
    double tecaj_valute_dva;
    char ima_normativ[6];  // "DA" or "NE"; queries test the first character only
    int32_t aktivna;
    char mj_boniranja[11];
    char za_datum[16];  // "dd.mm.yyyy"
    char vrijeme[16];
    char opis[51];
    char ps[11];
    char plu[17];
    double cijena_pr;
    char vaga[6];
    double nak_jedinicna_cijena;
    int32_t nak_broj_komada;
    char stol[25];
    char sif_pod[6];
    char sif_gr[21];  // 'T...' trade goods ("TU" services, "TB" merchandise), else products
    char vrijednost[17];
    char sif_nac_gru[6];
    char opis_popusta[DiscountTextSize];
    int32_t grupa_ponude;  // 7 on the lines of a booked order
    int32_t sif_nom;
    char opis_sif_nom[41];
    char indikator_art[4];
    double broj_dodataka;
    char vrste_popusta[11];
};

using ItemRec = ItemLayout<34>;
using ReportItemRec = ItemLayout<32>;

// The 70 columns in column order. datum_promjene and za_datum travel as "dd.mm.yyyy"; vrijeme is
// a plain text.
template <class R>
constexpr std::array<sql::Field, 70> ItemFieldTable() {
    return {{
        sql::Col<&R::id>("id"),
        sql::Col<&R::sifra_robe>("sifra_robe"),
        sql::Col<&R::roba>("roba"),
        sql::Col<&R::roba_duzi_naziv>("roba_duzi_naziv"),
        sql::Col<&R::ean_upc>("ean_upc"),
        sql::Col<&R::broj_ulaza>("broj_ulaza"),
        sql::DateCol<&R::datum_promjene>("datum_promjene"),
        sql::Col<&R::sifra_objekta>("sifra_objekta"),
        sql::Col<&R::sifra_mjesta_troska>("sifra_mjesta_troska"),
        sql::Col<&R::sifra_cjenika>("sifra_cjenika"),
        sql::Col<&R::tip_robe>("tip_robe"),
        sql::Col<&R::sifra_blagajne>("sifra_blagajne"),
        sql::Col<&R::broj_racuna>("broj_racuna"),
        sql::Col<&R::sifra_partnera>("sifra_partnera"),
        sql::Col<&R::sifra_operatera>("sifra_operatera"),
        sql::Col<&R::dnevnik_knjizenja>("dnevnik_knjizenja"),
        sql::Col<&R::kolicina>("kolicina"),
        sql::Col<&R::ulazna_kolicina>("ulazna_kolicina"),
        sql::Col<&R::jedinica_mjere>("jedinica_mjere"),
        sql::Col<&R::broj_decimala>("broj_decimala"),
        sql::Col<&R::tarifa>("tarifa"),
        sql::Col<&R::tarifna_grupa>("tarifna_grupa"),
        sql::Col<&R::cijena_nabave>("cijena_nabave"),
        sql::Col<&R::postotak>("postotak"),
        sql::Col<&R::rabat_ulaz_izlaz>("rabat_ulaz_izlaz"),
        sql::Col<&R::zav_trosak_dobavljaca>("zav_trosak_dobavljaca"),
        sql::Col<&R::zav_trosak_kupca>("zav_trosak_kupca"),
        sql::Col<&R::marza>("marza"),
        sql::Col<&R::porezna_osnovica>("porezna_osnovica"),
        sql::Col<&R::posto_poreza>("posto_poreza"),
        sql::Col<&R::posto_potrosnje>("posto_potrosnje"),
        sql::Col<&R::prodajna>("prodajna"),
        sql::Col<&R::cijena_dva>("cijena_dva"),
        sql::Col<&R::cijena_popusta>("cijena_popusta"),
        sql::Col<&R::stanje_zaliha>("stanje_zaliha"),
        sql::Col<&R::kalo>("kalo"),
        sql::Col<&R::tara>("tara"),
        sql::Col<&R::knjizio>("knjizio"),
        sql::Col<&R::knjizio_arhiva>("knjizio_arhiva"),
        sql::Col<&R::prioritet_popusta>("prioritet_popusta"),
        sql::Col<&R::sifra_nacina_placanja>("sifra_nacina_placanja"),
        sql::Col<&R::sifra_vraste_poreza>("sifra_vraste_poreza"),
        sql::Col<&R::tip_racuna>("tip_racuna"),
        sql::Col<&R::dnevni>("dnevni"),
        sql::Col<&R::naziv_valute_dva>("naziv_valute_dva"),
        sql::Col<&R::tecaj_valute_dva>("tecaj_valute_dva"),
        sql::Col<&R::ima_normativ>("ima_normativ"),
        sql::Col<&R::aktivna>("aktivna"),
        sql::Col<&R::mj_boniranja>("mj_boniranja"),
        sql::DateCol<&R::za_datum>("za_datum"),
        sql::Col<&R::vrijeme>("vrijeme"),
        sql::Col<&R::opis>("opis"),
        sql::Col<&R::ps>("ps"),
        sql::Col<&R::plu>("plu"),
        sql::Col<&R::cijena_pr>("cijena_pr"),
        sql::Col<&R::vaga>("vaga"),
        sql::Col<&R::nak_jedinicna_cijena>("nak_jedinicna_cijena"),
        sql::Col<&R::nak_broj_komada>("nak_broj_komada"),
        sql::Col<&R::stol>("stol"),
        sql::Col<&R::sif_pod>("sif_pod"),
        sql::Col<&R::sif_gr>("sif_gr"),
        sql::Col<&R::vrijednost>("vrijednost"),
        sql::Col<&R::sif_nac_gru>("sif_nac_gru"),
        sql::Col<&R::opis_popusta>("opis_popusta"),
        sql::Col<&R::grupa_ponude>("grupa_ponude"),
        sql::Col<&R::sif_nom>("sif_nom"),
        sql::Col<&R::opis_sif_nom>("opis_sif_nom"),
        sql::Col<&R::indikator_art>("indikator_art"),
        sql::Col<&R::broj_dodataka>("broj_dodataka"),
        sql::Col<&R::vrste_popusta>("vrste_popusta"),
    }};
}

inline constexpr auto kItemFields = ItemFieldTable<ItemRec>();
inline constexpr auto kReportItemFields = ItemFieldTable<ReportItemRec>();

static_assert(db::CountTextFields(kItemFields) == 41);
static_assert(db::CountFields(kItemFields, sql::Kind::Int32) == 8);
static_assert(db::CountFields(kItemFields, sql::Kind::Double) == 21);

// Right-trims every text field in place: a final line feed (with a carriage return before it),
// then trailing blanks (StrTrimBy "R"); leading blanks and tabs stay.
void TrimItemRec(ItemRec* rec);
void TrimItemRec(ReportItemRec* rec);
