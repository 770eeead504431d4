// The prices of the component stock printout: the components of one cost centre's recipe version
// (QDbGetNormKomp) priced with the newest receipt of each in the year up to the stock date
// (ReadNewestComponentPrices, one statement for the cost centre), against one hand-written statement
// that gives every component with its newest receipt price. 5,000 components, a year of receipts:
// 24 receipt days per component as DKP and DKI lines, the same number of issue lines (ZAK) and
// another cost centre's receipts. The statement runs by the engine's own client (libpq, sqlite3).
// Goal: at most 1.5 times the statement, judged on paired rounds: the median of the per-round
// ratios, printed with their middle half and how sure the verdict is; the price sums must agree.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/list.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "report/queries/purchase_cost_rpt.h"

namespace {

constexpr double kGoal = 1.5;
constexpr int kRounds = 9;  // the prices and the statement in turn
constexpr int kComponents = 5000;
constexpr int kReceiptDays = 24;
constexpr char kCentre[] = "MT1";

bool Generate(bench::Database& db) {
    const std::string perKind = std::to_string(kComponents * kReceiptDays);
    const std::string month =
        "(1 + (i / " + std::to_string(kComponents) + ") % " + std::to_string(kReceiptDays) + " / 2)";
    const std::string day = "(1 + ((i / " + std::to_string(kComponents) + ") % 2) * 14)";
    const std::string kind = "(i / " + perKind + ")";
    return db.Exec(
               "INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
               "naziv_komponente, jedinica_mjere_komponente, udio_komponente, text_1, number_1) " +
               bench::Series(kComponents, 0) +
               "SELECT 1, 'MT1', 'P' || CAST(10000 + i / 4 AS TEXT), 'K' || CAST(10000 + i AS TEXT), "
               "'Komponenta', 'kg', 0.5, '31.12.2024', 1 + i % 7 FROM n") &&
           db.Exec(
               "INSERT INTO komponente_stavke (sifra_mjesta_troska, sifra_robe, roba, broj_ulaza, "
               "cijena_dva, "
               "kolicina, dnevnik_knjizenja, datum_promjene, aktivna) " +
               bench::Series(4 * kComponents * kReceiptDays, 0) + "SELECT CASE WHEN " + kind +
               " = 3 THEN 'MT2' ELSE 'MT1' END, 'K' || CAST(10000 + i % " + std::to_string(kComponents) +
               " AS TEXT), 'Komponenta', CASE " + kind +
               " WHEN 0 THEN 'DKP' WHEN 1 THEN 'DKI' WHEN 2 THEN 'ZAK' ELSE 'DKP' END || '24' || "
               "STRRIGHT('0000000' || CAST(i AS TEXT), 7), 1 + (i * 7 % 500) / 100.0, 10, 20240000 + " +
               month + " * 100 + " + day + ", '2024-' || STRRIGHT('0' || CAST(" + month +
               " AS TEXT), 2) || '-' || STRRIGHT('0' || CAST(" + day + " AS TEXT), 2), 0 FROM n") &&
           db.Exec("ANALYZE");
}

// Every component of the version with the price of its newest receipt in the range (0 for none).
constexpr char kBaseline[] =
    "SELECT c.sifra_komponente, COALESCE(w.cijena_dva, 0) FROM (SELECT DISTINCT sifra_komponente FROM "
    "normativi "
    "WHERE arhivski_broj = 1 AND sifra_mjesta_troska = @p1) c LEFT JOIN (SELECT sifra_robe, cijena_dva FROM "
    "(SELECT sifra_robe, cijena_dva, ROW_NUMBER() OVER (PARTITION BY sifra_robe ORDER BY datum_promjene "
    "DESC, id "
    "DESC) AS newest FROM komponente_stavke WHERE sifra_mjesta_troska = @p1 AND (STRLEFT(broj_ulaza, 3) = "
    "'DKP' OR "
    "STRLEFT(broj_ulaza, 3) = 'DKI') AND dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3) x WHERE "
    "newest = 1) "
    "w ON w.sifra_robe = c.sifra_komponente ORDER BY c.sifra_komponente";

bool ReadBaseline(double* total, int* components) {
    const int32_t first = 20240101;
    const int32_t last = 20241231;
    return bench::SumCodeValues(kBaseline, {sql::In(kCentre), sql::In(first), sql::In(last)}, total,
                                components);
}

bool Run(bench::Database& database) {
    bench::Database* db = &database;
    if (!Generate(*db)) {
        return false;
    }
    double setTotal = 0;
    int setComponents = 0;
    double baseTotal = 0;
    int baseComponents = 0;
    char errmsg[kErrMsgSize];
    auto stockPrices = [&] {
        ListAnchor* rows = ListCreate();
        bench::Check(QDbGetNormKomp(db->conn(), rows, 1, kCentre, 1, errmsg) == 1,
                     std::string("QDbGetNormKomp: ") + errmsg);
        mirvex::NewestPrices prices;
        bench::Check(mirvex::ReadNewestComponentPrices(kCentre, PurchasePeriodStart(2024), 20241231, prices,
                                                       errmsg) == 1,
                     std::string("ReadNewestComponentPrices: ") + errmsg);
        setTotal = 0;
        setComponents = 0;
        for (auto* r = ListFirstAs<RecipeLineRec>(rows); r != nullptr; r = ListNextAs(r)) {
            const auto it = prices.find(db::CodeKey(r->sifra_komponente));
            setTotal += it == prices.end() ? 0.0 : it->second;
            ++setComponents;
        }
        ListDestroy(&rows);
    };
    auto statement = [&] { bench::Check(ReadBaseline(&baseTotal, &baseComponents), "baseline statement"); };
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(kRounds, {stockPrices, statement});
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    const bool same = setComponents == kComponents && baseComponents == kComponents &&
                      std::fabs(setTotal - baseTotal) <= 1e-6 * (1 + baseTotal);
    std::printf(
        "%s component stock prices %6.0f ms, statement %6.0f ms, %s; sum %.2f / %.2f (%d components)%s\n",
        db->name(), bench::Median(ms[0]), bench::Median(ms[1]), bench::Judged(ratio, kGoal).c_str(), setTotal,
        baseTotal, setComponents, same ? "" : "  SUMS DIFFER");
    return bench::AllPassed() && bench::Meets(ratio, kGoal) && same;
}

}  // namespace

int main() {
    return bench::OnEachEngine("component_stock_bench", Run);
}
