// Tables of the partners of each register and of the partner data that only the import from the
// central system writes (vouchers, clients and their types, the partners' cost centres).

#include "db/import_inserts.h"
#include "db/partners.h"
#include "schema/schema.h"

namespace schema {
namespace {

// A partner code names one partner: a register holds it once (two clients numbering at once
// cannot both store a code). The update by code reaches every register.
constexpr const char* kPartnerConstraints[] = {"UNIQUE (sifra_blagajne, sifra_partnera)"};
constexpr const char* kPartnerIndexes[] = {"CREATE INDEX partneri_sifra ON partneri (sifra_partnera)"};
constexpr const char* kPartnerTobIndexes[] = {"CREATE INDEX partneri_tob_blagajna ON partneri_tob (sifra_blagajne)"};
constexpr const char* kClientIndexes[] = {"CREATE INDEX klijenti_par_blagajna ON klijenti_par (sifra_blagajne)"};
constexpr const char* kPartnerCostCentreIndexes[] = {
    "CREATE INDEX mt_partnera_blagajna ON mt_partnera (sifra_blagajne)"};
// A client type once per register.
constexpr const char* kClientTypeConstraints[] = {"UNIQUE (sifra_blagajne, id_tipovi_klienta)"};

const TableDef kPartnerTables[] = {
    {"partneri", kPartnerFields, true, kPartnerConstraints, kPartnerIndexes},
    {"partneri_tob", kPartnerTobFields, true, {}, kPartnerTobIndexes},
    {"klijenti_par", kClientFields, true, {}, kClientIndexes},
    {"mt_partnera", kPartnerCostCentreFields, true, {}, kPartnerCostCentreIndexes},
    {"klijenti_tipovi", kClientTypeFields, true, kClientTypeConstraints, {}},
};

}  // namespace

std::span<const TableDef> PartnerTables() {
    return kPartnerTables;
}

}  // namespace schema
