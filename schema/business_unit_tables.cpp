// Tables of the firms and their cost centres: poslovni_sub and mjesto_troska, described by their
// records; a cost centre belongs to a firm through sif_ps.

#include "db/business_units.h"
#include "db/cost_centres.h"
#include "schema/schema.h"

namespace schema {
namespace {

// Two clients that number a new firm at once cannot both store the same code.
constexpr const char* kBusinessUnitConstraints[] = {"UNIQUE (sifra_ps)"};

// One cost centre per code: the insert's existence test then holds under two clients.
constexpr const char* kCostCentreConstraints[] = {"UNIQUE (sifra)"};
constexpr const char* kCostCentreIndexes[] = {"CREATE INDEX mjesto_troska_ps ON mjesto_troska (sif_ps)"};

const TableDef kBusinessUnitTables[] = {
    {"poslovni_sub", kBusinessUnitFields, true, kBusinessUnitConstraints, {}},
    {"mjesto_troska", kCostCentreFields, true, kCostCentreConstraints, kCostCentreIndexes},
};

}  // namespace

std::span<const TableDef> BusinessUnitTables() {
    return kBusinessUnitTables;
}

}  // namespace schema
