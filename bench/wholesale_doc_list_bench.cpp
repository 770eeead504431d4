// The wholesale document list's fill with a year of documents of one register (read into the
// dialog and shown in its list, offscreen, by date over the three kinds) against the raw fetch of
// the same SELECT by the engine's own client (libpq, sqlite3), on 10,000 generated headers. Goal:
// the fill takes at most 2 times the raw fetch, judged on paired rounds: the median of the
// per-round ratios, printed with their middle half and how sure the verdict is.

#include <QApplication>

#include "platform/gui/application.h"
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/list_fill.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "platform/gui/list_control.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "wholesale/wholesale_doc_list_dlg.h"
#include "wholesale/wholesale_docs.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 15;  // the fill, the reader and the raw fetch in turn
constexpr int kRows = 10000;

bool Generate(bench::Database& db) {
    const std::string month = "(1 + i % 12)";
    const std::string day = "(1 + i % 28)";
    return db.Exec(
               "INSERT INTO mjesto_troska (sifra, opis, sif_ps, blg_dflt, blg_possible, aktivan) "
               "VALUES ('MT1', 'Veleprodaja', '1', '01', '01', 1)") &&
           db.Exec(
               "INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) "
               "VALUES ('01', 'Skladište', '1', 1)") &&
           db.Exec(
               "INSERT INTO glava_dokumenta (sifra_blagajne, broj_ulaza, datum_promjene, naziv_partnera, "
               "sifra_partnera, tip_racuna, text_dva, promjenjivost, vri_nabave, vri_popusta, "
               "maticni_id_podkupca, opis_operatera, vrijeme, text_jedan, dnevnik) " +
               bench::Series(kRows) +
               "SELECT '01', CASE i % 3 WHEN 0 THEN 'IRP' WHEN 1 THEN 'IRI' ELSE 'PON' END "
               "|| '24' || STRRIGHT('0000000' || CAST(i AS TEXT), 7), '2024-' || STRRIGHT('0' || CAST(" +
               month + " AS TEXT), 2) || '-' || STRRIGHT('0' || CAST(" + day +
               " AS TEXT), 2), 'Kupac ' || CAST(i % 300 AS TEXT), 'P' || CAST(i % 300 AS TEXT), 'R1', "
               "CASE WHEN i % 5 = 0 THEN 'Trgovačka roba' WHEN i % 7 = 0 THEN 'T' ELSE '' END, "
               "CASE WHEN i % 4 = 0 THEN 0 ELSE 1 END, 10.5 * (i % 100), 12.5 * (i % 100), "
               "'         125.00', 'Iva', '10:15:00', 'Opis dokumenta', 20240000 + " +
               month + " * 100 + " + day + " FROM n") &&
           db.Exec("ANALYZE");
}

// The same SELECT as the list's reader of a year by date, every row fetched into a record.
int RawFetch() {
    static const std::string sql = sql::SelectSql(
        "glava_dokumenta", kDocHeaderFields,
        "WHERE sifra_blagajne = @p1 AND (STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p2 OR "
        "STRLEFT(broj_ulaza, 5) "
        "COLLATE brovan_ci = @p3 OR STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p4) ORDER BY datum_promjene");
    return bench::RawFetch<DocHeaderRec>(
        sql, kDocHeaderFields,
        {dbaccess::Key("01"), dbaccess::Key("PON24"), dbaccess::Key("IRP24"), dbaccess::Key("IRI24")});
}

bool RunEngine(bench::Database& db) {
    if (!Generate(db)) {
        return false;
    }
    StrCopyBounded(g_registrySettings.FirSifra, "1");
    SettingsStore& settings = ProgramSettings();
    settings.SetInt("Fakture", "iGodina", 2024);
    settings.SetString("Fakture", "szWorkTem", "IRP24");
    settings.SetInt("Fakture", "iScan", 1);
    settings.SetString("Fakture", "m_sMkd", "01");
    CWholesaleDocListDlg dlg;
    dlg.Begin();
    bench::Check(!dlg.IsEnded(), "the list opens");

    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds, {[&] {
                      dlg.Refill();
                      bench::Check(dlg.List().ItemCount() == kRows, "the fill shows every row");
                  },
                  // The list's reader alone, to tell its share of the fill from the list control's.
                  [] {
                      OwnedList docs;
                      char errmsg[kErrMsgSize] = "";
                      bench::Check(ReadWholesaleDocs(&g_dbConnection, docs.get(), WholesaleReader::DatGet,
                                                     "IRP24", 2024, "", "-", "", "01", errmsg) == 1,
                                   "the reader reads");
                  },
                  [] { bench::Check(RawFetch() == kRows, "the raw fetch reads every row"); }});
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[2]);
    std::printf("%s: fill %.1f ms (reader alone %.1f ms), raw fetch %.1f ms, %s\n", db.name(),
                bench::Median(ms[0]), bench::Median(ms[1]), bench::Median(ms[2]), bench::Judged(ratio, kGoal).c_str());
    return bench::AllPassed() && bench::Meets(ratio, kGoal);
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedHeap();  // the program's heap policy, as kelmo sets it first thing
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The list keeps its choices in the profile: a folder of its own, not the user's.
    const std::string home = QDir::tempPath().toStdString() + "/wholesale_doc_list_bench";
    QDir().mkpath(QString::fromStdString(home));
    setenv("BROVAN_CONFIG_HOME", home.c_str(), 1);
    const std::unique_ptr<QApplication> app = gui::MakeApplication(argc, argv);
    return bench::OnEachEngine("wholesale_doc_list_bench", RunEngine);
}
