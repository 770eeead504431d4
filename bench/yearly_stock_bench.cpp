// The yearly retail stock of a cost centre: report 50082 (Prepare and every page on the recording
// surface) against the floor of its figures, one hand-written sum per trade article of the year's
// movements with the sign by document kind (register closings and issues out, anything else in);
// each article's stock must agree. Data: one cost centre's year of 10,000 trade
// articles and 1,000,000 movement lines from a seeded generator: receipts, register closings,
// issues and receipts at a new retail price, with last year's lines beside them. Goal: the report
// takes at most 2 times the hand-written read, on SQLite and, with BROVAN_TEST_PG, on PostgreSQL.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/levelling/year_runs.h"
#include "report/queries/levelling_storage.h"
#include "report/queries/sifrarnici_queries.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 5;  // the report, the sums and the read in turn; a side takes seconds
constexpr int kLines = 1000000;
constexpr int kOldLines = 50000;
constexpr int kArticles = 10000;
constexpr int kLinesPerDocument = 50;
constexpr int kSeed = 58;
constexpr char kCentre[] = "MT1";

// Line i belongs to document i / 50, whose kind follows its number (3 in 10 receipts, 5 closings,
// 1 issue, 1 receipt at the next retail price); journals rise with the documents through the year.
// The article comes from a seeded multiplier; its retail price rises by 0.50 a quarter. Lines after
// the year's are last year's.
bool Generate(bench::Database& db) {
    const std::string a =
        "(((i % 100003) * 7919 + " + std::to_string(kSeed) + ") % " + std::to_string(kArticles) + ")";
    const std::string doc = "(i / " + std::to_string(kLinesPerDocument) + ")";
    const std::string docs = std::to_string(kLines / kLinesPerDocument);
    const std::string kind = "(" + doc + " % 10)";
    const std::string old = "(i >= " + std::to_string(kLines) + ")";
    const std::string quarter =
        "(" + doc + " * 4 / " + docs + " + CASE WHEN " + kind + " = 9 THEN 1 ELSE 0 END)";
    const std::string retail = "(1 + " + a + " % 40 + 0.5 * " + quarter + ")";
    const std::string month = "(1 + " + doc + " * 12 / " + docs + ")";
    const std::string day = "(1 + " + doc + " % 28)";
    return db.Exec(
               "INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_mjesta_troska, "
               "sifra_robe, roba, sif_gr, ima_normativ, aktivna, kolicina, prodajna, cijena_dva, "
               "posto_poreza, "
               "jedinica_mjere, dnevnik_knjizenja, datum_promjene) " +
               bench::Series(kLines + kOldLines, 0) + "SELECT '01', CASE WHEN " + kind + " < 3 OR " + kind +
               " = 9 THEN 'DRP' WHEN " + kind + " < 8 THEN 'ZAK' ELSE 'IRP' END || CASE WHEN " + old +
               " THEN '23' ELSE '24' END || "
               "STRRIGHT('0000000' || CAST(" +
               doc +
               " AS TEXT), 7), STRRIGHT('00000000' || CAST(i AS TEXT), 8), "
               "'MT1', 'A' || CAST(10000 + " +
               a + " AS TEXT), 'Artikl ' || CAST(" + a + " AS TEXT), 'TB', 'NE', 0, CASE WHEN " + kind +
               " < 3 OR " + kind + " = 9 THEN 5 + i % 10 WHEN " + kind + " < 8 THEN 1 + i % 3 ELSE 1 END, " +
               retail + ", CASE WHEN " + kind + " < 3 OR " + kind + " = 9 THEN " + retail +
               " * 0.6 ELSE 0 END, 25, 'kom', CASE WHEN " + old + " THEN 20231231 ELSE 20240000 + " + month +
               " * 100 + " + day + " END, '2024-01-01' FROM n") &&
           db.Exec("ANALYZE");
}

// The stock of each trade article (a movement of a trade group without recipe) by hand: one sum
// per article with the sign by document kind.
bool ReadStock(std::map<std::string, double>* stock) {
    static const char kSql[] =
        "SELECT sifra_robe, SUM(CASE WHEN substr(broj_ulaza, 1, 1) IN ('Z', 'I') THEN -kolicina ELSE kolicina "
        "END) FROM stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND substr(broj_ulaza, 4, 2) = @p2 AND "
        "substr(broj_ulaza, 1, 3) <> 'PON' AND aktivna >= 0 AND aktivna < 100 GROUP BY sifra_robe HAVING "
        "MAX(CASE WHEN substr(sif_gr, 1, 1) = 'T' AND substr(sif_gr, 1, 2) <> 'TU' AND "
        "COALESCE(substr(ima_normativ, 1, 1), '') <> 'D' THEN 1 ELSE 0 END) = 1";
    char code[32] = "";
    double quantity = 0;
    const std::vector<sql::HostVar> params{sql::In(kCentre), sql::In("24")};
    const std::vector<sql::HostVar> targets{sql::Out(code), sql::Out(quantity)};
    stock->clear();
    return bench::PlainRows(kSql, params, targets, [&] {
        (*stock)[code] = quantity;
    });
}

// Report 50082 as the report program runs it: Prepare, then every page until the report ends.
bool RunReport(DbConnection* conn, std::map<std::string, double>* stock, int* pages) {
    CRptRetailStockAvgPrice report("14.12.2026");
    report.connection = conn;
    const bool printed = bench::PrintReport(report, pages);
    stock->clear();
    for (const auto* r = ListFirstAs<ReportItemRec>(report.rows[0]); r != nullptr; r = ListNextAs(r)) {
        (*stock)[r->sifra_robe] = r->kolicina;
    }
    return printed;
}

// Whether both give the same articles, each at the same stock.
bool SameStock(const std::map<std::string, double>& a, const std::map<std::string, double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [code, quantity] : a) {
        const auto found = b.find(code);
        if (found == b.end() || std::fabs(found->second - quantity) > 1e-6 * (1 + std::fabs(quantity))) {
            return false;
        }
    }
    return true;
}

bool Run(bench::Database& db) {
    std::printf("%s: generating %d movement lines...\n", db.name(), kLines);
    std::fflush(stdout);
    if (!Generate(db)) {
        return false;
    }
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    StrCopyBounded(g_reportRequest.costCentre, kCentre);
    StrCopyBounded(g_reportRequest.param[7], "2024");
    StrCopyBounded(g_reportRequest.dateTo, "31.12.2024");

    std::map<std::string, double> reportStock;
    std::map<std::string, double> sqlStock;
    int pages = 0;
    const std::vector<std::vector<double>> rounds = bench::InterleavedRounds(
        kRounds, {[&] { bench::Check(RunReport(db.conn(), &reportStock, &pages), "report 50082"); },
                  [&] { bench::Check(ReadStock(&sqlStock), "stock sums"); },
                  // For information: the report's read alone.
                  [&] {
                      char errText[kErrMsgSize] = "";
                      int rows = 0;
                      bench::Check(mirvex::QDbGetMkObradaMt(
                                       db.conn(), kCentre, "2024", [&](const ReportItemRec&, bool) { ++rows; },
                                       errText) == 1,
                                   errText);
                  }});
    const double report = bench::Median(rounds[0]);
    const double base = bench::Median(rounds[1]);
    // Judged round by round: a load that falls on one round falls on both of its sides.
    const bench::PairedRatio paired = bench::PairedRatios(rounds[0], rounds[1]);
    const double ratio = paired.median;
    const bool same = SameStock(reportStock, sqlStock);
    std::printf(
        "%s report 50082: %zu articles on %d pages in %.0f ms (its read alone %.0f ms), stock sums by hand "
        "%.0f ms (%zu articles), ratio %.2f (%s; goal %.1f)%s%s\n",
        db.name(), reportStock.size(), pages, report, bench::Median(rounds[2]), base, sqlStock.size(), ratio,
        paired.Spread().c_str(), kGoal, ratio > kGoal ? "  MISSED" : "", same ? "" : "  RESULTS DIFFER");
    return bench::AllPassed() && base > 0 && ratio <= kGoal && same;
}

}  // namespace

int main() {
    return bench::OnEachEngine("yearly_stock_bench", Run);
}
