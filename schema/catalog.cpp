// The list of every table of the system, by area. An area that brings tables adds its group here.

#include <vector>

#include "schema/schema.h"

namespace schema {

std::span<const TableDef> DocumentTables();  // document_tables.cpp
std::span<const TableDef> BusinessUnitTables();  // business_unit_tables.cpp
std::span<const TableDef> InventoryBookTables();  // inventory_book_tables.cpp

std::span<const TableDef* const> AllTables() {
    static const std::vector<const TableDef*> tables = [] {
        std::vector<const TableDef*> all;
        for (std::span<const TableDef> group : {CoreTables(), DocumentTables(), BusinessUnitTables(), InventoryBookTables()}) {
            for (const TableDef& t : group) {
                all.push_back(&t);
            }
        }
        return all;
    }();
    return tables;
}

}  // namespace schema
