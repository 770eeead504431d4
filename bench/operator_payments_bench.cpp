// An operator's payment sums over a register's year (report 611: QDbSumKonPerNp over closings 1 to
// 365) against the plain GROUP BY of the same lines on the same generated data: 300,000 payment
// lines of 40 operators, three payment methods, every 50th line of a 'K' tax kind and every 97th
// voided. Both sides must give the same total; the GROUP BY runs by the engine's own client (libpq,
// sqlite3). Goal: the sums take at most 2 times the GROUP BY, judged on paired rounds (each side
// reads 8 times a round, so that a round outlasts a loaded host's hiccups): the median of the
// per-round ratios, printed with their middle half and how sure the verdict is.
// On PostgreSQL both sides are timed once more with JIT compilation on, for information: the
// sessions of the programs run without it.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/list.h"
#include "report/sales/settlement_queries.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 15;
constexpr int kLines = 300000;
constexpr int kOperators = 40;
constexpr int kDays = 365;
constexpr char kRegister[] = "01";
constexpr char kOperator[] = "OP7";
constexpr char kFirst[] = "ZAK240000001";
constexpr char kLast[] = "ZAK240000365";

bool Generate(bench::Database& db) {
    const std::string perDay = std::to_string(kLines / kDays + 1);
    return db.Exec("INSERT INTO iz_placanja_arhiva (sifra_blagajne, br_ulaz, broj_racuna, id_operater, operater_ime, "
                   "sifra_np, opis_np, iznos, status, sifra_vrste_poreza) " +
                   bench::Series(kLines, 0) + "SELECT '01', 'ZAK24' || STRRIGHT('0000000' || CAST(i / " + perDay +
                   " + 1 AS TEXT), 7), STRRIGHT('00000000' || CAST(i + 1 AS TEXT), 8), 'OP' || CAST(i % " +
                   std::to_string(kOperators) +
                   " AS TEXT), 'Operater ' || CAST(i % " + std::to_string(kOperators) +
                   " AS TEXT), CASE i % 3 WHEN 0 THEN 'G' WHEN 1 THEN 'K' ELSE 'C' END, CASE i % 3 WHEN 0 THEN "
                   "'Gotovina' WHEN 1 THEN 'Kartica' ELSE 'Cek' END, (i % 200 - 20) * 0.25, CASE WHEN i % 97 = 0 "
                   "THEN 'S' ELSE '' END, CASE WHEN i % 50 = 0 THEN 'K1' ELSE 'P' END FROM n") &&
           db.Exec("ANALYZE");
}

constexpr char kGroupBy[] =
    "SELECT sifra_np, SUM(iznos) FROM iz_placanja_arhiva WHERE sifra_blagajne = @p1 AND id_operater = @p2 AND "
    "br_ulaz >= @p3 AND br_ulaz <= @p4 AND COALESCE(substr(sifra_vrste_poreza, 1, 1), '') NOT IN ('K', 'k') "
    "GROUP BY sifra_np, id_operater";

struct Sides {
    double sumsTotal = 0;
    int sumsRows = 0;
    double plainTotal = 0;
    int plainRows = 0;
};

// A side runs its read this many times a round: a read takes milliseconds, a hiccup of a loaded
// host as long, and a round of one read each would measure the hiccups.
constexpr int kReadsPerRound = 8;

std::function<void()> Repeated(std::function<void()> read) {
    return [read = std::move(read)] {
        for (int i = 0; i < kReadsPerRound; ++i) {
            read();
        }
    };
}

std::vector<std::function<void()>> MakeSides(bench::Database& db, Sides* got) {
    return {Repeated([&db, got] {
                ListAnchor* list = ListCreate();
                char errText[kErrMsgSize] = "";
                bench::Check(mirvex::QDbSumKonPerNp(db.conn(), list, kRegister, kFirst, kLast, kOperator, errText) == 1,
                             errText);
                got->sumsTotal = 0;
                got->sumsRows = 0;
                for (const auto* r = ListFirstAs<mirvex::OperatorPaymentSumRec>(list); r != nullptr; r = ListNextAs(r)) {
                    got->sumsTotal += r->leftOut != 0 ? 0.0 : r->amount;
                    got->sumsRows += r->leftOut != 0 ? 0 : 1;
                }
                ListDestroy(&list);
            }),
            Repeated([got] {
                bench::Check(bench::SumCodeValues(kGroupBy,
                                                  {sql::In(kRegister), sql::In(kOperator), sql::In(kFirst), sql::In(kLast)},
                                                  &got->plainTotal, &got->plainRows),
                             "GROUP BY");
            })};
}

int RunEngine(bench::Database& db) {
    std::printf("%s: generating %d payment lines...\n", db.name(), kLines);
    std::fflush(stdout);
    if (!Generate(db)) {
        return 1;
    }
    Sides got;
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(kRounds, MakeSides(db, &got));
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    const bool same = got.sumsRows == got.plainRows && std::fabs(got.sumsTotal - got.plainTotal) < 0.005;
    std::printf("%s QDbSumKonPerNp %6.1f ms, GROUP BY %6.1f ms (a read), %s; %d rows, total %.2f%s\n", db.name(),
                bench::Median(ms[0]) / kReadsPerRound, bench::Median(ms[1]) / kReadsPerRound, bench::Judged(ratio, kGoal).c_str(), got.sumsRows,
                got.sumsTotal, same ? "" : "  RESULTS DIFFER");
    if (db.engine() == sql::Engine::Postgres) {
        // Both connections alike: the session and the plain client.
        bench::Check(db.Exec("SET jit = on") && db.Plain()->Exec("SET jit = on"), "jit on");
        const std::vector<std::vector<double>> jit = bench::InterleavedRounds(kRounds, MakeSides(db, &got));
        std::printf("%s with JIT on: QDbSumKonPerNp %6.1f ms, GROUP BY %6.1f ms, ratio %.2f (for information)\n",
                    db.name(), bench::Median(jit[0]) / kReadsPerRound, bench::Median(jit[1]) / kReadsPerRound,
                    bench::PairedRatios(jit[0], jit[1]).median);
        bench::Check(db.Exec("SET jit = off") && db.Plain()->Exec("SET jit = off"), "jit off");
    }
    return bench::AllPassed() && bench::Meets(ratio, kGoal) && same ? 0 : 1;
}

}  // namespace

int main() {
    return bench::OnEachEngine("operator_payments_bench", [](bench::Database& db) { return RunEngine(db) == 0; });
}
