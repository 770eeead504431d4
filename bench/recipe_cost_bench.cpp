// The recipe cost of a whole product list (CalcListNormNabavna) against one hand-written statement
// that computes the same costs on the same generated data: 2,000 products of 8 components each out
// of 200 components, in the active recipe version of one cost centre (an inactive version of the
// same size beside it), and a year of component lines: 48 receipt days per component as DKP and DKI
// documents, the same number of issue lines (ZAK) and another cost centre's receipts. The statement
// runs by the engine's own client (libpq, sqlite3). Goal: the list function takes at most 2 times
// the statement, judged on paired rounds: the median of the per-round ratios, printed with their
// middle half and how sure the verdict is; the cost totals must agree.


#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/list_fill.h"
#include "common/db_access.h"
#include "common/list.h"
#include "common/text.h"
#include "db/item_row.h"
#include "report/queries/purchase_cost_rpt.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 15;  // the list function and the statement in turn
constexpr int kProducts = 2000;
constexpr int kComponentsPerProduct = 8;
constexpr int kComponents = 200;
constexpr int kReceiptDays = 48;
constexpr char kCentre[] = "MT1";

bool Generate(bench::Database& db) {
    const int recipeLines = kProducts * kComponentsPerProduct;
    const std::string perKind = std::to_string(kComponents * kReceiptDays);
    // Line i: component i mod 200, receipt day slot (i / 200) mod 48 (4 days a month), kind i / (200 x 48).
    const std::string month =
        "(1 + (i / " + std::to_string(kComponents) + ") % " + std::to_string(kReceiptDays) + " / 4)";
    const std::string day = "(1 + ((i / " + std::to_string(kComponents) + ") % 4) * 7)";
    const std::string kind = "(i / " + perKind + ")";
    return db.Exec(
               "INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES "
               "('MT1', 1, '', 1), ('MT1', 2, '', 0)") &&
           db.Exec(
               "INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
               "naziv_komponente, udio_komponente, kalo) " +
               bench::Series(2 * recipeLines, 0) + "SELECT 1 + i / " + std::to_string(recipeLines) +
               ", 'MT1', 'P' || CAST(10000 + (i % " + std::to_string(recipeLines) +
               ") / 8 AS TEXT), 'K' || CAST(1000 + ((i % " + std::to_string(recipeLines) +
               ") / 8 + (i % 8) * 25) % 200 AS TEXT), 'Komponenta', 0.1 * (1 + i % 8), i % 8 FROM n") &&
           db.Exec(
               "INSERT INTO komponente_stavke (sifra_mjesta_troska, sifra_robe, roba, broj_ulaza, "
               "cijena_dva, "
               "kolicina, dnevnik_knjizenja, datum_promjene, aktivna) " +
               bench::Series(4 * kComponents * kReceiptDays, 0) + "SELECT CASE WHEN " + kind +
               " = 3 THEN 'MT2' ELSE 'MT1' END, 'K' || CAST(1000 + i % 200 AS TEXT), 'Komponenta', CASE " +
               kind +
               " WHEN 0 THEN 'DKP' WHEN 1 THEN 'DKI' WHEN 2 THEN 'ZAK' ELSE 'DKP' END || '24' || "
               "STRRIGHT('0000000' || CAST(i AS TEXT), 7), 1 + (i * 7 % 500) / 100.0, 10, 20240000 + " +
               month + " * 100 + " + day + ", '2024-' || STRRIGHT('0' || CAST(" + month +
               " AS TEXT), 2) || '-' || STRRIGHT('0' || CAST(" + day + " AS TEXT), 2), 0 FROM n") &&
           db.Exec("ANALYZE");
}

// The same costs in one statement: the newest receipt price per component, joined to the recipe
// lines of the active version, summed per product.
constexpr char kBaseline[] =
    "SELECT r.sifra_artikla, SUM((1 + r.kalo / 100) * r.udio_komponente * w.cijena_dva) FROM normativi r "
    "JOIN "
    "(SELECT sifra_robe, cijena_dva FROM (SELECT sifra_robe, cijena_dva, ROW_NUMBER() OVER (PARTITION BY "
    "sifra_robe ORDER BY datum_promjene DESC, id DESC) AS newest FROM komponente_stavke WHERE "
    "sifra_mjesta_troska = @p1 AND (STRLEFT(broj_ulaza, 3) = 'DKP' OR STRLEFT(broj_ulaza, 3) = 'DKI') AND "
    "dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3) x WHERE newest = 1) w ON w.sifra_robe = "
    "r.sifra_komponente WHERE r.arhivski_broj = (SELECT arhivski_broj FROM normativi_arhivski_broj WHERE "
    "mjesto_troska = @p1 AND status = '' AND aktivan = 1) AND r.sifra_mjesta_troska = @p1 AND "
    "r.udio_komponente <> 0.0 GROUP BY r.sifra_artikla";

bool ReadBaseline(double* total, int* products) {
    const int32_t first = 20240101;
    const int32_t last = 20241231;
    return bench::SumCodeValues(kBaseline, {sql::In(kCentre), sql::In(first), sql::In(last)}, total,
                                products);
}

ListAnchor* ProductRows() {
    ListAnchor* rows = ListCreate();
    for (int p = 0; p < kProducts; ++p) {
        ReportItemRec r{};
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        dbaccess::CopyKey(r.sifra_robe, StrPrintf("P%d", 10000 + p).c_str());
        r.prodajna = 10;
        ListAppendCopy(rows, &r, sizeof r);
    }
    return rows;
}

bool Run(bench::Database& database) {
    bench::Database* db = &database;
    if (!Generate(*db)) {
        return false;
    }
    const std::string e = db->name();
    double listTotal = 0;
    double baseTotal = 0;
    int baseProducts = 0;
    char errmsg[kErrMsgSize];
    // The caller's product list is there before the costing, as the statement's products are.
    ListAnchor* rows = ProductRows();
    auto listForm = [&] {
        ListAnchor* lines = ListCreate();
        bench::Check(mirvex::CalcListNormNabavna(db->conn(), rows, lines, "31.12.2024", 2024, errmsg) == 1,
                     std::string("CalcListNormNabavna: ") + errmsg);
        listTotal = 0;
        for (auto* r = ListFirstAs<ReportItemRec>(rows); r != nullptr; r = ListNextAs(r)) {
            listTotal += r->cijena_dva;
        }
        ListDestroy(&lines);
    };
    auto statement = [&] { bench::Check(ReadBaseline(&baseTotal, &baseProducts), "baseline statement"); };
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(kRounds, {listForm, statement});
    ListDestroy(&rows);
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    const bool same = baseProducts == kProducts && std::fabs(listTotal - baseTotal) <= 1e-6 * (1 + baseTotal);
    std::printf(
        "%s CalcListNormNabavna %6.0f ms, statement %6.0f ms, %s; total %.2f / %.2f (%d products)%s\n",
        db->name(), bench::Median(ms[0]), bench::Median(ms[1]), bench::Judged(ratio, kGoal).c_str(), listTotal,
        baseTotal, baseProducts, same ? "" : "  TOTALS DIFFER");
    return bench::AllPassed() && bench::Meets(ratio, kGoal) && same;
}

}  // namespace

int main() {
    return bench::OnEachEngine("recipe_cost_bench", Run);
}
