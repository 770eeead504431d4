// The items sold list of a register's year: report 605 without a filter over the 365 day closings
// (Prepare and every page on the recording surface) against the hand-written aggregate that sums
// the same lines per article, group, subgroup and name under the same conditions and fetches every
// row. Data: one register, 365 closings, 1,000,000 sales lines over 10,000 articles from a seeded
// generator. Goal: the report takes at most 2 times the aggregate. The report's query alone, and the
// report without the sales index of the lines, are printed for information.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_state.h"
#include "report/sales/article_sales_queries.h"
#include "report/sales/items_sold.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 5;  // the report, the aggregate and the query in turn; a side takes seconds
constexpr int kDays = 365;
constexpr int kLines = 1000000;
constexpr int kArticles = 10000;
constexpr int kSeed = 52;
constexpr char kRegister[] = "01";
constexpr char kFirst[] = "ZAK240000001";
constexpr char kLast[] = "ZAK240000365";

// Line i: closing i mod 365, article a from the seeded multiplier, with its group, subgroup, name,
// recipe mark and price; every 53rd line is a cancelled one (aktivna -1), every 59th an aktivna 100.
bool Generate(bench::Database& db) {
    // Kept below 2^31 on the way: PostgreSQL counts in 32-bit integers.
    const std::string a =
        "(((i % 100003) * 7919 + " + std::to_string(kSeed) + ") % " + std::to_string(kArticles) + ")";
    return db.Exec(
               "INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, "
               "sifra_mjesta_troska, sifra_robe, roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, "
               "prodajna, posto_poreza, jedinica_mjere, dnevni, datum_promjene) " +
               bench::Series(kLines, 0) + "SELECT '01', 'ZAK24' || STRRIGHT('0000000' || CAST(i % " +
               std::to_string(kDays) +
               " + 1 AS TEXT), 7), STRRIGHT('00000000' || CAST(i / 4 + 1 AS TEXT), 8), 'OP1', 'MT1', "
               "'A' || CAST(10000 + " +
               a + " AS TEXT), 'Artikl ' || CAST(" + a +
               " AS TEXT), "
               "CASE WHEN " +
               a + " % 10 = 0 THEN 'TU' WHEN " + a +
               " % 10 < 6 THEN 'TB' ELSE '2_J' END, "
               "'P' || CAST(" +
               a + " % 3 AS TEXT), CASE WHEN " + a +
               " % 17 = 0 THEN 'DA' ELSE 'NE' END, "
               "CASE WHEN i % 53 = 0 THEN -1 WHEN i % 59 = 0 THEN 100 ELSE 0 END, 1 + i % 3, "
               "0.5 + " +
               a + " % 40, 25, 'kom', '', '2024-03-05' FROM n") &&
           db.Exec("ANALYZE");
}

// The report's rows by hand: text columns fetched and dropped, the quantities summed.
bool ReadAggregate(double* quantity, int* rows) {
    static const char kSql[] =
        "SELECT sifra_robe, roba, SUM(kolicina), SUM(kolicina * prodajna) FROM stavke_dokumenata "
        "WHERE sifra_blagajne = @p1 AND broj_ulaza BETWEEN @p2 AND @p3 AND aktivna BETWEEN 0 AND 99 "
        "AND substr(ima_normativ, 1, 1) <> 'D' GROUP BY sifra_robe, sif_gr, sif_pod, roba "
        "ORDER BY sifra_robe, sif_gr, sif_pod, roba";
    char code[32] = "";
    char name[64] = "";
    double sum = 0;
    double value = 0;
    const std::vector<sql::HostVar> params{sql::In(kRegister), sql::In(kFirst), sql::In(kLast)};
    const std::vector<sql::HostVar> targets{sql::Out(code), sql::Out(name), sql::Out(sum), sql::Out(value)};
    *quantity = 0;
    *rows = 0;
    return bench::PlainRows(kSql, params, targets, [&] {
        *quantity += sum;
        ++*rows;
    });
}

// Report 605 as the report program runs it: Prepare, then every page until the report ends.
bool RunReport(DbConnection* conn, double* quantity, int* rows, int* pages) {
    CRptItemsFiltered report("14.12.2026");
    report.connection = conn;
    const bool printed = bench::PrintReport(report, pages);
    *quantity = 0;
    *rows = 0;
    for (const auto* r = ListFirstAs<ReportItemRec>(report.rows[0]); r != nullptr; r = ListNextAs(r)) {
        *quantity += r->kolicina;
        ++*rows;
    }
    return report.filter == 11 && printed;
}

// The runs on one engine; 0 when all passed.
int RunEngine(bench::Database& db) {
    std::printf("%s: generating %d sales lines...\n", db.name(), kLines);
    std::fflush(stdout);
    if (!Generate(db)) {
        return 1;
    }
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    StrCopyBounded(g_reportRequest.key1, kFirst);
    StrCopyBounded(g_reportRequest.key2, kLast);
    StrCopyBounded(g_reportRequest.param[2], kRegister);
    StrCopyBounded(DefaultCurrency, "EUR");

    double reportQuantity = 0;
    double sqlQuantity = 0;
    int reportRows = 0;
    int sqlRows = 0;
    int pages = 0;
    const std::vector<std::vector<double>> rounds = bench::InterleavedRounds(
        kRounds,
        {[&] { bench::Check(RunReport(db.conn(), &reportQuantity, &reportRows, &pages), "report 605"); },
         [&] { bench::Check(ReadAggregate(&sqlQuantity, &sqlRows), "aggregate"); },
         [&] {
             ListAnchor* list = ListCreate();
             char errText[kErrMsgSize] = "";
             bench::Check(mirvex::QDbGetArhMStav11(db.conn(), list, kFirst, kLast, kRegister, errText) == 1,
                          errText);
             ListDestroy(&list);
         }});

    // For the choice of indexes only.
    bench::Check(db.Exec("DROP INDEX stavke_dokumenata_prodaja") && db.Exec("ANALYZE"),
                 "without the sales index");
    double ignored = 0;
    int ignoredRows = 0;
    int ignoredPages = 0;
    const double withoutIndex = bench::InterleavedMedians(
        1, {[&] {
            bench::Check(RunReport(db.conn(), &ignored, &ignoredRows, &ignoredPages), "report 605");
        }})[0];

    const double report = bench::Median(rounds[0]);
    const double base = bench::Median(rounds[1]);
    // Judged round by round: a load that falls on one round falls on both of its sides.
    const bench::PairedRatio paired = bench::PairedRatios(rounds[0], rounds[1]);
    const double ratio = paired.median;
    const bool same =
        reportRows == sqlRows && std::fabs(reportQuantity - sqlQuantity) <= 1e-6 * (1 + sqlQuantity);
    std::printf(
        "%s report 605: %d rows on %d pages in %.0f ms (its query %.0f ms), aggregate %.0f ms, ratio %.2f "
        "(%s; goal %.1f)%s%s; without the sales index %.0f ms\n",
        db.name(), reportRows, pages, report, bench::Median(rounds[2]), base, ratio, paired.Spread().c_str(), kGoal,
        ratio > kGoal ? "  MISSED" : "", same ? "" : "  ROWS DIFFER", withoutIndex);
    return bench::AllPassed() && base > 0 && ratio <= kGoal && same ? 0 : 1;
}

}  // namespace

int main() {
    return bench::OnEachEngine("items_sold_bench", [](bench::Database& db) { return RunEngine(db) == 0; });
}
