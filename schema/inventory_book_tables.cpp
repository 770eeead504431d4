// The purchase inventory book: one row per posting, keyed for the lists by cost centre and by
// register with the document number.

#include "db/inventory_book.h"
#include "schema/schema.h"

namespace schema {
namespace {

constexpr const char* kBookIndexes[] = {
    "CREATE INDEX knjiga_popisa_nabave_mt ON knjiga_popisa_nabave (mjesto_troska, broj_ulaza)",
    "CREATE INDEX knjiga_popisa_nabave_mkd ON knjiga_popisa_nabave (mkd, broj_ulaza)",
    // The yearly levelling replaces a cost centre's postings of a year.
    "CREATE INDEX knjiga_popisa_nabave_mt_godina ON knjiga_popisa_nabave (mjesto_troska, substr(broj_ulaza, 4, 2))"};

const TableDef kInventoryBookTables[] = {
    {"knjiga_popisa_nabave", kInventoryBookFields, true, {}, kBookIndexes},
};

}  // namespace

std::span<const TableDef> InventoryBookTables() {
    return kInventoryBookTables;
}

}  // namespace schema
