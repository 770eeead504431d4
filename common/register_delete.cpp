/*
 * Clears the stored data of a register, one data set per call. A key picks a fixed statement from
 * one of two tables, and RunDelete binds the codes that statement needs and runs it through a
 * dbaccess::Writer. QDbDeleteTable and QDbDeleteTables differ in their table and in whether a
 * statement may find no rows. QDbDelMPartneri stands apart and removes a single partner of the
 * working register.
 */
#include "common/register_delete.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/trace.h"

namespace {

using dbaccess::Key;

// Tells RunDelete how many codes to bind: 0, 1 or 2. It must agree with the placeholders in the
// statement next to it.
enum class Binds {
    None,              // the statement names no register: every row of the table
    Code,              // @p1 the register (or cost-centre) code
    CodeAndPriceList,  // @p1 the register code, @p2 the price-list code
};

struct DataSet {
    const char* key;
    const char* sql;
    Binds binds;
};

// The %s receives the server's message, or "unknown data set" when the key is not in the table.
constexpr const char kDeleteError[] = "Error delete table or table iz empty:\n %s";

// Here cjenici and matrice_elem lose just one price list of the register; the other entries remove
// all its rows. The keys are not interchangeable between the tables: "nacini_placanja" here is
// "nacin_placanja" in the import table.
constexpr DataSet kRegisterDataSets[] = {
    {"cjenici", "DELETE FROM cjenici WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2", Binds::CodeAndPriceList},
    {"db_config", "DELETE FROM db_config WHERE conf_broj_blagajne = @p1", Binds::Code},
    {"operateri", "DELETE FROM operateri WHERE sifra_blagajne = @p1", Binds::Code},
    {"partneri", "DELETE FROM partneri WHERE sifra_blagajne = @p1", Binds::Code},
    {"matrice_elem", "DELETE FROM matrice_elem WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2",
     Binds::CodeAndPriceList},
    {"nacini_placanja", "DELETE FROM nacini_placanja WHERE sifra_blagajne = @p1", Binds::Code},
    {"nacini_placanja_osn", "DELETE FROM nacini_placanja_osn WHERE sifra_blagajne = @p1", Binds::Code},
    {"dozvoljeni_np_vd", "DELETE FROM dozvoljeni_np_vd WHERE blagajna = @p1", Binds::Code},
    {"slobodni_popusti", "DELETE FROM slobodni_popusti WHERE sifra_blagajne = @p1", Binds::Code},
    {"st_uvjeti", "DELETE FROM st_uvjeti WHERE sifra_blagajne = @p1", Binds::Code},
    {"zag_uvjeti", "DELETE FROM zag_uvjeti WHERE sifra_blagajne = @p1", Binds::Code},
    {"dflt_vd", "DELETE FROM dflt_vd WHERE sifra_blagajne = @p1", Binds::Code},
    {"vrste_dokumenta", "DELETE FROM vrste_dokumenta WHERE sifra_blagajne = @p1", Binds::Code},
    {"komunikacije", "DELETE FROM komunikacije WHERE sifra_blagajne = @p1", Binds::Code},
    {"razlozi_storna_gr", "DELETE FROM razlozi_storna_gr WHERE sifra_blagajne = @p1", Binds::Code},
    {"razlozi_storna", "DELETE FROM razlozi_storna WHERE sifra_blagajne = @p1", Binds::Code},
};

// The same key can do something else here: "cjenici" clears every price list of the register.
// Operators and payment methods are only set inactive, so their rows remain, and partners whose
// code starts with K are kept. The entries with Binds::None empty the table for all registers,
// whatever code is passed.
constexpr DataSet kImportDataSets[] = {
    {"cjenici", "DELETE FROM cjenici WHERE sifra_blagajne = @p1", Binds::Code},
    {"operateri", "UPDATE operateri SET aktivan = 0 WHERE sifra_blagajne = @p1", Binds::Code},
    {"partneri", "DELETE FROM partneri WHERE sifra_blagajne = @p1 AND NOT LIKE_CI(sifra_partnera, 'K%')",
     Binds::Code},
    {"matrice_elem", "DELETE FROM matrice_elem WHERE sifra_blagajne = @p1", Binds::Code},
    {"nacin_placanja", "UPDATE nacini_placanja SET aktivan = 0 WHERE sifra_blagajne = @p1", Binds::Code},
    {"nacini_placanja_osn", "DELETE FROM nacini_placanja_osn WHERE sifra_blagajne = @p1", Binds::Code},
    {"dozvoljeni_np_vd", "DELETE FROM dozvoljeni_np_vd WHERE blagajna = @p1", Binds::Code},
    {"slobodni_popusti", "DELETE FROM slobodni_popusti WHERE sifra_blagajne = @p1", Binds::Code},
    {"st_uvjeti", "DELETE FROM st_uvjeti WHERE sifra_blagajne = @p1", Binds::Code},
    {"zag_uvjeti", "DELETE FROM zag_uvjeti WHERE sifra_blagajne = @p1", Binds::Code},
    {"dflt_vd", "DELETE FROM dflt_vd WHERE sifra_blagajne = @p1", Binds::Code},
    {"vrste_dokumenta", "DELETE FROM vrste_dokumenta WHERE sifra_blagajne = @p1", Binds::Code},
    {"mjesto_troska", "DELETE FROM mjesto_troska", Binds::None},
    {"partneri_tob", "DELETE FROM partneri_tob WHERE sifra_blagajne = @p1", Binds::Code},
    {"klijenti_par", "DELETE FROM klijenti_par WHERE sifra_blagajne = @p1", Binds::Code},
    {"mt_partnera", "DELETE FROM mt_partnera WHERE sifra_blagajne = @p1", Binds::Code},
    {"klijenti_tip", "DELETE FROM klijenti_tipovi WHERE sifra_blagajne = @p1", Binds::Code},
    {"PacketArt", "DELETE FROM paketni_art WHERE sifra_blagajne = @p1", Binds::Code},
    {"PackArtSast", "DELETE FROM paketni_art_sast WHERE sifra_blagajne = @p1", Binds::Code},
    {"razlozi_storna", "DELETE FROM razlozi_storna WHERE sifra_blagajne = @p1", Binds::Code},
    {"razlozi_storna_gr", "DELETE FROM razlozi_storna_gr WHERE sifra_blagajne = @p1", Binds::Code},
    // The recipe tables are kept per cost centre: the code is a cost-centre code.
    {"normativi_arhivski_broj", "DELETE FROM normativi_arhivski_broj WHERE mjesto_troska = @p1", Binds::Code},
    {"normativi", "DELETE FROM normativi WHERE sifra_mjesta_troska = @p1", Binds::Code},
    {"komponente", "DELETE FROM komponente", Binds::None},
    {"grupiranje", "DELETE FROM grupiranje", Binds::None},
};

// Keys match exactly and case-sensitively; the first equal one wins.
template <size_t N>
const DataSet* Find(const DataSet (&table)[N], const char* key) {
    // The array size is deduced, so one search serves both tables.
    for (const DataSet& d : table) {
        if (key != nullptr && std::strcmp(d.key, key) == 0) {
            return &d;
        }
    }
    return nullptr;
}

int RunDelete(const char* name, const DataSet* set, dbaccess::Rows rows, DbConnection* conn, const char* code,
              const char* priceListCode, char* errmsg) {
    // Find gives null for an unknown key, which is answered here for both callers before a Writer
    // exists.
    if (set == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, kDeleteError, "unknown data set");
        TraceWrite("%s", errmsg);
        return 0;
    }
    // Declared before the Writer so that the text outlives it. The longest name passed,
    // QDbDeleteTables, makes 62 characters, well within 96.
    char endFailTrace[96];
    std::snprintf(endFailTrace, sizeof endFailTrace, "%s()  Error SqlEndTransaction transakcije = FALSE", name);
    dbaccess::Writer w(
        {.name = name, .nameInErrmsg = true, .endFailTrace = endFailTrace, .enterTrace = "", .exitTrace = ""}, conn,
        errmsg);
    // The order of the pushes is the numbering: the first value is @p1, the second @p2. For
    // "db_config" the list holds one code, for "komponente" none.
    std::vector<sql::HostVar> params;
    if (set->binds != Binds::None) {
        params.push_back(Key(code));
    }
    if (set->binds == Binds::CodeAndPriceList) {
        params.push_back(Key(priceListCode));
    }
    // rows decides whether a statement that touches no row counts as a failure.
    w.Run(set->sql, params, kDeleteError, {}, rows);
    return w.Finish();
}

}  // namespace

int QDbDeleteTable(DbConnection* conn, const char* key, const char* registerCode, const char* priceListCode,
                   char* errmsg) {
    // A data set without rows of the register is simply done.
    return RunDelete("QDbDeleteTable", Find(kRegisterDataSets, key), dbaccess::Rows::Optional, conn, registerCode,
                     priceListCode, errmsg);
}

// Unlike QDbDeleteTable, this one demands rows, so an import data set that is already empty gives
// the "table iz empty" error.
int QDbDeleteTables(DbConnection* conn, const char* key, const char* registerCode, char* errmsg) {
    // The price-list code can be null because no import entry uses CodeAndPriceList. Adding one
    // would hand that null to Key.
    return RunDelete("QDbDeleteTables", Find(kImportDataSets, key), dbaccess::Rows::Required, conn, registerCode,
                     nullptr, errmsg);
}

// Only the partner is an argument; the register comes from g_registrySettings.Blagajna. A partner
// that does not exist is no error.
int QDbDelMPartneri(DbConnection* conn, const char* partnerCode, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelMPartneri",
                        .nameInErrmsg = true,
                        .beginFailTrace = "",
                        .endFailTrace = "",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // A failure keeps the name in errmsg; the server's message is in the trace.
    w.Run("DELETE FROM partneri WHERE sifra_blagajne = @p1 AND sifra_partnera = @p2",
          {Key(g_registrySettings.Blagajna), Key(partnerCode)}, "QDbDelMPartneri", {}, dbaccess::Rows::Optional);
    return w.Finish();
}
