#pragma once
// The document header: one record for the 53 columns of glava_dokumenta (orders, goods receipts,
// wholesale invoices and offers, day closings) and of komponente_glava (component documents),
// which have the same columns in the same order. Every header reader fills it column by column,
// every header writer takes its values from it.
//
// The report program reads the same columns into ReportDocHeaderRec, whose description text_jedan
// holds 40 characters instead of 259.
//
// This header depends on the statement layer only, so that the schema can describe the two
// tables with the same field table.

#include <array>
#include <cstddef>
#include <cstdint>

#include "db/record_fields.h"
#include "platform/sql/record.h"

template <size_t DescriptionSize>
struct DocHeaderLayout {
    int32_t id;
    char sifra_mjesta_troska[11];  // cost centre: the key of component and goods documents
    char sifra_blagajne[11];       // register: the key of orders, wholesale documents, day closings
    char sifra_objekta[11];
    char datum_promjene[16];  // document date "dd.mm.yyyy"; the lists order and filter by it
    char datum_upisa[16];
    char datum_narudzbe[16];
    char datum_racuna[16];
    char vrijeme[16];  // "hh:mm:ss"
    char broj_dostavnice[41];
    char broj_fakture[41];  // also the link of a transfer to another cost centre
    char broj_narudzbe[41];
    char sifra_partnera[11];
    char naziv_partnera[41];
    int32_t dnevnik;  // the document date as the integer yyyymmdd
    char broj_ulaza[21];  // the document number: kind, two digits of the year, serial
    char sifra_vrste_dokumenta[11];
    char sifra_nacina_placanja[11];
    char sifra_vrste_poreza[7];
    char maticni_broj[21];
    char tip_racuna[6];  // "R1", "R2", "INT" or "0R"
    char vezni_dokument[21];
    int32_t rok_placanja;
    double vri_nabave;
    double vri_rabata;
    double vri_ztd;
    double vri_ztk;
    double vri_marze;
    double vri_por_osnove;
    double vri_maloprodaje;
    double vri_bez_poreza;
    double vri_rabata_izlaz;
    double vri_poreza;
    double vri_potrosnje;
    double vri_trosarine;
    double vri_popusta;
    double vri_priznati_iznis;
    char sifra_hotela[7];
    char broj_sobe[11];
    char sifra_podkupca[11];
    char naziv_podkupca[41];
    char maticni_id_podkupca[21];
    char mt_partnera[21];
    char opis_mt_partnera[41];
    char sifra_drzave[4];
    char text_jedan[DescriptionSize];
    char text_dva[41];  // processing mark, see below
    int32_t int_jedan;
    double dec_jedan;
    char sifra_operatera[11];
    char opis_operatera[51];
    int32_t promjenjivost;  // kDocOpen / kDocFinished
    char status_knjizenja[2];  // "1" once exported to the central system
};

using DocHeaderRec = DocHeaderLayout<260>;
using ReportDocHeaderRec = DocHeaderLayout<41>;

// The 53 columns in column order: the order of the select lists, the fetch targets and the
// insert values. The four dates travel as "dd.mm.yyyy", vrijeme as "hh:mm:ss".
template <class R>
constexpr std::array<sql::Field, 53> DocHeaderFieldTable() {
    return {{
        sql::Col<&R::id>("id"),
        sql::Col<&R::sifra_mjesta_troska>("sifra_mjesta_troska"),
        sql::Col<&R::sifra_blagajne>("sifra_blagajne"),
        sql::Col<&R::sifra_objekta>("sifra_objekta"),
        sql::DateCol<&R::datum_promjene>("datum_promjene"),
        sql::DateCol<&R::datum_upisa>("datum_upisa"),
        sql::DateCol<&R::datum_narudzbe>("datum_narudzbe"),
        sql::DateCol<&R::datum_racuna>("datum_racuna"),
        sql::TimeCol<&R::vrijeme>("vrijeme"),
        sql::Col<&R::broj_dostavnice>("broj_dostavnice"),
        sql::Col<&R::broj_fakture>("broj_fakture"),
        sql::Col<&R::broj_narudzbe>("broj_narudzbe"),
        sql::Col<&R::sifra_partnera>("sifra_partnera"),
        sql::Col<&R::naziv_partnera>("naziv_partnera"),
        sql::Col<&R::dnevnik>("dnevnik"),
        sql::Col<&R::broj_ulaza>("broj_ulaza"),
        sql::Col<&R::sifra_vrste_dokumenta>("sifra_vrste_dokumenta"),
        sql::Col<&R::sifra_nacina_placanja>("sifra_nacina_placanja"),
        sql::Col<&R::sifra_vrste_poreza>("sifra_vrste_poreza"),
        sql::Col<&R::maticni_broj>("maticni_broj"),
        sql::Col<&R::tip_racuna>("tip_racuna"),
        sql::Col<&R::vezni_dokument>("vezni_dokument"),
        sql::Col<&R::rok_placanja>("rok_placanja"),
        sql::Col<&R::vri_nabave>("vri_nabave"),
        sql::Col<&R::vri_rabata>("vri_rabata"),
        sql::Col<&R::vri_ztd>("vri_ztd"),
        sql::Col<&R::vri_ztk>("vri_ztk"),
        sql::Col<&R::vri_marze>("vri_marze"),
        sql::Col<&R::vri_por_osnove>("vri_por_osnove"),
        sql::Col<&R::vri_maloprodaje>("vri_maloprodaje"),
        sql::Col<&R::vri_bez_poreza>("vri_bez_poreza"),
        sql::Col<&R::vri_rabata_izlaz>("vri_rabata_izlaz"),
        sql::Col<&R::vri_poreza>("vri_poreza"),
        sql::Col<&R::vri_potrosnje>("vri_potrosnje"),
        sql::Col<&R::vri_trosarine>("vri_trosarine"),
        sql::Col<&R::vri_popusta>("vri_popusta"),
        sql::Col<&R::vri_priznati_iznis>("vri_priznati_iznis"),
        sql::Col<&R::sifra_hotela>("sifra_hotela"),
        sql::Col<&R::broj_sobe>("broj_sobe"),
        sql::Col<&R::sifra_podkupca>("sifra_podkupca"),
        sql::Col<&R::naziv_podkupca>("naziv_podkupca"),
        sql::Col<&R::maticni_id_podkupca>("maticni_id_podkupca"),
        sql::Col<&R::mt_partnera>("mt_partnera"),
        sql::Col<&R::opis_mt_partnera>("opis_mt_partnera"),
        sql::Col<&R::sifra_drzave>("sifra_drzave"),
        sql::Col<&R::text_jedan>("text_jedan"),
        sql::Col<&R::text_dva>("text_dva"),
        sql::Col<&R::int_jedan>("int_jedan"),
        sql::Col<&R::dec_jedan>("dec_jedan"),
        sql::Col<&R::sifra_operatera>("sifra_operatera"),
        sql::Col<&R::opis_operatera>("opis_operatera"),
        sql::Col<&R::promjenjivost>("promjenjivost"),
        sql::Col<&R::status_knjizenja>("status_knjizenja"),
    }};
}

inline constexpr auto kDocHeaderFields = DocHeaderFieldTable<DocHeaderRec>();
inline constexpr auto kReportDocHeaderFields = DocHeaderFieldTable<ReportDocHeaderRec>();

static_assert(db::CountTextFields(kDocHeaderFields) == 33);
static_assert(db::CountFields(kDocHeaderFields, sql::Kind::Int32) == 5);
static_assert(db::CountFields(kDocHeaderFields, sql::Kind::Double) == 15);

// Right-trims every text field in place: trailing blanks and tabs (StrTrim, right only).
void TrimDocHeaderRec(DocHeaderRec* rec);
void TrimDocHeaderRec(ReportDocHeaderRec* rec);

// ---- document kinds: the first three letters of a document number ----------------------------

namespace dockind {
inline constexpr char DKP[] = "DKP";  // component delivery note from a partner
inline constexpr char DKI[] = "DKI";  // internal component delivery note
inline constexpr char DRP[] = "DRP";  // goods receipt from a partner
inline constexpr char DRI[] = "DRI";  // internal goods receipt
inline constexpr char IRP[] = "IRP";  // output to a partner (wholesale invoice)
inline constexpr char IRI[] = "IRI";  // internal output
inline constexpr char PON[] = "PON";  // offer
inline constexpr char ZAK[] = "ZAK";  // register closing (day closing)
inline constexpr char GPI[] = "GPI";  // manual order
inline constexpr char PKV[] = "PKV";  // retail charge
inline constexpr char POV[] = "POV";  // return of a retail charge
inline constexpr char VEL[] = "VEL";  // wholesale charge
inline constexpr char DOS[] = "DOS";  // retail delivery charge
inline constexpr char NAL[] = "NAL";  // order made from a Z reading
}  // namespace dockind

struct DocKind {
    const char* code;
    const char* helpText;  // the words of the help texts
};

inline constexpr DocKind kDocKinds[] = {
    {dockind::DKP, "DOSTAVNICA PARTNER"},
    {dockind::DKI, "DOSTAVNICA INTERNO"},
    {dockind::DRP, "PRIMKA OD PARTNERA"},
    {dockind::DRI, "PRIMKA INTERNA"},
    {dockind::IRP, "IZLAZ PARTNER"},
    {dockind::IRI, "IZLAZ INTERNO"},
    {dockind::PON, "IZLAZ PONUDA"},
    {dockind::ZAK, "ZAKLJUČAK BLAGAJNE"},
    {dockind::GPI, "RUČNI NALOG"},
    {dockind::PKV, "PKV ZADUŽENJE MALOPRODAJE"},
    {dockind::POV, "POVRAT ZADUŽENJA MALOPRODAJE"},
    {dockind::VEL, "ZADUŽENJE VELEPRODAJE"},
    {dockind::DOS, "DOST.ZAD.MALOPRODAJE"},
    {dockind::NAL, "NALOG PREMA ZE ČITANJU"},
};

// The kind of a document number (its first three characters); nullptr for a kind the system does
// not know, which is carried like any other number.
const DocKind* DocKindOf(const char* documentNumber);

// ---- marks ------------------------------------------------------------------------------------

inline constexpr int32_t kDocOpen = 0;      // promjenjivost while the document is open
inline constexpr int32_t kDocFinished = 1;  // once the dialogs have completed it

// The invoice types a partner, and so a document, can carry; "INT" marks an internal document.
inline constexpr const char* kInvoiceTypes[] = {"R1", "R2", "INT", "0R"};
inline constexpr char kInvoiceTypeInternal[] = "INT";
bool IsInvoiceType(const char* text);

// text_dva: empty on a document without a mark; "T..." a document of trade goods; on an offer that
// a wholesale invoice took over, the invoice's number and date (so it begins with 'I'); any other
// value marks a document as already processed (a booked order).
bool HasNoMark(const char* textDva);
bool IsTradeGoodsMark(const char* textDva);
bool IsTakenOverMark(const char* textDva);

// The mark of an offer taken over by a new document: "%s - %s" of the new number and its date, cut
// to the 40 characters of text_dva.
void MakeOfferMark(char (&textDva)[41], const char* newNumber, const char* newDate);

// status_knjizenja "1": exported to the central system.
inline constexpr char kStatusExported[] = "1";

// A transfer to another cost centre links the two documents: the target (an internal document of
// the target cost centre) gets "MS <-" in vezni_dokument and "<source number>-<source cost centre>"
// in broj_fakture; the source gets "<target number>-<target cost centre>" in broj_fakture and
// "MS ->" followed by characters 6 to 20 of its former vezni_dokument.
void MarkTransfer(DocHeaderRec* source, DocHeaderRec* target);
// Only a finished internal document that was not transferred yet (vezni_dokument not "M...") may be
// transferred.
bool CanTransfer(const DocHeaderRec& source);
