// The list of every table and view of the system, by area. An area that brings tables adds its
// group here.

#include <initializer_list>
#include <vector>

#include "schema/schema.h"

namespace schema {

// A group's function is declared here by hand, so a new one needs both this line and an entry in
// AllTables(). With the declaration alone the program still builds, but its tables are absent from
// TableNames(), and PendingIndexes() passes over their indexes without an error.
std::span<const TableDef> DocumentTables();      // document_tables.cpp
std::span<const TableDef> BusinessUnitTables();  // business_unit_tables.cpp
std::span<const TableDef> PaymentTables();       // payment_tables.cpp
std::span<const TableDef> MatrixTables();        // matrix_tables.cpp
std::span<const ViewDef> MatrixViews();          // matrix_tables.cpp
std::span<const TableDef> ReceiptTables();       // receipt_tables.cpp
std::span<const TableDef> WholesaleTables();     // wholesale_tables.cpp
std::span<const TableDef> ConditionTables();     // condition_tables.cpp
std::span<const TableDef> PartnerTables();       // partner_tables.cpp
std::span<const TableDef> PackageTables();       // package_tables.cpp
std::span<const TableDef> RecipeTables();        // recipe_tables.cpp
std::span<const TableDef> InventoryBookTables(); // inventory_book_tables.cpp
std::span<const TableDef> LevellingTables();     // levelling_tables.cpp

namespace {

// Keeps addresses, not copies: the spans must view arrays that live as long as the program. Group
// order and the order within a group are kept, and an empty group adds nothing.
template <class Def>
std::vector<const Def*> Flatten(std::initializer_list<std::span<const Def>> groups) {
    std::vector<const Def*> all;
    for (std::span<const Def> group : groups) {
        for (const Def& d : group) {
            all.push_back(&d);
        }
    }
    return all;
}

}  // namespace

std::span<const TableDef* const> AllTables() {
    // Built at the first call and kept, so the returned span stays valid. A static initialiser
    // elsewhere must not call this: the document tables' index list takes a pointer from a
    // std::string that is itself filled during start-up.
    static const std::vector<const TableDef*> tables = Flatten<TableDef>({
        CoreTables(),
        DocumentTables(),
        BusinessUnitTables(),
        PaymentTables(),
        MatrixTables(),
        ReceiptTables(),
        WholesaleTables(),
        ConditionTables(),
        PartnerTables(),
        PackageTables(),
        RecipeTables(),
        InventoryBookTables(),
        LevellingTables(),
    });
    return tables;
}

std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const TableDef* table : AllTables())
        names.emplace_back(table->name);
    return names;
}

std::span<const ViewDef* const> AllViews() {
    static const std::vector<const ViewDef*> views = Flatten<ViewDef>({MatrixViews()});
    return views;
}

}  // namespace schema
