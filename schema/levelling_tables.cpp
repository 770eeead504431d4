// Price levelling: the levelling items, one row per stock line at one price, with the columns of
// the document lines (the report program's item layout). The writers replace a levelling by
// register or cost centre and number, or an article's items of a cost centre; the yearly readers
// take a cost centre's items.

#include "db/item_row.h"
#include "schema/schema.h"

namespace schema {
namespace {

constexpr const char* kLevellingIndexes[] = {
    "CREATE INDEX nivelacije_stavke_broj ON nivelacije_stavke (sifra_blagajne, broj_ulaza)",
    "CREATE INDEX nivelacije_stavke_mt ON nivelacije_stavke (sifra_mjesta_troska, broj_ulaza)",
    "CREATE INDEX nivelacije_stavke_artikl ON nivelacije_stavke (sifra_mjesta_troska, sifra_robe)",
    // A cost centre's year, its levellings in order (else SQLite takes the index above for them).
    "CREATE INDEX nivelacije_stavke_mt_godina ON nivelacije_stavke (sifra_mjesta_troska, substr(broj_ulaza, 4, 2), "
    "broj_ulaza)"};

const TableDef kLevellingTables[] = {
    {"nivelacije_stavke", kReportItemFields, true, {}, kLevellingIndexes},
};

}  // namespace

std::span<const TableDef> LevellingTables() {
    return kLevellingTables;
}

}  // namespace schema
