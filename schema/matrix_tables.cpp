// The touch keys of the registers: matrice_elem, one row per key, and matrice, one row per matrix of
// a register and price list, derived from the keys (nothing writes it). A matrix with a root key is
// the root matrix.

#include "db/key_matrices.h"
#include "schema/schema.h"

namespace schema {
namespace {

constexpr const char* kMatrixElemIndexes[] = {
    "CREATE INDEX matrice_elem_celija ON matrice_elem (sifra_blagajne, sifra_cjenika, id_matrice, redak, "
    "kolona)"};

const TableDef kMatrixTables[] = {
    {"matrice_elem", kMatrixElemFields, true, {}, kMatrixElemIndexes},
};

const ViewDef kMatrixViews[] = {
    {"matrice",
     "SELECT id_matrice, CASE WHEN MAX(CASE WHEN korjenska_matrica = 'DA' THEN 1 ELSE 0 END) = 1 THEN 'DA' "
     "ELSE 'NE'"
     " END AS korjenska_matrica, sifra_blagajne, sifra_cjenika FROM matrice_elem"
     " GROUP BY sifra_blagajne, sifra_cjenika, id_matrice"},
};

}  // namespace

std::span<const TableDef> MatrixTables() {
    return kMatrixTables;
}

std::span<const ViewDef> MatrixViews() {
    return kMatrixViews;
}

}  // namespace schema
