// The stock states of a whole cost centre: the list forms against one hand-written statement each
// over the same generated data (10,000 merchandise articles, 1,000,000 document lines, 200,000
// daily lines, 1,000,000 component lines of 10,000 components, recipes of 2,000 products); the
// statements run by the engine's own client (libpq, sqlite3). Goals: the list form takes at most
// 1.5 times the statement; the whole computation of the stock dialogs (ComputeGoodsStock with the
// last purchases, ComputeComponentStock, both storing every state) at most 2 times. Each is judged
// on paired rounds: the median of the per-round ratios, printed with their middle half and how sure
// the verdict is. The per-article path and the per-article storing are printed for information.


#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/list.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "stock/stock_compute.h"

namespace {

constexpr double kGoal = 1.5;
constexpr double kComputeGoal = 2.0;
constexpr int kRounds = 5;
// The generated lines also carry centre 4002 (one in seventeen), so a query that loses its centre
// condition gives other totals.
constexpr char kCentre[] = "4001";
constexpr int32_t kYear = 2024;
// The same period is written twice: as whole numbers here, compared with dnevnik_knjizenja, and as
// texts in kFirstDate and kLastDate, compared with datum_promjene. Change both together, or
// document lines and daily lines are summed over different periods.
constexpr int32_t kFirst = 20240101;
constexpr int32_t kLast = 20240630;
constexpr int32_t kVersion = 1;

// "YYYY-MM-DD" of month 1 + i % 12 and day 1 + i % 28 of the year.
std::string IsoDay(const char* year) {
    // The result is a piece of SQL over the column i, not a date; the quote opened here is closed
    // by the next literal. Zeros are padded below 9 because 1 is added afterwards: i = 8 gives
    // '2024-09-09', i = 9 gives '2024-10-10'. Days stop at 28, so every month has them.
    return std::string("'") + year +
           "-' || CASE WHEN i % 12 < 9 THEN '0' ELSE '' END || CAST(1 + i % 12 AS TEXT) || '-' || "
           "CASE WHEN i % 28 < 9 THEN '0' ELSE '' END || CAST(1 + i % 28 AS TEXT)";
}

// The same day as IsoDay of 2024, as a number: i = 5 gives 20240000 + 600 + 6 = 20240606.
constexpr char kPosting[] = "20240000 + (1 + i % 12) * 100 + 1 + i % 28";
// 10,000 merchandise articles and 2,000 products.
constexpr char kArticle[] =
    "CASE WHEN i % 12000 < 10000 THEN 'M' || CAST(10000 + i % 12000 AS TEXT) ELSE 'P' || CAST(i % 12000 AS TEXT) END";
// Uses the same split of i % 12000 as kArticle, so code and group agree: products get '2_',
// merchandise a group starting with T. The sold-product condition kSold relies on that first
// letter.
constexpr char kGroup[] = "CASE WHEN i % 12000 >= 10000 THEN '2_' WHEN i % 31 = 0 THEN 'TU' ELSE 'TB' END";
// Three values in one text, for sifra_mjesta_troska, aktivna and ima_normativ in that order. The
// first matching WHEN decides: i = 667, divisible by both 23 and 29, gets -1 and not 100.
constexpr char kFilters[] =
    "CASE WHEN i % 17 = 0 THEN '4002' ELSE '4001' END, CASE WHEN i % 23 = 0 THEN -1 WHEN i % 29 = 0 THEN 100 "
    "ELSE 0 END, CASE WHEN i % 37 = 0 THEN 'DA' ELSE 'NE' END";

// The steps are joined by &&, so the first failed statement ends the generation and gives false.
// ANALYZE comes last because planner statistics gathered before the inserts would describe empty
// tables.
bool Generate(bench::Database& db) {
    // Three inserts share this column list, so each of their SELECTs must give eleven values in
    // this order, with kFilters counting as three.
    const std::string lineColumns =
        " (sifra_robe, broj_ulaza, dnevnik_knjizenja, kolicina, sif_gr, sifra_mjesta_troska, aktivna, ima_normativ,"
        " grupa_ponude, datum_promjene, dnevni) ";
    // Article codes start at M10000, the lowest code kArticle makes, so the merchandise lines find
    // their article. Both opis_sif_nom here and text_1 in the recipes start empty; the later
    // checks find stored states by the date written there. Recipes give ten lines to each product:
    // i = 1 to 10 belong to P10000, with components K10001 to K10010.
    return db.Exec("INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, sifra_mjesta_troska, sifra_blagajne, "
                   "sif_gr, ima_normativ, prodajna, ulazna_kolicina, opis_sif_nom, aktivna) " +
                   bench::Series(10000) +
                   "SELECT 'M' || CAST(9999 + i AS TEXT), 'Roba', 'kom', '4001', '01', 'TB', 'NE', 10, 0, '', 0 "
                   "FROM n") &&
           db.Exec("INSERT INTO stavke_dokumenata" + lineColumns + bench::Series(1000000) + "SELECT " + kArticle +
                   ", CASE i % 10 WHEN 0 THEN 'DRP24' WHEN 1 THEN 'DRI24' WHEN 2 THEN 'ZAK24' WHEN 3 THEN 'IRP24' "
                   "WHEN 4 THEN 'IRI24' WHEN 5 THEN 'GPI24' WHEN 6 THEN 'DRP23' WHEN 7 THEN 'KAL24' ELSE 'ZAK24' END"
                   " || '0000001', " + kPosting + ", 1 + i % 7, " + kGroup + ", " + kFilters +
                   ", CASE WHEN i % 41 = 0 THEN 7 ELSE 0 END, " + IsoDay("2024") + ", '' FROM n") &&
           db.Exec("INSERT INTO dnevni_racuni" + lineColumns + bench::Series(200000) + "SELECT " + kArticle +
                   ", '', 0, 1 + i % 3, " + kGroup + ", " + kFilters + ", 0, CASE WHEN i % 19 = 0 THEN " +
                   IsoDay("2023") + " ELSE " + IsoDay("2024") +
                   " END, CASE WHEN i % 13 = 0 THEN 'NAR' ELSE '' END FROM n") &&
           db.Exec("INSERT INTO komponente_stavke" + lineColumns + bench::Series(1000000) +
                   "SELECT 'K' || CAST(10000 + i % 10000 AS TEXT), CASE i % 9 WHEN 0 THEN 'DKP24' WHEN 1 THEN 'DKI24' "
                   "WHEN 2 THEN 'ZAK24' WHEN 3 THEN 'IRP24' WHEN 4 THEN 'IRI24' WHEN 5 THEN 'GPI24' WHEN 6 THEN "
                   "'DKP23' WHEN 7 THEN 'DRP24' ELSE 'DKP24' END || '0000001', " + kPosting +
                   ", 1 + i % 5, '', " + kFilters + ", 0, " + IsoDay("2024") + ", '' FROM n") &&
           db.Exec("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
                   "naziv_komponente, jedinica_mjere_komponente, udio_komponente, kalo, text_1, number_1) " +
                   bench::Series(20000) +
                   "SELECT 1, '4001', 'P' || CAST(10000 + (i - 1) / 10 AS TEXT), 'K' || CAST(10000 + i % 10000 AS TEXT),"
                   " 'Komponenta', 'kg', CASE WHEN i % 50 = 0 THEN 0 ELSE 0.1 * (1 + i % 5) END, (i % 3) * 5.0, '', "
                   "0 FROM n") &&
           db.Exec("ANALYZE");
}

// Compares the first five characters of the document number with a numbered parameter:
// 'DRP240000001' is compared as 'DRP24'. The number must match the place of the prefix in the
// caller's parameter list.
std::string Kind5(int param) {
    return "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p" + std::to_string(param);
}

// Joining '' leaves the value as it is but makes the condition an expression, which a plain index
// on the column does not serve, so the statement reads the table through.
constexpr char kScan[] = "(sifra_mjesta_troska || '') COLLATE brovan_ci = @p1";
constexpr char kNoRecipe[] = "STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'";
// Unlike the merchandise statement, this sets no upper limit on aktivna, so lines with 100 count
// as sold here. Groups starting with T are left out, which in the generated data leaves the
// products.
constexpr char kSold[] =
    "aktivna >= 0 AND STRLEFT(sif_gr, 1) COLLATE brovan_ci <> 'T' AND STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'";

struct Row {
    // Room for 16 characters and the closing zero.
    char code[17];
    double q;
};

// A code's sum under its key (db::CodeKey), with the code as first read.
struct CodeSum {
    std::string code;
    double q = 0.0;
};
using CodeSums = std::unordered_map<std::string, CodeSum>;

// Runs the statement and sums its second column per code.
bool ReadStatement(const std::string& sql, dbaccess::HostList params, CodeSums* out) {
    // One buffer receives every row in turn, so the callback has to take what it needs before the
    // next row overwrites it.
    Row row{};
    const sql::HostVar targets[] = {sql::Out(row.code), sql::Out(row.q)};
    return bench::PlainRows(sql, params, targets, [&] {
        CodeSum& sum = (*out)[db::CodeKey(row.code)];
        // An empty code marks an entry that operator[] has just made; later rows with the same key
        // keep the first spelling and only add their quantity.
        if (sum.code.empty()) {
            sum.code = row.code;
        }
        sum.q += row.q;
    });
}

struct Prefixes {
    char p[8][11]{};
    Prefixes() {
        // The statements pick prefixes by their place in this array, 0 for DRP up to 7 for GPI. A
        // new kind belongs at the end, with the loop bound and the size of p raised; inserting one
        // earlier would silently shift the others.
        const char* kinds[] = {"DRP", "DRI", "ZAK", "IRP", "IRI", "DKP", "DKI", "GPI"};
        for (int i = 0; i < 8; ++i) {
            MakeDocPrefix(kYear, kinds[i], p[i]);
        }
    }
    sql::HostVar operator()(int i) const { return sql::In(p[i]); }
};

const Prefixes kP;
// These must name the same days as kFirst and kLast. kLastDate is also the mark by which the
// checks find stored states.
constexpr char kFirstDate[] = "01.01.2024";
constexpr char kLastDate[] = "30.06.2024";

// Parameters 4 and 5 (DRP, DRI) add their quantity, 6 to 8 (ZAK, IRP, IRI) and the daily lines
// subtract it: 5 on DRP, 2 on ZAK and 1 on a daily line leave 2. The aktivna and recipe conditions
// bind only the subtracted lines.
bool MerchandiseBaseline(CodeSums* out) {
    // UNION ALL is needed: a plain UNION would merge lines with equal code and quantity and lose
    // part of the sum.
    const std::string sql =
        "SELECT sifra_robe, SUM(q) FROM (SELECT sifra_robe, CASE WHEN " + Kind5(4) + " OR " + Kind5(5) +
        " THEN kolicina ELSE -kolicina END AS q FROM stavke_dokumenata WHERE " + kScan +
        " AND dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3 AND " + db::kTradeGoodsLines + " AND (" +
        Kind5(4) + " OR " + Kind5(5) + " OR ((" + Kind5(6) + " OR " + Kind5(7) + " OR " + Kind5(8) +
        ") AND aktivna >= 0 AND aktivna < 100 AND " + kNoRecipe +
        ")) UNION ALL SELECT sifra_robe, -kolicina FROM dnevni_racuni WHERE " + kScan +
        " AND datum_promjene >= @p9 AND datum_promjene <= @p10 AND dnevni <> 'NAR' AND aktivna >= 0 AND aktivna < 100"
        " AND " + db::kTradeGoodsLines + " AND " + kNoRecipe + ") x GROUP BY sifra_robe";
    // The order here is the numbering in the text: kP(0) is @p4 and kP(4) is @p8. The daily dates
    // are bound as dates, the posting days as numbers.
    return ReadStatement(sql,
                         {sql::In(kCentre), sql::In(kFirst), sql::In(kLast), kP(0), kP(1), kP(2), kP(3), kP(4),
                          sql::InDate(kFirstDate), sql::InDate(kLastDate)},
                         out);
}

// A component's state has two parts: its own lines, where DKP and DKI add and ZAK, IRP, IRI and
// GPI subtract, and what the sold products used up by their recipes.
bool ComponentBaseline(CodeSums* out) {
    // Sales are summed per product before the join, so each recipe line multiplies one total
    // instead of being repeated for each sold line. Group 7 of grupa_ponude is left out of the
    // document lines only.
    const std::string sold =
        "SELECT sifra_robe, SUM(kolicina) AS q FROM (SELECT sifra_robe, kolicina FROM stavke_dokumenata WHERE " +
        std::string(kScan) + " AND dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3 AND (" + Kind5(5) + " OR " +
        Kind5(6) + " OR " + Kind5(7) + " OR " + Kind5(10) + ") AND " + kSold +
        " AND grupa_ponude <> 7 UNION ALL SELECT sifra_robe, kolicina FROM dnevni_racuni WHERE " + kScan +
        " AND datum_promjene >= @p11 AND datum_promjene <= @p12 AND dnevni <> 'NAR' AND " + kSold +
        ") u GROUP BY sifra_robe";
    // A recipe line takes the sold quantity times its share, raised by kalo as a percentage: 10
    // sold with share 0.2 and kalo 5 take 10 * 0.2 * 1.05 = 2.1.
    const std::string sql =
        "SELECT code, SUM(q) FROM (SELECT sifra_robe AS code, CASE WHEN " + Kind5(8) + " OR " + Kind5(9) +
        " THEN kolicina ELSE -kolicina END AS q FROM komponente_stavke WHERE " + kScan +
        " AND dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3 AND (" + Kind5(8) + " OR " + Kind5(9) + " OR " +
        Kind5(5) + " OR " + Kind5(6) + " OR " + Kind5(7) + " OR " + Kind5(10) +
        ") UNION ALL SELECT r.sifra_komponente, -s.q * r.udio_komponente * (1 + r.kalo / 100) FROM normativi r "
        "JOIN (" + sold + ") s ON s.sifra_robe = r.sifra_artikla WHERE r.arhivski_broj = @p4 AND "
        "r.sifra_mjesta_troska = @p1 AND r.udio_komponente <> 0.0) x GROUP BY code";
    // Here the prefixes start at @p5, because @p4 is the recipe version; kP(2) is @p5 and kP(7) is
    // @p10.
    return ReadStatement(sql,
                         {sql::In(kCentre), sql::In(kFirst), sql::In(kLast), sql::In(kVersion), kP(2), kP(3), kP(4), kP(5), kP(6), kP(7), sql::InDate(kFirstDate),
                          sql::InDate(kLastDate)},
                         out);
}

double Total(const CodeSums& sums, const char* prefix) {
    double t = 0.0;
    for (const auto& [key, sum] : sums) {
        // Searching backwards from position 0 can match only at the start of the code, so this is
        // a prefix test that does not look through the rest of the text.
        if (sum.code.rfind(prefix, 0) == 0) {
            t += sum.q;
        }
    }
    return t;
}

// The flag must fit the list's records: the items are cast without a check, and the state is in
// number_1 for recipe lines but in ulazna_kolicina for articles.
double ListTotal(ListAnchor* list, bool components) {
    double t = 0.0;
    if (components) {
        for (auto* r = ListFirstAs<RecipeLineRec>(list); r != nullptr; r = ListNextAs(r)) {
            t += r->number_1;
        }
    } else {
        for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            t += r->ulazna_kolicina;
        }
    }
    return t;
}

// The runs on one engine; 0 when all passed.
int RunEngine(bench::Database& db) {
    std::printf("%s: generating data...\n", db.name());
    // Without the flush a redirected output would show nothing during the long generation.
    std::fflush(stdout);
    if (!Generate(db)) {
        return 1;
    }
    char errmsg[kErrMsgSize];
    ListAnchor* goods = ListCreate();
    ListAnchor* comps = ListCreate();
    bench::Check(QDbGetTrgRobaMt(db.conn(), goods, kCentre, 1, errmsg) == 1, "QDbGetTrgRobaMt");
    bench::Check(QDbGetNormKomp(db.conn(), comps, kVersion, kCentre, 1, errmsg) == 1, "QDbGetNormKomp");
    // The same lists serve every round. Clearing the states first makes the totals compared at the
    // end come from the last round alone.
    auto zero = [](ListAnchor* list, bool components) {
        for (void* r = ListFirst(list); r != nullptr; r = ListNext(r)) {
            if (components) {
                ListItemAs<RecipeLineRec>(r)->number_1 = 0;
            } else {
                ListItemAs<ItemRec>(r)->ulazna_kolicina = 0;
            }
        }
    };
    CodeSums goodsBase;
    CodeSums compBase;

    // The dialogs' computations without the window: read, last purchases, every state stored.
    const StockRun run{kYear, kLastDate, kCentre, kVersion};
    // The computations get lists of their own, so their results stay apart from those of the list
    // forms and the two can be compared.
    ListAnchor* goodsRun = ListCreate();
    ListAnchor* compsRun = ListCreate();
    bench::Check(QDbGetTrgRobaMt(db.conn(), goodsRun, kCentre, 1, errmsg) == 1, "QDbGetTrgRobaMt");
    bench::Check(QDbGetNormKomp(db.conn(), compsRun, kVersion, kCentre, 1, errmsg) == 1, "QDbGetNormKomp");
    // The list forms, the statements and the computations in turn, round after round, so that a
    // change of the machine's load falls on all alike.
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds,
        {[&] {
             zero(goods, false);
             bench::Check(QDbGetRobaPrometList(db.conn(), goods, kYear, kCentre, kFirst, kLast, errmsg) == 1,
                          errmsg);
         },
         [&] {
             goodsBase.clear();
             bench::Check(MerchandiseBaseline(&goodsBase), "merchandise statement");
         },
         [&] {
             // A return of 1 is not enough here; the flag must be set as well, and it starts false
             // in each round so an earlier success cannot stand in.
             bool computed = false;
             bench::Check(ComputeGoodsStock(db.conn(), goodsRun, run, {}, &computed, errmsg) == 1 && computed,
                          errmsg);
         },
         [&] {
             zero(comps, true);
             bench::Check(
                 QDbGetKompStanjeList(db.conn(), comps, kVersion, kYear, kCentre, kFirst, kLast, errmsg) == 1,
                 errmsg);
         },
         [&] {
             compBase.clear();
             bench::Check(ComponentBaseline(&compBase), "component statement");
         },
         [&] {
             bool computed = false;
             bench::Check(
                 ComputeComponentStock(db.conn(), compsRun, run, {}, &computed, errmsg) == 1 && computed,
                 errmsg);
         }});
    // For information only, once each.
    const std::vector<double> once = bench::InterleavedMedians(
        1, {[&] {
                for (auto* r = ListFirstAs<ItemRec>(goods); r != nullptr; r = ListNextAs(r)) {
                    // The result goes to a fresh record and is dropped, so the states in the list
                    // stay as the list form left them for the comparisons below.
                    ItemRec one{};
                    bench::Check(QDbGetRobaPromet(db.conn(), &one, kYear, kCentre, r->sifra_robe, kFirst, kLast,
                                                  errmsg) == 1,
                                 errmsg);
                }
            },
            [&] {
                for (auto* r = ListFirstAs<ItemRec>(goods); r != nullptr; r = ListNextAs(r)) {
                    // The date is set before saving because the stored-state check selects
                    // articles by it. The quantities saved are those of the last list form round.
                    StrCopyBounded(r->opis_sif_nom, kLastDate);
                    bench::Check(QDbSaveStanjeRobe(db.conn(), r, kCentre, errmsg) == 1, errmsg);
                }
            }});

    // The same quantities both ways.
    const double listGoods = ListTotal(goods, false);
    const double listComps = ListTotal(comps, true);
    // The tolerance grows with the total, since both sides add floating-point numbers in different
    // orders: a total of 2,000,000 allows about 2. The added 1 keeps it above zero when the total
    // is 0, and fabs keeps it positive for negative states.
    bench::Check(std::fabs(listGoods - Total(goodsBase, "M")) < 1e-6 * (1 + std::fabs(listGoods)), "merchandise totals");
    bench::Check(std::fabs(listComps - Total(compBase, "K")) < 1e-6 * (1 + std::fabs(listComps)), "component totals");
    const double runGoods = ListTotal(goodsRun, false);
    const double runComps = ListTotal(compsRun, true);
    // Compared with the list form, which the checks above compare with the statement, so all three
    // ways are tied together.
    bench::Check(std::fabs(runGoods - listGoods) < 1e-6 * (1 + std::fabs(listGoods)), "computed merchandise totals");
    bench::Check(std::fabs(runComps - listComps) < 1e-6 * (1 + std::fabs(listComps)), "computed component totals");
    double total = 0;
    int storedGoods = 0;
    int storedComps = 0;
    bench::Check(bench::SumCodeValues("SELECT sifra_robe, ulazna_kolicina FROM cjenici WHERE opis_sif_nom = @p1",
                                      {sql::In(kLastDate)}, &total, &storedGoods) &&
                     std::fabs(total - listGoods) < 1e-6 * (1 + std::fabs(listGoods)),
                 "stored merchandise states");
    // The recipes name each component twice, at i and i + 10000, so one value per component is
    // taken; summing all the rows would count its state twice.
    bench::Check(bench::SumCodeValues("SELECT sifra_komponente, MIN(number_1) FROM normativi WHERE text_1 = @p1 "
                                      "GROUP BY sifra_komponente",
                                      {sql::In(kLastDate)}, &total, &storedComps) &&
                     std::fabs(total - listComps) < 1e-6 * (1 + std::fabs(listComps)),
                 "stored component states");
    std::printf("%s stored: %d merchandise rows, %d components\n", db.name(), storedGoods, storedComps);
    ListDestroy(&goods);
    ListDestroy(&comps);
    ListDestroy(&goodsRun);
    ListDestroy(&compsRun);

    int rc = bench::AllPassed() ? 0 : 1;
    // Each side against its statement: the list forms, then the computations with storing.
    const struct {
        const char* what;
        // Both numbers are places in the list of steps given to InterleavedRounds: 0 to 2 are the
        // merchandise list form, statement and computation, 3 to 5 the same for components.
        // Reordering those steps means changing this table too.
        size_t side;
        size_t statement;
        double goal;
    } goals[] = {{"merchandise state: list form", 0, 1, kGoal},
                 {"component state: list form", 3, 4, kGoal},
                 {"merchandise computation with storing:", 2, 1, kComputeGoal},
                 {"component computation with storing:", 5, 4, kComputeGoal}};
    for (const auto& g : goals) {
        const bench::PairedRatio ratio = bench::PairedRatios(ms[g.side], ms[g.statement]);
        std::printf("%s %s %.0f ms, statement %.0f ms, %s\n", db.name(), g.what, bench::Median(ms[g.side]),
                    bench::Median(ms[g.statement]), bench::Judged(ratio, g.goal).c_str());
        // A missed goal only sets the result and the loop goes on, so every comparison is printed.
        if (!bench::Meets(ratio, g.goal)) {
            rc = 1;
        }
    }
    std::printf("%s for information: per-article path %.0f ms, storing the states %.0f ms\n", db.name(), once[0],
                once[1]);
    return rc;
}

}  // namespace

int main() {
    // RunEngine gives 0 for success, while the callback returns true for it, hence the comparison.
    return bench::OnEachEngine("stock_state_bench", [](bench::Database& db) { return RunEngine(db) == 0; });
}
