// The receipts dialog of a Z-reading reading its list again (read and shown, offscreen) against the
// raw fetch of the same SELECT by the engine's own client (libpq, sqlite3), on a Z-reading of 5,000
// generated receipts. Goal: the fill takes at most 2 times the raw fetch, judged on paired rounds: the median of the per-round ratios, printed with their middle half
// and how sure the verdict is.

#include <string>

#include "bench/list_fill.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/receipt_records.h"
#include "platform/gui/list_control.h"
#include "wholesale/register_review_dlg.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kReceipts = 5000;
constexpr char kZeReading[] = "ZAK26000012";

bool Generate(bench::Database& db) {
    return db.Exec("INSERT INTO glava_arhivskih_racuna (sifra_blagajne, br_ulaz, arhivski_racun, dnevni_racun, "
                   "status_storna, total, iznos_pdv, ime_operatera, sif_vreste, napomena, ceka_jir, zki, jir, uuid) " +
                   bench::Series(kReceipts) + "SELECT '01', '" + kZeReading +
                   "', 'R' || CAST(1000000 + i AS TEXT), CAST(i AS TEXT), "
                   "CASE WHEN i % 50 = 0 THEN 'S' ELSE ' ' END, 2.5 * (i % 40), 0.5 * (i % 40), 'Ana', 'GOT', "
                   "'', i % 3, 'zki-' || CAST(i AS TEXT), 'jir-' || CAST(i AS TEXT), 'uuid-' || CAST(i AS TEXT) "
                   "FROM n") &&
           db.Exec("ANALYZE");
}

int RawFetch() {
    static const std::string sql =
        "/* gla_racun_cursor nohold */ " +
        sql::SelectSql("glava_arhivskih_racuna", kReceiptHeaderFields,
                       "WHERE sifra_blagajne = @p1 AND br_ulaz = @p2 ORDER BY arhivski_racun, id");
    return bench::RawFetch<ReceiptHeaderRec>(sql, kReceiptHeaderFields, {dbaccess::Key("01"), dbaccess::Key(kZeReading)});
}

bool Run(bench::Database& db) {
    if (!Generate(db)) {
        return false;
    }
    StrCopyBounded(g_registrySettings.Blagajna, "01");
    CZeReceiptsDlg dlg;
    dlg.documentNumber = kZeReading;
    dlg.Begin();
    return bench::FillAgainstRaw(
        db,
        [&] {
            dlg.ReadAgain();
            bench::Check(dlg.List().ItemCount() == kReceipts, "the fill shows every receipt");
        },
        [] { bench::Check(RawFetch() == kReceipts, "the raw fetch reads every receipt"); }, kGoal);
}

}  // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv, "ze_receipts_fill_bench", Run); }
