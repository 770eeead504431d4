// Tables of the package articles of each register and of their components.

#include "db/packages.h"
#include "schema/schema.h"

namespace schema {
namespace {

// A package id once per register: two stations numbering a package at once cannot both store it.
constexpr const char* kPackageConstraints[] = {"UNIQUE (sifra_blagajne, id)"};
constexpr const char* kPackageIndexes[] = {
    "CREATE INDEX paketni_art_sifra ON paketni_art (sifra_blagajne, sifra)"};
constexpr const char* kComponentIndexes[] = {
    "CREATE INDEX paketni_art_sast_paket ON paketni_art_sast (sifra_blagajne, id_paketni_art)"};

const TableDef kPackageTables[] = {
    // The package's id is a text the numbering gives, not an identity.
    {"paketni_art", kPackageArticleFields, false, kPackageConstraints, kPackageIndexes},
    {"paketni_art_sast", kPackageComponentFields, true, {}, kComponentIndexes},
};

}  // namespace

std::span<const TableDef> PackageTables() {
    return kPackageTables;
}

}  // namespace schema
