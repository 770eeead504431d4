// The trade-goods price list's fill with all rows (read into the dialog and shown in its list,
// offscreen) against the raw fetch of the same SELECT through the statement layer, on 10,000
// generated rows of one register. Goal: the fill takes at most 2 times the raw fetch.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/item_row.h"
#include "masterdata/price_list_dialogs.h"
#include "ui/format_list_ctrl.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRows = 10000;

bool Generate(bench::Database& db) {
    return db.Exec("INSERT INTO cjenici (sifra_robe, plu, roba, roba_duzi_naziv, jedinica_mjere, sifra_mjesta_troska, "
                   "sifra_blagajne, sifra_cjenika, sif_gr, ima_normativ, prodajna, posto_poreza, ulazna_kolicina, "
                   "opis_sif_nom, aktivna) " +
                   bench::Series(kRows) +
                   "SELECT CAST(100000 + i AS TEXT), CAST(100000 + i AS TEXT), 'Roba ' || CAST(i AS TEXT), "
                   "'Duži naziv robe', 'KOM', '6001', '01', '', CASE WHEN i % 7 = 0 THEN '1_K' ELSE 'TB1' END, "
                   "CASE WHEN i % 5 = 0 THEN 'DA' ELSE 'NE' END, 1.25 * (i % 100), 25, 0, '', "
                   "CASE WHEN i % 11 = 0 THEN 0 ELSE 1 END FROM n") &&
           db.Exec("ANALYZE");
}

// The same SELECT as the list's reader, every row fetched into a record.
int RawFetch() {
    static const std::string sql =
        sql::SelectSql("cjenici", kItemFields, "WHERE sifra_blagajne = @p1 AND sifra_cjenika = @p2 ORDER BY plu");
    ItemRec rec{};
    const std::vector<sql::HostVar> targets = sql::BindAll(kItemFields, &rec);
    const sql::HostVar keys[] = {dbaccess::Key("01"), dbaccess::Key("")};
    if (SqlOpen("bench_cursor", sql, keys) < 0) {
        return -1;
    }
    int rows = 0;
    while (SqlFetch("bench_cursor", targets) == 0) {
        ++rows;
    }
    SqlClose("bench_cursor");
    return rows;
}

int RunEngine(sql::Engine engine) {
    std::string error;
    std::unique_ptr<bench::Database> db = bench::Database::Open(engine, &error);
    if (!db) {
        std::printf("price_list_fill_bench: %s skipped (%s)\n", engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite",
                    error.c_str());
        return engine == sql::Engine::Postgres ? 0 : 1;
    }
    if (!Generate(*db)) {
        return 1;
    }
    g_dbConnection = *db->conn();
    StrCopyBounded(g_registrySettings.Blagajna, "01");
    CTradePriceListDlg dlg;
    dlg.Begin();
    dlg.SetCheck(CPriceListDlg::kAllRows, true);

    benchmark::RegisterBenchmark("fill", [&](benchmark::State& state) {
        for (auto _ : state) {
            dlg.Fill();
            bench::Check(dlg.List().ItemCount() == kRows, "the fill shows every row");
        }
    })->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
    benchmark::RegisterBenchmark("raw", [&](benchmark::State& state) {
        for (auto _ : state) {
            bench::Check(RawFetch() == kRows, "the raw fetch reads every row");
        }
    })->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
    bench::MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::ClearRegisteredBenchmarks();
    const double fill = collector.ms["fill"];
    const double raw = collector.ms["raw"];
    const double ratio = raw > 0 ? fill / raw : 0;
    std::printf("%s: fill %.1f ms, raw fetch %.1f ms, ratio %.2f (goal %.1f)\n", db->name(), fill, raw, ratio, kGoal);
    g_dbConnection = DbConnection{};
    return bench::AllPassed() && ratio <= kGoal ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int rc = RunEngine(sql::Engine::Sqlite);
    rc |= RunEngine(sql::Engine::Postgres);
    return rc;
}
