// The report program's archive queries over one register's whole year (closings 1 to 365),
// and the item sums of charges and production orders over the year's posting days, each against
// the hand-written aggregate of the same sums (plain column comparisons) on the same generated
// data: two registers x 365 day closings x 300 receipts x 4 lines (876,000 sales lines) over 5,000
// articles, a payment line per receipt and one more for every fifth, and the 219,000 receipt heads.
// Both sides must give the same rows: their count and the total of every number column. Goal: a
// query takes at most 2 times its aggregate. The same queries without the (register, closing) indexes are
// printed for information.

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/dates.h"
#include "common/db_access.h"
#include "common/list.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "report/queries/item_sum_queries.h"
#include "report/sales/archive_queries.h"
#include "report/sales/article_sales_queries.h"
#include "report/sales/production_queries.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 5;  // every query and its aggregate in turn; medians
constexpr int kDays = 365;
constexpr int kReceiptsPerDay = 300;
constexpr int kLinesPerReceipt = 4;
constexpr int kArticles = 5000;
// Comes to 109,500 receipts. It is a whole multiple of kReceiptsPerDay, so the place within the
// day that ReceiptOf takes from the overall index equals the one within the register's year.
constexpr int kReceiptsPerRegister = kDays * kReceiptsPerDay;
constexpr char kRegister[] = "01";
// The closings are compared as text. Their numbers are zero-padded to seven digits, so BETWEEN
// follows number order; kClosing must build the same width, day 0 giving ZAK240000001 and day 364
// giving ZAK240000365.
constexpr char kFirst[] = "ZAK240000001";
constexpr char kLast[] = "ZAK240000365";

// The receipt of series row i as register r, day d, receipt j of the day and receipt k of the
// register's year, from its receipt index p (an expression over i).
std::string ReceiptOf(const std::string& p, const std::string& more = "") {
    const std::string perRegister = std::to_string(kReceiptsPerRegister);
    const std::string perDay = std::to_string(kReceiptsPerDay);
    // With p = 110,150 the integer divisions and remainders give r = 1, k = 650, d = 2 and j = 50.
    // p stands in parentheses each time because it may be a CASE expression or a division.
    return "(SELECT i" + more + ", (" + p + ") / " + perRegister + " AS r, ((" + p + ") % " +
           perRegister + ") / " + perDay + " AS d, (" + p + ") % " + perDay + " AS j, (" + p + ") % " +
           perRegister + " AS k FROM n) x JOIN bench_days y ON y.d = x.d";
}

constexpr char kReg[] = "CASE WHEN x.r = 0 THEN '01' ELSE '02' END";
constexpr char kClosing[] = "'ZAK24' || STRRIGHT('0000000' || CAST(x.d + 1 AS TEXT), 7)";
// Numbered by k, so the number runs on through the year instead of restarting each day, and both
// registers use the same numbers: k = 650 gives 00000651 in each. A receipt is told apart by
// register and number together.
constexpr char kReceipt[] = "STRRIGHT('00000000' || CAST(x.k + 1 AS TEXT), 8)";
constexpr char kOperator[] = "'OP' || CAST(1 + x.j % 3 AS TEXT)";

// The days come first because the inserts join them, and ANALYZE last so that the planner's
// statistics describe the filled tables. The chain stops at the first statement that fails.
bool Generate(bench::Database& db) {
    const int receipts = 2 * kReceiptsPerRegister;
    const int lines = receipts * kLinesPerReceipt;
    const std::string all = std::to_string(receipts);
    // Every receipt is paid once; every fifth has a card payment besides.
    const std::string paid = "CASE WHEN i < " + all + " THEN i ELSE (i - " + all + ") * 5 END";
    // The payment series has 262,800 rows. Those below 219,000 pay the receipt of their own index;
    // the rest land on every fifth receipt, so row 219,003 pays receipt 15 and the last row
    // receipt 218,995. The extra rows are card payments, as are the first payments where k divides
    // by 4.
    const std::string card = "(x.i >= " + all + " OR x.k % 4 = 0)";
    return bench::CreateDays(db, kDays) &&
           db.Exec(
               "INSERT INTO glava_arhivskih_racuna (sifra_blagajne, br_ulaz, arhivski_racun, "
               "vrijeme_kreiranja, "
               "id_operatera, status_storna, datum) " +
               bench::Series(receipts, 0) + "SELECT " + kReg + ", " + kClosing + ", " + kReceipt +
               ", STRRIGHT('0' || CAST(7 + x.j % 15 AS TEXT), 2) || ':' || STRRIGHT('0' || CAST(x.j % 60 AS "
               "TEXT), 2) || ':00', " +
               kOperator + ", CASE WHEN x.k % 97 = 0 THEN 'S' ELSE '' END, y.iso FROM " + ReceiptOf("i")) &&
           db.Exec(
               "INSERT INTO iz_placanja_arhiva (sifra_blagajne, br_ulaz, broj_racuna, id_operater, sifra_np, "
               "opis_np, iznos, status, vrijeme_kreiranja) " +
               bench::Series(receipts + receipts / 5, 0) + "SELECT " + kReg + ", " + kClosing + ", " +
               kReceipt + ", " + kOperator + ", CASE WHEN " + card + " THEN 'K' ELSE 'G' END, CASE WHEN " +
               card +
               " THEN 'Kartica' ELSE 'Gotovina' END, 5 + x.k % 50, CASE WHEN x.k % 97 = 0 THEN 'S' ELSE '' "
               "END, "
               "y.iso FROM " +
               ReceiptOf(paid)) &&
           // Lines: article a = 7 i mod 5,000 with its group, subgroup, recipe mark, rates and price.
           db.Exec(
               "INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, "
               "sifra_mjesta_troska, sifra_robe, roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, "
               "prodajna, "
               "posto_poreza, posto_potrosnje, jedinica_mjere, nak_jedinicna_cijena, nak_broj_komada, "
               "dnevni, "
               "dnevnik_knjizenja, datum_promjene) " +
               bench::Series(lines, 0) + "SELECT " + kReg + ", " + kClosing + ", " + kReceipt + ", " +
               kOperator +
               ", CASE WHEN x.r = 0 THEN 'MT1' ELSE 'MT2' END, 'A' || CAST(1000 + x.a AS TEXT), 'Artikl ' || "
               "CAST(x.a AS TEXT), CASE WHEN x.a % 10 = 0 THEN 'TU' WHEN x.a % 10 < 6 THEN 'TB' ELSE '2_J' "
               "END, "
               "'P' || CAST(x.a % 3 AS TEXT), CASE WHEN x.a % 17 = 0 THEN 'DA' ELSE 'NE' END, CASE WHEN x.i "
               "% 53 "
               "= 0 THEN -1 WHEN x.i % 59 = 0 THEN 100 WHEN x.i % 61 = 0 THEN 101 ELSE 0 END, 1 + x.i % 3, "
               "0.5 + x.a % 40, CASE x.a % 3 WHEN 0 THEN 25 WHEN 1 THEN 13 ELSE 5 END, CASE WHEN x.a % 7 = 0 "
               "THEN 3 ELSE 0 END, 'kom', CASE WHEN x.a % 11 = 0 THEN 0.1 ELSE 0 END, CASE WHEN x.a % 11 = 0 "
               "THEN 1 ELSE 0 END, '', y.ymd, y.iso FROM " +
               ReceiptOf("i / " + std::to_string(kLinesPerReceipt), ", (7 * i) % " + std::to_string(kArticles) + " AS a")) &&
           db.Exec("ANALYZE");
}

// A hand-written aggregate: its text columns are fetched and dropped, its number columns summed.
struct Baseline {
    // The select list must name its text columns first and its number columns after them, in the
    // counts given by texts and numbers, because ReadBaseline binds its buffers in that order.
    std::string sql;
    int texts;
    int numbers;
    bool byPostingDays = false;  // @p1 register, @p2 to @p5 the year's prefixes, @p6 and @p7 the days
};

// What both sides give: the rows and the total of each number column, in the baseline's order.
struct Totals {
    int rows = 0;
    std::vector<double> sums;
};

constexpr int32_t kFirstDay = 20240101;
constexpr int32_t kLastDay = 20241231;
// Compared with the first five characters of the entry number. The generated lines carry ZAK24
// alone, so the other three prefixes match no rows here but are still part of the condition both
// sides evaluate.
constexpr char kPrefixes[4][6] = {"ZAK24", "IRP24", "IRI24", "GPI24"};
// The widest aggregate, that of QDbGetStOdDoNal, has seven number columns. ReadBaseline's buffer
// has this size and the count is not checked, so a wider aggregate needs this raised first; text
// columns are likewise limited to four.
constexpr int kMaxNumbers = 7;

// Binds one buffer per column and adds the number buffers up in the row callback, so no rows are
// kept. The totals are set to zero before reading, because the same Totals object is filled again
// in each round and would otherwise add the rounds together.
bool ReadBaseline(const Baseline& b, Totals* totals) {
    char text[4][64] = {};
    double number[kMaxNumbers] = {};
    std::vector<sql::HostVar> targets;
    for (int t = 0; t < b.texts; ++t) {
        targets.push_back(sql::Out(text[t]));
    }
    for (int v = 0; v < b.numbers; ++v) {
        targets.push_back(sql::Out(number[v]));
    }
    // The parameter list must fit the placeholders of the statement: seven for the posting-day
    // aggregates built on postedItems, three for those built on kRange or kPaymentRange.
    const std::vector<sql::HostVar> params =
        b.byPostingDays
            ? std::vector<sql::HostVar>{sql::In(kRegister),    sql::In(kPrefixes[0]), sql::In(kPrefixes[1]),
                                        sql::In(kPrefixes[2]), sql::In(kPrefixes[3]), sql::In(kFirstDay),
                                        sql::In(kLastDay)}
            : std::vector<sql::HostVar>{sql::In(kRegister), sql::In(kFirst), sql::In(kLast)};
    *totals = {0, std::vector<double>(static_cast<size_t>(b.numbers), 0.0)};
    return bench::PlainRows(b.sql, params, targets, [&] {
        ++totals->rows;
        for (int v = 0; v < b.numbers; ++v) {
            totals->sums[static_cast<size_t>(v)] += number[v];
        }
    });
}

constexpr char kRange[] = "sifra_blagajne = @p1 AND broj_ulaza BETWEEN @p2 AND @p3";
// The payments and the receipt heads call the closing column br_ulaz, while the sales lines call
// it broj_ulaza, hence two conditions with the same parameters.
constexpr char kPaymentRange[] = "sifra_blagajne = @p1 AND br_ulaz BETWEEN @p2 AND @p3";

struct Measured {
    // Also the key under which RunEngine keeps both sides' totals, so two entries with one name
    // would overwrite each other's results.
    const char* name;
    // Fills the list and returns 1 on success; the last argument receives the error text.
    std::function<int(DbConnection*, ListAnchor*, char*)> read;
    std::function<Totals(const ListAnchor*)> totals;
    Baseline baseline;
};

// The rows of a list and the totals of the numbers of each row, in the baseline's column order.
template <class Rec>
std::function<Totals(const ListAnchor*)> Sum(std::vector<double> (*of)(const Rec&)) {
    // Holds a plain function pointer, so the lambdas passed in can't capture anything. A list
    // without rows leaves the sums empty, while an aggregate without rows has a zero for each
    // number column; SameTotals then reports a difference, so a query that finds nothing does not
    // pass.
    return [of](const ListAnchor* list) {
        Totals t;
        for (const Rec* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
            const std::vector<double> values = of(*r);
            t.sums.resize(values.size(), 0.0);
            for (size_t i = 0; i < values.size(); ++i) {
                t.sums[i] += values[i];
            }
            ++t.rows;
        }
        return t;
    };
}

// Row order does not matter, as just the count and the column totals are compared. The tolerance
// allows for doubles being added in a different order: about 1 on a total of 1,000,000, and
// 0.000001 on a total of zero. The sizes are compared first so that the loop can't read past the
// shorter vector.
bool SameTotals(const Totals& a, const Totals& b) {
    if (a.rows != b.rows || a.sums.size() != b.sums.size()) {
        return false;
    }
    for (size_t i = 0; i < a.sums.size(); ++i) {
        if (std::fabs(a.sums[i] - b.sums[i]) > 1e-6 * (1 + std::fabs(b.sums[i]))) {
            return false;
        }
    }
    return true;
}

// The summed quantity and its average price, as the readers give them.
constexpr char kAverage[] = "SUM(kolicina), SUM(kolicina * prodajna) / COALESCE(NULLIF(SUM(kolicina), 0), 1)";
// The grouped numbers of the item sums after the average price.
constexpr char kItemNumbers[] = ", posto_poreza, posto_potrosnje, nak_jedinicna_cijena, nak_broj_komada ";

// The order must be that of kAverage followed by kItemNumbers, since the totals are matched by
// position.
std::vector<double> ItemSums(const ReportItemRec& r) {
    return {r.kolicina, r.prodajna, r.posto_poreza, r.posto_potrosnje, r.nak_jedinicna_cijena,
            static_cast<double>(r.nak_broj_komada)};
}

// Each aggregate must group as finely as its query, even by columns it does not select, because
// the row counts are compared too. The number columns must stand in the same order in the lambda
// and in the SELECT.
std::vector<Measured> Queries() {
    // The generated lines carry -1, 0, 100 or 101 in aktivna, values on both sides of the limits
    // used here. This range takes just the 0 lines, upTo100 takes the 100 lines as well, and the
    // posting-day queries also the 101 lines; -1 falls outside them all.
    const std::string sold =
        std::string(kRange) + " AND aktivna BETWEEN 0 AND 99 AND substr(ima_normativ, 1, 1) <> 'D'";
    const std::string upTo100 =
        std::string(kRange) + " AND aktivna BETWEEN 0 AND 100 AND substr(ima_normativ, 1, 1) <> 'D'";
    // Ends in an open "AND aktivna ", which each user completes with its own range. The group
    // condition drops TU and TB, leaving the 2_J articles, four in every ten.
    const std::string postedItems =
        "FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND substr(broj_ulaza, 1, 5) IN (@p2, @p3, @p4, "
        "@p5) AND "
        "dnevnik_knjizenja BETWEEN @p6 AND @p7 AND substr(sif_gr, 1, 1) <> 'T' AND substr(ima_normativ, 1, "
        "1) <> 'D' "
        "AND aktivna ";
    const std::string itemGroups =
        " GROUP BY sifra_mjesta_troska, sifra_robe, roba, posto_poreza, posto_potrosnje, jedinica_mjere, "
        "nak_jedinicna_cijena, nak_broj_komada";
    using V = std::vector<double>;
    return {
        {"QDbGetArhMStav11",
         [](DbConnection* c, ListAnchor* l, char* e) {
             return mirvex::QDbGetArhMStav11(c, l, kFirst, kLast, kRegister, e);
         },
         Sum<ReportItemRec>([](const ReportItemRec& r) { return V{r.kolicina, r.prodajna}; }),
         {std::string("SELECT sifra_robe, roba, ") + kAverage + " FROM stavke_dokumenata WHERE " + sold +
              " GROUP BY sifra_robe, sif_gr, sif_pod, roba",
          2, 2}},
        {"QDbGetArhKnUpTav",
         [](DbConnection* c, ListAnchor* l, char* e) {
             // Each line's amount is rounded before it is summed. Generated prices end in .5 and
             // quantities are whole, so the rounding changes no amount here, but both sides must
             // still agree on where it is done.
             return mirvex::QDbGetArhKnUpTav(c, l, kFirst, kLast, kRegister, e);
         },
         Sum<ReportItemRec>([](const ReportItemRec& r) { return V{r.prodajna}; }),
         {"SELECT sif_gr, sif_pod, SUM(ROUND(kolicina * prodajna, 2)) FROM stavke_dokumenata WHERE " +
              upTo100 + " GROUP BY sif_gr, sif_pod",
          2, 1}},
        {"QDbGetArhivIzNp",
         [](DbConnection* c, ListAnchor* l, char* e) {
             return mirvex::QDbGetArhivIzNp(c, l, kFirst, kLast, kRegister, "", e);
         },
         Sum<ReceiptPaymentRec>([](const ReceiptPaymentRec& r) { return V{r.iznos}; }),
         {std::string("SELECT sifra_np, opis_np, SUM(iznos) FROM iz_placanja_arhiva WHERE ") + kPaymentRange +
              " AND status <> 'S' GROUP BY sifra_np, opis_np",
          2, 1}},
        {"QDbGetArhUcest",
         [](DbConnection* c, ListAnchor* l, char* e) {
             // The generated times run from 07 to 21 hours, so this gives fifteen rows. The
             // aggregate has no status condition, so heads marked S count too, unlike in the
             // payment sums above.
             return mirvex::QDbGetArhUcest(c, l, kFirst, kLast, kRegister, e);
         },
         Sum<mirvex::ReceiptHourRec>(
             [](const mirvex::ReceiptHourRec& r) { return V{static_cast<double>(r.count)}; }),
         {std::string("SELECT substr(vrijeme_kreiranja, 1, 2), COUNT(*) FROM glava_arhivskih_racuna WHERE ") +
              kPaymentRange + " GROUP BY substr(vrijeme_kreiranja, 1, 2)",
          1, 1}},
        {"QDbGetArhPorStav",
         [](DbConnection* c, ListAnchor* l, char* e) {
             return mirvex::QDbGetArhPorStav(c, l, kFirst, kLast, kRegister, e);
         },
         Sum<ReportItemRec>([](const ReportItemRec& r) {
             return V{r.kolicina, r.prodajna, r.posto_poreza, r.posto_potrosnje, r.nak_jedinicna_cijena,
                      static_cast<double>(r.nak_broj_komada)};
         }),
         {"SELECT sif_gr, SUM(kolicina), prodajna, posto_poreza, posto_potrosnje, nak_jedinicna_cijena, "
          "nak_broj_komada FROM stavke_dokumenata WHERE " +
              upTo100 +
              " GROUP BY prodajna, posto_poreza, posto_potrosnje, sif_gr, nak_jedinicna_cijena, "
              "nak_broj_komada",
          1, 6}},
        {"QDbGetPkvOdDo",
         [](DbConnection* c, ListAnchor* l, char* e) {
             return mirvex::QDbGetPkvOdDo(c, l, kFirstDay, kLastDay, kRegister, e);
         },
         Sum<ReportItemRec>(ItemSums),
         {std::string("SELECT sifra_robe, jedinica_mjere, ") + kAverage + kItemNumbers + postedItems +
              "BETWEEN 0 AND 101" + itemGroups,
          2, 6, true}},
        {"QDbGetStOdDoNal",
         [](DbConnection* c, ListAnchor* l, char* e) {
             return mirvex::QDbGetStOdDoNal(c, l, kFirstDay, kLastDay, kRegister, e);
         },
         Sum<ReportItemRec>([](const ReportItemRec& r) {
             // aktivna is the seventh number and also a grouping column here: an article with
             // lines at 0, 100 and 101 gives three rows, where QDbGetPkvOdDo has one.
             V v = ItemSums(r);
             v.push_back(r.aktivna);
             return v;
         }),
         {std::string("SELECT sifra_robe, jedinica_mjere, ") + kAverage + kItemNumbers + ", aktivna " +
              postedItems + ">= 0" + itemGroups + ", aktivna",
          2, 7, true}},
    };
}

// One index for each table the queries read. RunEngine drops them and does not create them again,
// so whatever needs them must run before that.
constexpr const char* kClosingIndexes[] = {"stavke_dokumenata_broj", "iz_placanja_arhiva_zak",
                                           "glava_arhivskih_racuna_zak"};

// The runs on one engine; 0 when all passed.
int RunEngine(bench::Database& db) {
    std::printf("%s: generating a year of receipts...\n", db.name());
    std::fflush(stdout);
    if (!Generate(db)) {
        return 1;
    }
    const std::vector<Measured> queries = Queries();
    std::map<std::string, Totals> listTotals;
    std::map<std::string, Totals> baseTotals;
    char errmsg[kErrMsgSize];

    // Each query, then its aggregate.
    std::vector<std::function<void()>> sides;
    for (const Measured& m : queries) {
        // The entry is captured by value, the list totals and the error buffer by reference.
        // Creating, summing and destroying the list all fall within the measured time, as the
        // adding up does on the aggregate's side.
        sides.push_back([&, m] {
            ListAnchor* list = ListCreate();
            bench::Check(m.read(db.conn(), list, errmsg) == 1, std::string(m.name) + ": " + errmsg);
            listTotals[m.name] = m.totals(list);
            ListDestroy(&list);
        });
        sides.push_back([&, m] {
            bench::Check(ReadBaseline(m.baseline, &baseTotals[m.name]), std::string(m.name) + " aggregate");
        });
    }
    // The sides stand in pairs, so query q has its median at 2q and its aggregate at 2q + 1: the
    // third query reads ms[4] and ms[5].
    const std::vector<double> ms = bench::InterleavedMedians(kRounds, sides);

    // Without the indexes on (register, closing), for the choice of indexes only: each query once.
    for (const char* index : kClosingIndexes) {
        bench::Check(db.Exec(std::string("DROP INDEX ") + index), index);
    }
    // Refreshes the statistics after the indexes are gone, before the queries are timed again.
    bench::Check(db.Exec("ANALYZE"), "ANALYZE");
    std::vector<std::function<void()>> queriesAlone;
    for (size_t i = 0; i < sides.size(); i += 2) {
        queriesAlone.push_back(sides[i]);
    }
    // These are the same query sides, so this round also replaces listTotals: the rows compared
    // below come from the run without indexes, the aggregates' from the last timed round.
    const std::vector<double> withoutIndex = bench::InterleavedMedians(1, queriesAlone);

    // Starts from the checks recorded so far, so a failed read, index drop or ANALYZE fails the
    // engine even if the ratios are good.
    int rc = bench::AllPassed() ? 0 : 1;
    for (size_t q = 0; q < queries.size(); ++q) {
        const Measured& m = queries[q];
        const double list = ms[2 * q];
        const double base = ms[2 * q + 1];
        // An aggregate time of zero gives ratio 0, which would look like a goal met; the test on
        // base at the end of the loop turns that case into a failure.
        const double ratio = base > 0 ? list / base : 0.0;
        const Totals& got = listTotals[m.name];
        const bool same = SameTotals(got, baseTotals[m.name]);
        std::printf(
            "%s %-18s query %6.0f ms, aggregate %6.0f ms, ratio %.2f (goal %.1f)%s; without the closing "
            "index %6.0f ms; %d rows, first total %.2f%s\n",
            db.name(), m.name, list, base, ratio, kGoal, ratio > kGoal ? "  MISSED" : "", withoutIndex[q],
            got.rows, got.sums.empty() ? 0.0 : got.sums[0], same ? "" : "  RESULTS DIFFER");
        if (!same) {
            const Totals& want = baseTotals[m.name];
            std::printf("  aggregate: %d rows", want.rows);
            for (const double v : want.sums) {
                std::printf(" %.4f", v);
            }
            std::printf("; query: %d rows", got.rows);
            for (const double v : got.sums) {
                std::printf(" %.4f", v);
            }
            std::printf("\n");
        }
        // Judged on the unrounded ratio: 2.004 is printed as 2.00 and still misses the goal. The
        // time without the index takes no part in the verdict.
        if (ratio > kGoal || base <= 0 || !same) {
            rc = 1;
        }
    }
    return rc;
}

}  // namespace

int main() {
    // RunEngine returns 0 for success while the callback reports success as true, hence the
    // comparison.
    return bench::OnEachEngine("report_year_bench", [](bench::Database& db) { return RunEngine(db) == 0; });
}
