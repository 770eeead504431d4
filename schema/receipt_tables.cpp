// Tables of the receipts the registers write: payment rows and receipt headers of the current day
// and of the archive (each pair from one record), and the order lines filed under a day closing.
// The registers write them, so they carry no constraint beyond the id; the indexes serve the
// reads by register and day closing and by register and receipt.

#include "db/receipt_records.h"
#include "schema/schema.h"

namespace schema {
namespace {

using sql::Column;
using sql::Kind;

constexpr const char* kPaymentIndexes[] = {
    "CREATE INDEX iz_placanja_zak ON iz_placanja (sifra_blagajne, br_ulaz)",
    "CREATE INDEX iz_placanja_racun ON iz_placanja (sifra_blagajne, broj_racuna)"};
constexpr const char* kArchivedPaymentIndexes[] = {
    "CREATE INDEX iz_placanja_arhiva_zak ON iz_placanja_arhiva (sifra_blagajne, br_ulaz)",
    "CREATE INDEX iz_placanja_arhiva_racun ON iz_placanja_arhiva (sifra_blagajne, broj_racuna)",
    // Holds every column an operator's payment sums read over a run of closings, so that they are
    // summed from the index alone, without the other registers' rows of the table's pages.
    "CREATE INDEX iz_placanja_arhiva_operater ON iz_placanja_arhiva (sifra_blagajne, id_operater, br_ulaz) "
    "INCLUDE (sifra_np, sifra_vrste_poreza, status, iznos, id)"};
constexpr const char* kReceiptHeaderIndexes[] = {
    "CREATE INDEX glava_dnevnih_racuna_zak ON glava_dnevnih_racuna (sifra_blagajne, br_ulaz)",
    "CREATE INDEX glava_dnevnih_racuna_racun ON glava_dnevnih_racuna (sifra_blagajne, arhivski_racun)"};
constexpr const char* kArchivedReceiptHeaderIndexes[] = {
    "CREATE INDEX glava_arhivskih_racuna_zak ON glava_arhivskih_racuna (sifra_blagajne, br_ulaz)",
    "CREATE INDEX glava_arhivskih_racuna_racun ON glava_arhivskih_racuna (sifra_blagajne, arhivski_racun)"};

constexpr sql::Field kOrderLines[] = {
    Column("id", Kind::Int32),
    Column("sifra_blagajne", Kind::Text, 11),
    Column("broj_ulaza", Kind::Text, 21),
    Column("datum_promjene", Kind::Date),
};
constexpr const char* kOrderLineIndexes[] = {
    "CREATE INDEX stavke_narudzbe_zak ON stavke_narudzbe (sifra_blagajne, broj_ulaza)"};

const TableDef kReceiptTables[] = {
    {"iz_placanja", kReceiptPaymentFields, true, {}, kPaymentIndexes},
    {"iz_placanja_arhiva", kReceiptPaymentFields, true, {}, kArchivedPaymentIndexes},
    {"glava_dnevnih_racuna", kReceiptHeaderFields, true, {}, kReceiptHeaderIndexes},
    {"glava_arhivskih_racuna", kReceiptHeaderFields, true, {}, kArchivedReceiptHeaderIndexes},
    {"stavke_narudzbe", kOrderLines, true, {}, kOrderLineIndexes},
};

}  // namespace

std::span<const TableDef> ReceiptTables() {
    return kReceiptTables;
}

}  // namespace schema
