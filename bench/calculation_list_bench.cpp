// The calculation list's refill (read into the dialog and shown in its list, offscreen) against
// the raw fetch of the same SELECT stepped into DocHeaderRecs by the engine's own client (libpq,
// sqlite3): 10,000 calculations of one cost centre and year among those of another cost centre
// and of the year before. Goal: the refill takes at most 2 times the raw fetch, judged on paired rounds: the median of the per-round ratios, printed with their middle half
// and how sure the verdict is.


#include <QApplication>

#include "platform/gui/application.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_database.h"
#include "bench/list_fill.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "stock/calculation_list_dlg.h"
#include "ui/format_list_ctrl.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRows = 10000;

// count headers of the cost centre with numbers <kind><yy><serial>, half of them booked.
std::string Headers(const char* centre, const char* kind, const char* yy, int count) {
    return "INSERT INTO glava_dokumenta (sifra_mjesta_troska, sifra_blagajne, datum_promjene, datum_upisa, "
           "datum_racuna, vrijeme, broj_dostavnice, broj_fakture, sifra_partnera, naziv_partnera, dnevnik, "
           "broj_ulaza, "
           "tip_racuna, vezni_dokument, vri_popusta, maticni_id_podkupca, opis_operatera, promjenjivost) " +
           bench::Series(count) + "SELECT '" + centre + "', '01', '20" + yy + "-03-15', '20" + yy +
           "-03-15', '20" + yy +
           "-03-14', '10:15:00', 'D-' || CAST(i AS TEXT), "
           "'F-' || CAST(i AS TEXT), 'P' || CAST(i % 50 AS TEXT), 'Dobavljač ' || CAST(i % 50 AS TEXT), 20" +
           yy + "0315, '" + kind + yy +
           "' || substr(CAST(10000000 + i AS TEXT), 2), CASE WHEN i % 3 = 0 THEN 'INT' "
           "ELSE 'R1' END, '', 12.5 * (i % 40), '      125.00', 'Ana', i % 2 FROM n";
}

bool Generate(bench::Database& db) {
    return db.Exec(
               "INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) "
               "VALUES ('6001', 'Trgovina', 'F1', 'T', '01', '01', 1)") &&
           db.Exec(Headers("6001", "DRP", "24", kRows)) && db.Exec(Headers("6002", "DRP", "24", kRows)) &&
           db.Exec(Headers("6001", "DRI", "23", kRows / 2)) && db.Exec("ANALYZE");
}

// The same SELECT as the list's reader (newest number first), every row fetched into a record.
int RawFetch() {
    static const std::string sql = sql::SelectSql(
        "glava_dokumenta", kDocHeaderFields,
        "WHERE sifra_mjesta_troska = @p1 AND (STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p2 OR "
        "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p3) ORDER BY broj_ulaza DESC");
    return bench::RawFetch<DocHeaderRec>(
        sql, kDocHeaderFields, {dbaccess::Key("6001"), dbaccess::Key("DRP24"), dbaccess::Key("DRI24")});
}

int RunEngine(sql::Engine engine) {
    std::string error;
    std::unique_ptr<bench::Database> db = bench::Database::Open(engine, &error);
    if (!db) {
        std::printf("calculation_list_bench: %s skipped (%s)\n",
                    engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite", error.c_str());
        return engine == sql::Engine::Postgres ? 0 : 1;
    }
    if (!Generate(*db)) {
        return 1;
    }
    db->MakeCurrent();
    StrCopyBounded(g_registrySettings.FirSifra, "F1");
    ProgramSettings().SetInt("Trade", "Kalk_godina", 2024);
    CCalcListDlg dlg;
    dlg.Begin();
    dlg.show();
    bench::Check(!dlg.IsEnded(), "the list opens");

    const bool passed = bench::FillAgainstRaw(
        *db,
        [&] {
            dlg.RefreshList();
            QApplication::processEvents();
            bench::Check(dlg.List().ItemCount() == kRows, "the list shows every calculation of the year");
        },
        [] { bench::Check(RawFetch() == kRows, "the raw fetch reads every calculation of the year"); }, kGoal);
    g_dbConnection = DbConnection{};
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedHeap();  // the program's heap policy, as kelmo sets it first thing
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The list's settings go to a folder of the run, never into the user's.
    char folder[] = "/tmp/calculation_list_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    setenv("BROVAN_CONFIG_HOME", folder, 1);
    const std::unique_ptr<QApplication> app = gui::MakeApplication(argc, argv);
    int rc = RunEngine(sql::Engine::Sqlite);
    rc |= RunEngine(sql::Engine::Postgres);
    std::filesystem::remove_all(folder);
    return rc;
}
