// Tables of the recipes: the numbered versions of each cost centre and the recipe lines.

#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "schema/schema.h"

namespace schema {
namespace {

// A version number once per cost centre: two stations numbering at once cannot both store it.
constexpr const char* kVersionConstraints[] = {"UNIQUE (mjesto_troska, arhivski_broj)"};
constexpr const char* kLineIndexes[] = {
    "CREATE INDEX normativi_verzija ON normativi (sifra_mjesta_troska, arhivski_broj, sifra_artikla)",
    "CREATE INDEX normativi_komponenta ON normativi (arhivski_broj, sifra_mjesta_troska, sifra_komponente)"};

const TableDef kRecipeTables[] = {
    {"normativi_arhivski_broj", kRecipeVersionFields, true, kVersionConstraints, {}},
    {"normativi", kRecipeLineFields, true, {}, kLineIndexes},
};

}  // namespace

std::span<const TableDef> RecipeTables() {
    return kRecipeTables;
}

}  // namespace schema
