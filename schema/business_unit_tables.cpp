// Tables of the firms and their cost centres: poslovni_sub, described by the firm record, and
// mjesto_troska, whose cost centres belong to a firm through sif_ps.

#include "db/business_units.h"
#include "schema/schema.h"

namespace schema {
namespace {

using sql::Column;
using sql::Kind;

// Two clients that number a new firm at once cannot both store the same code.
constexpr const char* kBusinessUnitConstraints[] = {"UNIQUE (sifra_ps)"};

constexpr sql::Field kCostCentres[] = {
    Column("id", Kind::Int32),
    Column("sifra", Kind::Text, 11),
    Column("sifra_blagajne", Kind::Text, 11),
    Column("opis", Kind::Text, 70),
    Column("sif_ps", Kind::Text, 11),
    Column("blg_dflt", Kind::Text, 11),
    Column("blg_possible", Kind::Text, 260),
    Column("naziv", Kind::Text, 140),
    Column("adresa", Kind::Text, 140),
    Column("mjesto", Kind::Text, 140),
    Column("broj_poste", Kind::Text, 41),
    Column("kon_osobe", Kind::Text, 260),
    Column("note_1", Kind::Text, 260),
    Column("note_2", Kind::Text, 260),
    Column("text_1", Kind::Text, 41),
    Column("datum_aktiviranja", Kind::Date),
    Column("datum_deaktiviranja", Kind::Date),
    Column("sifra_operatera", Kind::Text, 11),
    Column("promjenjivost", Kind::Int32),
    Column("aktivan", Kind::Int32),
    Column("djelatnost", Kind::Text, 2),
};
constexpr const char* kCostCentreIndexes[] = {"CREATE INDEX mjesto_troska_ps ON mjesto_troska (sif_ps)"};

const TableDef kBusinessUnitTables[] = {
    {"poslovni_sub", kBusinessUnitFields, true, kBusinessUnitConstraints, {}},
    {"mjesto_troska", kCostCentres, true, {}, kCostCentreIndexes},
};

}  // namespace

std::span<const TableDef> BusinessUnitTables() {
    return kBusinessUnitTables;
}

}  // namespace schema
