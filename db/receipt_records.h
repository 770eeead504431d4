#pragma once
// The records the registers write for their sales receipts: the payment row of a receipt
// (iz_placanja for the current day, iz_placanja_arhiva once a day closing has filed it) and the
// receipt header (glava_dnevnih_racuna, glava_arhivskih_racuna). The day and archive tables of
// each pair have the same columns; archived rows carry the number of their day closing in br_ulaz.
//
// This header depends on the statement layer only, so that the schema can describe the tables
// with the same field tables.

#include <iterator>
#include <cstdint>

#include "db/record_fields.h"
#include "platform/sql/record.h"

// The first five characters (kind and two-digit year, "ZAK25") of the day closing whose receipts
// are on show. The receipt list of a day closing sets it; the archive reads of receipt headers,
// payments and lines keep to it, because a receipt number recurs from year to year. Empty at start:
// no archived row of a numbered closing matches then. One value under both of its names.
extern char ClosingPrefix[11];
extern char (&ArchiveDocPrefix)[11];

struct ReceiptPaymentRec {
    int32_t id;
    char vrijeme_kreiranja[16];  // date of the payment "dd.mm.yyyy"
    char sifra_np[11];           // payment method
    double iznos;
    char opis_np[41];
    char sifra_blagajne[11];
    char br_ulaz[25];  // the day closing: "ZAK", two digits of the year, serial
    char broj_racuna[22];
    char dnevni[16];
    char oznaka[31];
    char status[2];
    char sifra_vrste_poreza[6];
    char nosioc_za_his[20];
    char tip_kupca[6];
    char id_operater[11];
    char operater_ime[51];
    char oporezivo[6];  // "N": not taxable
    double m_pop;
    double m_iznos;
    char text_1[41];
    char text_2[21];
    double double_1;
    char sifra_fiskal[17];
    char opis_fiskal[41];
    double dTecaj;
    char opis_a[65];
    char opis_b[65];
    double dbl_a;
    double dbl_b;
    int32_t int_a;
};

inline constexpr sql::Field kReceiptPaymentFields[] = {
    sql::Col<&ReceiptPaymentRec::id>("id"),
    sql::DateCol<&ReceiptPaymentRec::vrijeme_kreiranja>("vrijeme_kreiranja"),
    sql::Col<&ReceiptPaymentRec::sifra_np>("sifra_np"),
    sql::Col<&ReceiptPaymentRec::iznos>("iznos"),
    sql::Col<&ReceiptPaymentRec::opis_np>("opis_np"),
    sql::Col<&ReceiptPaymentRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&ReceiptPaymentRec::br_ulaz>("br_ulaz"),
    sql::Col<&ReceiptPaymentRec::broj_racuna>("broj_racuna"),
    sql::Col<&ReceiptPaymentRec::dnevni>("dnevni"),
    sql::Col<&ReceiptPaymentRec::oznaka>("oznaka"),
    sql::Col<&ReceiptPaymentRec::status>("status"),
    sql::Col<&ReceiptPaymentRec::sifra_vrste_poreza>("sifra_vrste_poreza"),
    sql::Col<&ReceiptPaymentRec::nosioc_za_his>("nosioc_za_his"),
    sql::Col<&ReceiptPaymentRec::tip_kupca>("tip_kupca"),
    sql::Col<&ReceiptPaymentRec::id_operater>("id_operater"),
    sql::Col<&ReceiptPaymentRec::operater_ime>("operater_ime"),
    sql::Col<&ReceiptPaymentRec::oporezivo>("oporezivo"),
    sql::Col<&ReceiptPaymentRec::m_pop>("m_pop"),
    sql::Col<&ReceiptPaymentRec::m_iznos>("m_iznos"),
    sql::Col<&ReceiptPaymentRec::text_1>("text_1"),
    sql::Col<&ReceiptPaymentRec::text_2>("text_2"),
    sql::Col<&ReceiptPaymentRec::double_1>("double_1"),
    sql::Col<&ReceiptPaymentRec::sifra_fiskal>("sifra_fiskal"),
    sql::Col<&ReceiptPaymentRec::opis_fiskal>("opis_fiskal"),
    sql::Col<&ReceiptPaymentRec::dTecaj>("dTecaj"),
    sql::Col<&ReceiptPaymentRec::opis_a>("opis_a"),
    sql::Col<&ReceiptPaymentRec::opis_b>("opis_b"),
    sql::Col<&ReceiptPaymentRec::dbl_a>("dbl_a"),
    sql::Col<&ReceiptPaymentRec::dbl_b>("dbl_b"),
    sql::Col<&ReceiptPaymentRec::int_a>("int_a"),
};

static_assert(std::size(kReceiptPaymentFields) == 30);
static_assert(db::CountTextFields(kReceiptPaymentFields) == 21);
static_assert(db::CountFields(kReceiptPaymentFields, sql::Kind::Double) == 7);

struct ReceiptHeaderRec {
    int32_t id;
    char vrijeme_kreiranja[16];  // "hh:mm:ss"
    char sifra_blagajne[11];
    char opis_blagajne[51];
    char id_operatera[11];
    char ime_operatera[42];
    char sif_vreste[11];  // document type of the receipt
    char datum[16];       // "dd.mm.yyyy"
    char dnevni_racun[11];
    char arhivski_racun[21];  // the receipt number; key with the register
    char status_storna[2];    // "S": voided
    int32_t broj_stavaka;
    char stol[29];
    char opis_stola[29];
    char sifra_partnera[11];
    char maticni_broj[21];
    char opis_partnera[41];
    double iznos_racuna;
    double postotak_popusta;
    double iznos_popusta;
    double iznos_pdv;
    double iznos_pp;
    double total;
    char sifra_hotela[11];
    char broj_sobe[11];
    char sif_gosta[11];
    char ps_klienta[11];
    char id_klienta[11];
    char napomena[41];
    int32_t broj_gostiju;
    int32_t broj_osoblja;
    int32_t broj_kopija;
    double priznati_iznos;
    char mt_partnera[11];
    char mt_partnera_opis[51];
    char maticni_id_klienta[65];
    char sifra_np[11];
    char valuta_def[5];
    char valuta_dva[5];
    double tecaj;
    char br_ulaz[21];  // the day closing that filed the receipt
    char opis_np[51];
    char opis_vd[51];
    char dflt_vd[6];
    char vd_topli_obrok[6];
    char vt_text_ispis[256];
    char dflt_np[6];
    char dflt_iznos_np[11];
    char dflt_partner_np[6];
    char klient_ime[28];
    char klient_prezime[28];
    char klient_tip_p[32];
    int32_t dnevnik;
    char opis[11];
    char text[110];  // the partner's address line once a partner is attached
    char vd_obv_klient[3];
    char vd_obv_partner[3];
    char tip_klienta_id[35];
    char tip_klienta_opis[81];
    char praznik_id[35];  // the attached partner's OIB
    char praznik_opis[81];
    char next_id[64];
    char next_opis[81];
    char sif_grupe_storna[26];
    char sif_razloga_storna[26];
    char opis_razloga_storna[81];
    char id_operatera_izmjene[11];
    char opis_operatera_izmjene[42];
    char oznaka_racuna[3];  // receipt mark of a receipt with a buyer's OIB
    int32_t ceka_jir;
    char oib_operatera[21];
    char zki[41];
    char jir[41];
    char uuid[41];
    char id_posl_prostora[41];
    char oznaka_posl_prostora[21];
    char naziv_certifikata[65];
    char oib_certifikata[21];
    char br_racuna_storna[25];
    char opis_a[129];
    char opis_b[65];
    char opis_c[21];
    char opis_d[21];
    double dbl_a;
    double dbl_b;
    double dbl_c;
    double dbl_d;
    int32_t int_a;
    int32_t int_b;
};

inline constexpr sql::Field kReceiptHeaderFields[] = {
    sql::Col<&ReceiptHeaderRec::id>("id"),
    sql::TimeCol<&ReceiptHeaderRec::vrijeme_kreiranja>("vrijeme_kreiranja"),
    sql::Col<&ReceiptHeaderRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&ReceiptHeaderRec::opis_blagajne>("opis_blagajne"),
    sql::Col<&ReceiptHeaderRec::id_operatera>("id_operatera"),
    sql::Col<&ReceiptHeaderRec::ime_operatera>("ime_operatera"),
    sql::Col<&ReceiptHeaderRec::sif_vreste>("sif_vreste"),
    sql::DateCol<&ReceiptHeaderRec::datum>("datum"),
    sql::Col<&ReceiptHeaderRec::dnevni_racun>("dnevni_racun"),
    sql::Col<&ReceiptHeaderRec::arhivski_racun>("arhivski_racun"),
    sql::Col<&ReceiptHeaderRec::status_storna>("status_storna"),
    sql::Col<&ReceiptHeaderRec::broj_stavaka>("broj_stavaka"),
    sql::Col<&ReceiptHeaderRec::stol>("stol"),
    sql::Col<&ReceiptHeaderRec::opis_stola>("opis_stola"),
    sql::Col<&ReceiptHeaderRec::sifra_partnera>("sifra_partnera"),
    sql::Col<&ReceiptHeaderRec::maticni_broj>("maticni_broj"),
    sql::Col<&ReceiptHeaderRec::opis_partnera>("opis_partnera"),
    sql::Col<&ReceiptHeaderRec::iznos_racuna>("iznos_racuna"),
    sql::Col<&ReceiptHeaderRec::postotak_popusta>("postotak_popusta"),
    sql::Col<&ReceiptHeaderRec::iznos_popusta>("iznos_popusta"),
    sql::Col<&ReceiptHeaderRec::iznos_pdv>("iznos_pdv"),
    sql::Col<&ReceiptHeaderRec::iznos_pp>("iznos_pp"),
    sql::Col<&ReceiptHeaderRec::total>("total"),
    sql::Col<&ReceiptHeaderRec::sifra_hotela>("sifra_hotela"),
    sql::Col<&ReceiptHeaderRec::broj_sobe>("broj_sobe"),
    sql::Col<&ReceiptHeaderRec::sif_gosta>("sif_gosta"),
    sql::Col<&ReceiptHeaderRec::ps_klienta>("ps_klienta"),
    sql::Col<&ReceiptHeaderRec::id_klienta>("id_klienta"),
    sql::Col<&ReceiptHeaderRec::napomena>("napomena"),
    sql::Col<&ReceiptHeaderRec::broj_gostiju>("broj_gostiju"),
    sql::Col<&ReceiptHeaderRec::broj_osoblja>("broj_osoblja"),
    sql::Col<&ReceiptHeaderRec::broj_kopija>("broj_kopija"),
    sql::Col<&ReceiptHeaderRec::priznati_iznos>("priznati_iznos"),
    sql::Col<&ReceiptHeaderRec::mt_partnera>("mt_partnera"),
    sql::Col<&ReceiptHeaderRec::mt_partnera_opis>("mt_partnera_opis"),
    sql::Col<&ReceiptHeaderRec::maticni_id_klienta>("maticni_id_klienta"),
    sql::Col<&ReceiptHeaderRec::sifra_np>("sifra_np"),
    sql::Col<&ReceiptHeaderRec::valuta_def>("valuta_def"),
    sql::Col<&ReceiptHeaderRec::valuta_dva>("valuta_dva"),
    sql::Col<&ReceiptHeaderRec::tecaj>("tecaj"),
    sql::Col<&ReceiptHeaderRec::br_ulaz>("br_ulaz"),
    sql::Col<&ReceiptHeaderRec::opis_np>("opis_np"),
    sql::Col<&ReceiptHeaderRec::opis_vd>("opis_vd"),
    sql::Col<&ReceiptHeaderRec::dflt_vd>("dflt_vd"),
    sql::Col<&ReceiptHeaderRec::vd_topli_obrok>("vd_topli_obrok"),
    sql::Col<&ReceiptHeaderRec::vt_text_ispis>("vt_text_ispis"),
    sql::Col<&ReceiptHeaderRec::dflt_np>("dflt_np"),
    sql::Col<&ReceiptHeaderRec::dflt_iznos_np>("dflt_iznos_np"),
    sql::Col<&ReceiptHeaderRec::dflt_partner_np>("dflt_partner_np"),
    sql::Col<&ReceiptHeaderRec::klient_ime>("klient_ime"),
    sql::Col<&ReceiptHeaderRec::klient_prezime>("klient_prezime"),
    sql::Col<&ReceiptHeaderRec::klient_tip_p>("klient_tip_p"),
    sql::Col<&ReceiptHeaderRec::dnevnik>("dnevnik"),
    sql::Col<&ReceiptHeaderRec::opis>("opis"),
    sql::Col<&ReceiptHeaderRec::text>("text"),
    sql::Col<&ReceiptHeaderRec::vd_obv_klient>("vd_obv_klient"),
    sql::Col<&ReceiptHeaderRec::vd_obv_partner>("vd_obv_partner"),
    sql::Col<&ReceiptHeaderRec::tip_klienta_id>("tip_klienta_id"),
    sql::Col<&ReceiptHeaderRec::tip_klienta_opis>("tip_klienta_opis"),
    sql::Col<&ReceiptHeaderRec::praznik_id>("praznik_id"),
    sql::Col<&ReceiptHeaderRec::praznik_opis>("praznik_opis"),
    sql::Col<&ReceiptHeaderRec::next_id>("next_id"),
    sql::Col<&ReceiptHeaderRec::next_opis>("next_opis"),
    sql::Col<&ReceiptHeaderRec::sif_grupe_storna>("sif_grupe_storna"),
    sql::Col<&ReceiptHeaderRec::sif_razloga_storna>("sif_razloga_storna"),
    sql::Col<&ReceiptHeaderRec::opis_razloga_storna>("opis_razloga_storna"),
    sql::Col<&ReceiptHeaderRec::id_operatera_izmjene>("id_operatera_izmjene"),
    sql::Col<&ReceiptHeaderRec::opis_operatera_izmjene>("opis_operatera_izmjene"),
    sql::Col<&ReceiptHeaderRec::oznaka_racuna>("oznaka_racuna"),
    sql::Col<&ReceiptHeaderRec::ceka_jir>("ceka_jir"),
    sql::Col<&ReceiptHeaderRec::oib_operatera>("oib_operatera"),
    sql::Col<&ReceiptHeaderRec::zki>("zki"),
    sql::Col<&ReceiptHeaderRec::jir>("jir"),
    sql::Col<&ReceiptHeaderRec::uuid>("uuid"),
    sql::Col<&ReceiptHeaderRec::id_posl_prostora>("id_posl_prostora"),
    sql::Col<&ReceiptHeaderRec::oznaka_posl_prostora>("oznaka_posl_prostora"),
    sql::Col<&ReceiptHeaderRec::naziv_certifikata>("naziv_certifikata"),
    sql::Col<&ReceiptHeaderRec::oib_certifikata>("oib_certifikata"),
    sql::Col<&ReceiptHeaderRec::br_racuna_storna>("br_racuna_storna"),
    sql::Col<&ReceiptHeaderRec::opis_a>("opis_a"),
    sql::Col<&ReceiptHeaderRec::opis_b>("opis_b"),
    sql::Col<&ReceiptHeaderRec::opis_c>("opis_c"),
    sql::Col<&ReceiptHeaderRec::opis_d>("opis_d"),
    sql::Col<&ReceiptHeaderRec::dbl_a>("dbl_a"),
    sql::Col<&ReceiptHeaderRec::dbl_b>("dbl_b"),
    sql::Col<&ReceiptHeaderRec::dbl_c>("dbl_c"),
    sql::Col<&ReceiptHeaderRec::dbl_d>("dbl_d"),
    sql::Col<&ReceiptHeaderRec::int_a>("int_a"),
    sql::Col<&ReceiptHeaderRec::int_b>("int_b"),
};

static_assert(std::size(kReceiptHeaderFields) == 89);
static_assert(db::CountTextFields(kReceiptHeaderFields) == 68);
static_assert(db::CountFields(kReceiptHeaderFields, sql::Kind::Int32) == 9);

// Right-trim every text field in place: a final line break, then trailing blanks (StrTrimBy "R");
// leading blanks and tabs stay.
void TrimReceiptPaymentRec(ReceiptPaymentRec* rec);
void TrimReceiptHeaderRec(ReceiptHeaderRec* rec);
