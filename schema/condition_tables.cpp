// Tables of a register's calculation conditions, free discounts, article groupings and void
// reasons, described by their records.

#include "db/conditions.h"
#include "db/discounts.h"
#include "db/void_reasons.h"
#include "schema/schema.h"

namespace schema {
namespace {

constexpr const char* kHeaderConditionIndexes[] = {
    "CREATE INDEX zag_uvjeti_blagajna ON zag_uvjeti (sifra_blagajne, sif_vrste, sif_partnera)"};
constexpr const char* kLineConditionIndexes[] = {
    "CREATE INDEX st_uvjeti_blagajna ON st_uvjeti (sifra_blagajne, sif_vrste, sif_partnera)"};
constexpr const char* kFreeDiscountIndexes[] = {
    "CREATE INDEX slobodni_popusti_blagajna ON slobodni_popusti (sifra_blagajne, sifra_sl_popusta)"};
constexpr const char* kGroupingIndexes[] = {
    "CREATE INDEX grupiranje_sifra ON grupiranje (sifra_grupiranja)"};
// Numbered codes: two stations that number at once cannot both store the same code.
constexpr const char* kReasonGroupConstraints[] = {"UNIQUE (sifra_blagajne, sif_grupe)"};
constexpr const char* kReasonConstraints[] = {"UNIQUE (sifra_blagajne, sif_grupe, sif_razloga)"};

const TableDef kConditionTables[] = {
    {"zag_uvjeti", kHeaderConditionFields, true, {}, kHeaderConditionIndexes},
    {"st_uvjeti", kLineConditionFields, true, {}, kLineConditionIndexes},
    {"slobodni_popusti", kFreeDiscountFields, true, {}, kFreeDiscountIndexes},
    {"grupiranje", kGroupingFields, true, {}, kGroupingIndexes},
    {"razlozi_storna_gr", kStornoReasonGroupFields, true, kReasonGroupConstraints, {}},
    {"razlozi_storna", kStornoReasonFields, true, kReasonConstraints, {}},
};

}  // namespace

std::span<const TableDef> ConditionTables() {
    return kConditionTables;
}

}  // namespace schema
