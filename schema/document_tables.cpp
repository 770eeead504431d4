// Tables of documents and items: the headers of register, goods and component documents, their
// lines, the price lists, the components and the receipt lines of the current day. The headers
// share the columns of DocHeaderRec, the item tables those of ItemRec.

#include <string>

#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "schema/schema.h"

namespace schema {
namespace {

// One unique index per number series, so that two clients can never store the same document
// number: the next number is read as the highest plus one, and the second insert of a number is
// refused (the caller draws again). Goods receipts and component documents are numbered per cost
// centre, orders and wholesale documents per register. The kinds that the registers write
// themselves (day closings) stay outside.
constexpr const char* kHeaderIndexes[] = {
    "CREATE INDEX glava_dokumenta_broj ON glava_dokumenta (sifra_blagajne, broj_ulaza)",
    "CREATE INDEX glava_dokumenta_mt ON glava_dokumenta (sifra_mjesta_troska, broj_ulaza)",
    "CREATE UNIQUE INDEX glava_dokumenta_primke ON glava_dokumenta (sifra_mjesta_troska, broj_ulaza)"
    " WHERE upper(substr(broj_ulaza, 1, 3)) IN ('DRP', 'DRI')",
    "CREATE UNIQUE INDEX glava_dokumenta_nalozi ON glava_dokumenta (sifra_blagajne, broj_ulaza)"
    " WHERE upper(substr(broj_ulaza, 1, 3)) IN ('GPI', 'IRP', 'IRI', 'PON')"};
constexpr const char* kComponentHeaderIndexes[] = {
    "CREATE INDEX komponente_glava_mt ON komponente_glava (sifra_mjesta_troska, broj_ulaza)",
    "CREATE UNIQUE INDEX komponente_glava_broj ON komponente_glava (sifra_mjesta_troska, broj_ulaza)"
    " WHERE upper(substr(broj_ulaza, 1, 3)) IN ('DKP', 'DKI')"};
// The purchases of an article newest first, so that its last purchase price is one entry away.
const std::string kPurchaseIndex = std::string("CREATE INDEX stavke_dokumenata_nabava ON stavke_dokumenata "
                                               "(sifra_mjesta_troska, sifra_robe, datum_promjene, id) WHERE ") +
                                   db::kGoodsPurchaseLines;
const char* const kLineIndexes[] = {
    "CREATE INDEX stavke_dokumenata_broj ON stavke_dokumenata (sifra_blagajne, broj_ulaza)",
    "CREATE INDEX stavke_dokumenata_mt ON stavke_dokumenata (sifra_mjesta_troska, broj_ulaza)",
    // A cost centre's year (characters 4 and 5 of the number, whatever its kind), the yearly
    // readers' condition as they write it: a range of numbers would need one per kind. It holds
    // every column the year's stock read takes, so that the year is read from the index alone:
    // registers write their receipts side by side, and a cost centre's lines lie on every page of
    // the table. The id first after the keys (SQLite keys them all): a year's entries follow the
    // lines as stored, not an article's lines from all over it.
    "CREATE INDEX stavke_dokumenata_mt_godina ON stavke_dokumenata (sifra_mjesta_troska, substr(broj_ulaza, 4, 2)) "
    "INCLUDE (id, aktivna, sifra_robe, sifra_blagajne, roba, kolicina, prodajna, posto_poreza, posto_potrosnje, "
    "jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sif_gr, dnevnik_knjizenja, broj_ulaza, cijena_dva, "
    "ima_normativ)",
    // With the date and id, the newest line of an article up to a day is the first entry walking back.
    "CREATE INDEX stavke_dokumenata_artikl ON stavke_dokumenata (sifra_mjesta_troska, sifra_robe, "
    "datum_promjene, id)",
    // Holds every column the sales-by-article reports read over a run of closings, so that a year's
    // lines are summed from the index alone. The register and the closing are compared byte for
    // byte: both are written in one spelling (register codes are digits, document numbers are made
    // by the program in capitals), and among other registers' lines the walk over the register's
    // entries compares them at every entry.
    "CREATE INDEX stavke_dokumenata_prodaja ON stavke_dokumenata (sifra_blagajne COLLATE \"C\", broj_ulaza "
    "COLLATE \"C\", aktivna, ima_normativ, sifra_robe, sif_gr, sif_pod, roba, kolicina, prodajna)",
    kPurchaseIndex.c_str(),
    // An article's code, group, subgroup and name go together. Taken as independent, they made
    // PostgreSQL expect a group of the sales by article for every two lines of a register's year
    // among other registers' lines, and sort the year on disk alone in place of summing it in parallel.
    "CREATE STATISTICS stavke_dokumenata_artikl_grupa (ndistinct) ON sifra_robe, sif_gr, sif_pod, roba FROM "
    "stavke_dokumenata"};
constexpr const char* kComponentLineIndexes[] = {
    "CREATE INDEX komponente_stavke_mt ON komponente_stavke (sifra_mjesta_troska, broj_ulaza)",
    "CREATE INDEX komponente_stavke_artikl ON komponente_stavke (sifra_mjesta_troska, sifra_robe)"};
constexpr const char* kPriceListIndexes[] = {
    "CREATE INDEX cjenici_artikl ON cjenici (sifra_blagajne, sifra_robe, sifra_cjenika)",
    // A cost centre's price list (the stock lists), without every other register's rows.
    "CREATE INDEX cjenici_mt ON cjenici (sifra_mjesta_troska, sifra_robe)"};
// One component per code, also when two clients save the same new code at once.
constexpr const char* kComponentIndexes[] = {"CREATE UNIQUE INDEX komponente_sifra ON komponente (sifra_robe)"};
constexpr const char* kReceiptLineIndexes[] = {
    "CREATE INDEX dnevni_racuni_racun ON dnevni_racuni (sifra_blagajne, broj_racuna)",
    "CREATE INDEX dnevni_racuni_artikl ON dnevni_racuni (sifra_mjesta_troska, sifra_robe)"};

const TableDef kDocumentTables[] = {
    {"glava_dokumenta", kDocHeaderFields, true, {}, kHeaderIndexes},
    {"komponente_glava", kDocHeaderFields, true, {}, kComponentHeaderIndexes},
    {"stavke_dokumenata", kItemFields, true, {}, kLineIndexes},
    {"komponente_stavke", kItemFields, true, {}, kComponentLineIndexes},
    {"cjenici", kItemFields, true, {}, kPriceListIndexes},
    {"komponente", kItemFields, true, {}, kComponentIndexes},
    {"dnevni_racuni", kItemFields, true, {}, kReceiptLineIndexes},
};

}  // namespace

std::span<const TableDef> DocumentTables() {
    return kDocumentTables;
}

}  // namespace schema
