// A connect to a large database whose text order and SQL functions are current: the programs'
// connect (the engine's, then the check of what the database keeps for them) against the engine's
// connect alone, as the programs connected before the check, on a database of 1,000,000 lines under
// a unique and a plain index over texts, each followed by a first statement that finds a code by
// its key, as a program's connect is. Goal: the connect takes at most 1.1 times the engine's alone
// (medians of interleaved rounds of 20 connects a side). Printed beside it: the rebuild of
// those indexes when the stored order is gone (a database of an older program), with the number of
// progress reports it gave; a connect after it must rebuild nothing.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "platform/sql/engines.h"

namespace {

constexpr double kGoal = 1.1;
constexpr int kLines = 1000000;
constexpr int kRounds = 15;
constexpr int kConnects = 20;

bool Generate(bench::Database& db) {
    return db.Exec("CREATE TABLE connect_lines (sifra " + sql::ColumnType(db.engine(), sql::Kind::Text, 21) +
                   ", naziv " + sql::ColumnType(db.engine(), sql::Kind::Text, 41) + ")") &&
           db.Exec("INSERT INTO connect_lines (sifra, naziv) " + bench::Series(kLines) +
                   " SELECT 'Š' || CAST(i AS TEXT), 'Čokolada ' || CAST(i % 997 AS TEXT) FROM n") &&
           db.Exec("CREATE UNIQUE INDEX connect_lines_sifra ON connect_lines (sifra)") &&
           db.Exec("CREATE INDEX connect_lines_naziv ON connect_lines (naziv)");
}

// One connect of the programs with a progress callback: its milliseconds and how often it reported.
bool TimedConnect(const sql::ConnectSpec& base, double* ms, int* reports) {
    sql::ConnectSpec spec = base;
    *reports = 0;
    spec.textOrderProgress = [reports](uint64_t, uint64_t) { ++*reports; };
    sql::Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const bool connected = sql::Connect(spec, outcome) != nullptr;
    *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    bench::Check(connected, "connect: " + outcome.message);
    return connected;
}

bool Run(bench::Database& db) {
    if (!Generate(db)) {
        return false;
    }
    const sql::ConnectSpec spec = db.spec();
    // A database of an older program: no order recorded (nor the mark of a connect that found it
    // current), so its text indexes are rebuilt once.
    if (!db.Exec("DELETE FROM sql_upkeep WHERE name = 'text_order'") ||
        (db.engine() == sql::Engine::Postgres && !db.Exec("DROP FUNCTION IF EXISTS sql_upkeep_mark()"))) {
        return false;
    }
    double rebuildMs = 0;
    int rebuildReports = 0;
    double againMs = 0;
    int againReports = 0;
    if (!TimedConnect(spec, &rebuildMs, &rebuildReports) || !TimedConnect(spec, &againMs, &againReports)) {
        return false;
    }
    bench::Check(rebuildReports > 0, "the rebuild reported no progress");
    bench::Check(againReports == 0, "a connect after the rebuild rebuilt again");

    bool failed = false;
    const auto connects = [&](bool programs) {
        for (int i = 0; i < kConnects; ++i) {
            sql::Outcome outcome;
            std::unique_ptr<sql::Session> s =
                programs ? sql::Connect(spec, outcome) : sql::ConnectEngine(spec, outcome);
            // A program's connect is followed by its first statement, which reads under the
            // collation too: the server's first use of it is paid on either side.
            int32_t count = 0;
            const sql::HostVar out[] = {sql::Out(count)};
            failed = failed || s == nullptr ||
                     s->Execute("SELECT CAST(COUNT(*) AS INTEGER) FROM connect_lines WHERE sifra = 'š17'", {}, out) !=
                         sql::kSqlOk ||
                     count != 1;
        }
    };
    const std::vector<double> ms =
        bench::InterleavedMedians(kRounds, {[&] { connects(true); }, [&] { connects(false); }});
    bench::Check(!failed, "a timed connect failed");
    const double ratio = ms[0] / ms[1];
    std::printf("%s connect of a database of %d lines %7.3f ms, the engine's alone %7.3f ms, ratio %.2f (goal %.1f)%s; "
                "rebuild of its text indexes %.0f ms with %d progress reports, the connect after it %.1f ms\n",
                db.name(), kLines, ms[0] / kConnects, ms[1] / kConnects, ratio, kGoal,
                ratio > kGoal ? "  MISSED" : "", rebuildMs, rebuildReports, againMs);
    return !failed && ratio <= kGoal && bench::AllPassed();
}

}  // namespace

int main() {
    return bench::OnEachEngine("connect_bench", Run);
}
