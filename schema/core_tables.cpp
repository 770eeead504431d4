// Tables of the database core: event log, version, configuration, translations, operators,
// document counters and the registers' communication rows.

#include "common/db_event_log.h"
#include "schema/schema.h"

namespace schema {
namespace {

using sql::Column;
using sql::Kind;

// StatementOf() in index_upkeep.cpp finds an index by the exact start of its statement, "CREATE
// INDEX <name> ON ", so the single spaces and the capitals matter once a revision names it.
constexpr const char* kTraceLogIndexes[] = {"CREATE INDEX db_trace_log_datum ON db_trace_log (tr_datum)"};

// Index upkeep takes the presence of this table, not its rows, as the sign that the programs made
// the database. Under another name HoldsTheSchema() would answer false, and upkeep would return
// without adding anything.
constexpr sql::Field kVersion[] = {
    Column("id", Kind::Int32),
    Column("verzija", Kind::Text, 32),
    Column("opis_verzije", Kind::Text, 32),
};
constexpr const char* kVersionConstraints[] = {"PRIMARY KEY (id)"};

// The register, group, subgroup and variable together identify a setting. The sort, description
// and flag columns are outside the key, so two rows that differ only in those collide.
constexpr sql::Field kConfig[] = {
    Column("conf_broj_blagajne", Kind::Text, 11),
    Column("conf_grupa", Kind::Text, 32),
    Column("conf_podgrupa", Kind::Text, 16),
    Column("conf_sort", Kind::Text, 10),
    Column("conf_varijabla", Kind::Text, 16),
    Column("conf_opis", Kind::Text, 256),
    Column("conf_bool", Kind::Int32),
};
// One row per setting: two PCs that add the same key at once cannot both succeed.
constexpr const char* kConfigConstraints[] = {
    "UNIQUE (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_varijabla)"};

constexpr sql::Field kLanguage[] = {
    Column("jezik", Kind::Text, 4),
    Column("form_name", Kind::Text, 4),
    Column("var_name", Kind::Text, 16),
    Column("var_value", Kind::Text, 256),
};
// The same var_name may recur under another form_name or jezik. A NULL in a key column escapes the
// constraint, since both engines treat NULLs as distinct by default.
constexpr const char* kLanguageConstraints[] = {"UNIQUE (jezik, form_name, var_name)"};

constexpr sql::Field kOperators[] = {
    Column("id", Kind::Int32),
    Column("id_radnika", Kind::Text, 11),
    Column("sifra_blagajne", Kind::Text, 11),
    Column("sifra", Kind::Text, 35),
    Column("sifra_druga", Kind::Text, 35),
    Column("ime", Kind::Text, 41),
    Column("tip", Kind::Text, 2),
    Column("mat_ime", Kind::Text, 35),
    Column("mat_prezime", Kind::Text, 35),
    Column("mat_broj", Kind::Text, 21),
    Column("key_operatera", Kind::Text, 41),
    Column("datum_dolaska", Kind::Date),
    Column("datum_odlaska", Kind::Date),
    Column("izmjena_sifra_operatera", Kind::Text, 11),
    Column("promjenjivost", Kind::Int32),
    Column("aktivan", Kind::Int32),
};
// Neither index is unique, so the database accepts two operators with the same code at one
// register. The first also serves a search by register alone, but not one by sifra alone, because
// sifra comes second.
constexpr const char* kOperatorIndexes[] = {
    "CREATE INDEX operateri_blagajna ON operateri (sifra_blagajne, sifra)",
    "CREATE INDEX operateri_radnik ON operateri (id_radnika)"};

// The cost centre is not part of the key: two rows with the same code, year and register are
// refused even if sifra_mjesta_troska differs. The same code and year at two registers make two
// rows, each with its own broj_dokumenta.
constexpr sql::Field kCounters[] = {
    Column("id", Kind::Int32),
    Column("sifra_mjesta_troska", Kind::Text, 11),
    Column("sifra_blagajne", Kind::Text, 11),
    Column("sifra_brojcanika", Kind::Text, 4),
    Column("tekuca_godina", Kind::Text, 5),
    Column("broj_dokumenta", Kind::Int32),
    Column("opis", Kind::Text, 41),
    Column("veza", Kind::Text, 41),
    Column("datum_aktiviranja", Kind::Date),
    Column("datum_deaktiviranja", Kind::Date),
    Column("sifra_operatera", Kind::Text, 11),
    Column("promjenjivost", Kind::Int32),
    Column("aktivan", Kind::Int32),
};
// One counter per code, year and register: a number is drawn by raising that one row.
constexpr const char* kCounterConstraints[] = {"UNIQUE (sifra_brojcanika, tekuca_godina, sifra_blagajne)"};

// One wide row per register, with a date column for each kind of data instead of a row for each,
// so a further kind needs a new column here. Only logirano has a time column beside its date.
constexpr sql::Field kRegisterComm[] = {
    Column("sifra_blagajne", Kind::Text, 11),
    Column("logirano", Kind::Text, 3),
    Column("opis_blagajne", Kind::Text, 51),
    Column("prijenos", Kind::Text, 3),
    Column("prijenos_bezuvjetni", Kind::Text, 3),
    Column("logirano_datum", Kind::Date),
    Column("logirano_vrijeme", Kind::Time),
    Column("katalog_1", Kind::Date),
    Column("partneri_tob", Kind::Date),
    Column("rajoni", Kind::Date),
    Column("artikli", Kind::Date),
    Column("rajoni_stolovi", Kind::Date),
    Column("vrste_dokumenata", Kind::Date),
    Column("podataka", Kind::Date),
    Column("dflt_vd", Kind::Date),
    Column("grupe", Kind::Date),
    Column("mjesta_boniranja", Kind::Date),
    Column("mjesta_troska", Kind::Date),
    Column("katalog_0", Kind::Date),
    Column("osnovni_nac_pla", Kind::Date),
    Column("partneri", Kind::Date),
    Column("zag_uvjeti", Kind::Date),
    Column("st_uvjeti", Kind::Date),
    Column("konobari", Kind::Date),
    Column("klijenti_par", Kind::Date),
    Column("nacin_placanja", Kind::Date),
    Column("stolovi", Kind::Date),
    Column("zag_log", Kind::Date),
    Column("brzi_izbornik", Kind::Date),
    Column("mt_partnera", Kind::Date),
    Column("table_jedan", Kind::Date),
    Column("table_dva", Kind::Date),
    Column("table_tri", Kind::Date),
    Column("table_cetiri", Kind::Date),
    Column("table_pet", Kind::Date),
    Column("operater", Kind::Text, 11),
    Column("aktivna", Kind::Int32),
    Column("razlozi_storna", Kind::Date),
    Column("razlozi_storna_gr", Kind::Date),
    Column("sifra_ps", Kind::Text, 11),
};
// The register code is itself the key, so a second row for a register is refused and the table has
// no id column.
constexpr const char* kRegisterCommConstraints[] = {"PRIMARY KEY (sifra_blagajne)"};

// The entries are positional: name, fields, identity flag, constraints, indexes. The last two are
// both lists of strings, so swapping them is easy to miss; upkeep searches only the indexes. The
// flag is true for operateri and brojac_dokumenata, whose id is an identity, and false for
// data_base_version, whose id is an ordinary column under its primary key.
constexpr TableDef kCore[] = {
    // The event log is described once, by the record that QDbGetLlog reads.
    {"db_trace_log", kTraceLogRowFields, true, {}, kTraceLogIndexes},
    {"data_base_version", kVersion, false, kVersionConstraints, {}},
    {"db_config", kConfig, false, kConfigConstraints, {}},
    {"language_table", kLanguage, false, kLanguageConstraints, {}},
    {"operateri", kOperators, true, {}, kOperatorIndexes},
    {"brojac_dokumenata", kCounters, true, kCounterConstraints, {}},
    {"komunikacije", kRegisterComm, false, kRegisterCommConstraints, {}},
};

}  // namespace

// The span views a constant array, which is ready before any start-up code runs and is never
// freed, so AllTables() can keep pointers into it.
std::span<const TableDef> CoreTables() {
    return kCore;
}

}  // namespace schema
