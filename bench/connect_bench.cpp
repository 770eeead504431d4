// A connect to a large database whose text order and SQL functions are current: the programs'
// connect (the engine's, then the check of what the database keeps for them) against the engine's
// connect alone, as the programs connected before the check, on a database of 1,000,000 lines under
// a unique and a plain index over texts, each followed by a first statement that finds a code by
// its key, as a program's connect is. Goal: the connect takes at most 1.1 times the engine's alone
// (the median of paired rounds of 20 connects a side). Printed beside it: the rebuild of
// those indexes when the stored order is gone (a database of an older program), with the number of
// progress reports it gave; a connect after it must rebuild nothing.
//
// An update's first connect: 1,000,000 document lines in a database of the previous version (no
// upkeep table, so no recorded text order, and the indexes of its day: the sales index over texts
// of the collation, the year's index missing), opened by the programs' connect with their index
// step, against the engine's own REINDEX of the indexes that connect builds, by its own client
// (sqlite3_step, PQexec) on an identical copy (PostgreSQL: the same schema after the update). Goal:
// at most 1.2 times, the median of paired rounds; its progress runs once from 0 to the whole.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>
#include <utility>

#include "bench/bench_database.h"
#include "platform/sql/engines.h"
#include "schema/schema.h"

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
    const std::vector<std::vector<double>> rounds =
        bench::InterleavedRounds(kRounds, {[&] { connects(true); }, [&] { connects(false); }});
    bench::Check(!failed, "a timed connect failed");
    const bench::PairedRatio paired = bench::PairedRatios(rounds[0], rounds[1]);
    std::printf("%s connect of a database of %d lines %7.3f ms, the engine's alone %7.3f ms, %s; "
                "rebuild of its text indexes %.0f ms with %d progress reports, the connect after it %.1f ms\n",
                db.name(), kLines, bench::Median(rounds[0]) / kConnects, bench::Median(rounds[1]) / kConnects,
                bench::Judged(paired, kGoal).c_str(), rebuildMs, rebuildReports, againMs);
    return !failed && bench::Meets(paired, kGoal) && bench::AllPassed();
}

constexpr double kUpdateGoal = 1.2;
constexpr int kUpdateRounds = 5;

// The document lines: 100 registers' days of receipts, 4,000 articles.
bool GenerateLines(bench::Database& db) {
    const std::string a = "(((i % 100003) * 7919 + 52) % 4000)";
    return db.Exec("INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, "
                   "sifra_mjesta_troska, sifra_robe, roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, "
                   "prodajna, posto_poreza, jedinica_mjere, dnevni, datum_promjene) " +
                   bench::Series(kLines, 0) + "SELECT STRRIGHT('0' || CAST(i % 20 AS TEXT), 2), 'ZAK24' || "
                   "STRRIGHT('0000000' || CAST(i % 365 + 1 AS TEXT), 7), STRRIGHT('00000000' || CAST(i / 4 + 1 AS "
                   "TEXT), 8), 'OP1', 'MT' || CAST(i % 5 AS TEXT), 'Č' || CAST(10000 + " +
                   a + " AS TEXT), 'Artikl šifre ' || CAST(" + a + " AS TEXT), 'TB', 'P' || CAST(" + a +
                   " % 3 AS TEXT), 'NE', 0, 1 + i % 3, 0.5 + " + a +
                   " % 40, 25, 'kom', '', '2024-03-05' FROM n") &&
           db.Exec("ANALYZE");
}

// The database as the previous version leaves it: no upkeep table (nor the mark of a connect), the
// indexes of the later revisions missing and the sales index as that version made it.
bool MakePrevious(bench::Database& db) {
    for (const char* drop : {"iz_placanja_arhiva_operater", "stavke_dokumenata_mt_godina", "nivelacije_stavke_mt_godina",
                             "knjiga_popisa_nabave_mt_godina", "stavke_dokumenata_prodaja"}) {
        if (!db.Exec(std::string("DROP INDEX IF EXISTS ") + drop)) {
            return false;
        }
    }
    return db.Exec("CREATE INDEX stavke_dokumenata_prodaja ON stavke_dokumenata (sifra_blagajne, broj_ulaza, "
                   "aktivna, ima_normativ, sifra_robe, sif_gr, sif_pod, roba, kolicina, prodajna)") &&
           db.Exec("DROP TABLE sql_upkeep") &&
           (db.engine() != sql::Engine::Postgres || db.Exec("DROP FUNCTION IF EXISTS sql_upkeep_mark()"));
}

// The indexes of the document lines that the update's connect builds: all but PostgreSQL's key.
std::string LineIndexesSql(sql::Engine engine) {
    return engine == sql::Engine::Postgres
               ? "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = "
                 "'stavke_dokumenata' AND indexname <> 'stavke_dokumenata_pkey' ORDER BY 1"
               : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'stavke_dokumenata' AND sql IS "
                 "NOT NULL ORDER BY 1";
}

bool RunUpdate(bench::Database& db) {
    if (!GenerateLines(db) || !MakePrevious(db)) {
        return false;
    }
    const bool pg = db.engine() == sql::Engine::Postgres;
    sql::ConnectSpec spec = db.spec();
    spec.upkeep = schema::KeepIndexesCurrent;
    spec.upkeepMark = schema::IndexUpkeepMark();
    spec.upkeepPlan = schema::PlanIndexUpkeep;
    std::vector<std::pair<uint64_t, uint64_t>> told;
    spec.textOrderProgress = [&told](uint64_t done, uint64_t total) { told.emplace_back(done, total); };
    const auto update = [&] {
        told.clear();
        sql::Outcome outcome;
        const bool connected = sql::Connect(spec, outcome) != nullptr;
        bench::Check(connected, "update's connect: " + outcome.message);
        // Once from 0 to the whole, on one scale.
        bool once = !told.empty() && told.front().first == 0;
        for (size_t i = 0; i < told.size(); ++i) {
            once = once && told[i].second == told.front().second && (i == 0 || told[i].first >= told[i - 1].first) &&
                   (told[i].first >= told[i].second) == (i + 1 == told.size());
        }
        bench::Check(once, "the update's progress did not run once from 0 to the whole");
    };
    // A first update outside the rounds: the copy of the floor is made from what it leaves.
    update();
    std::vector<std::string> indexes;
    {
        char name[128] = "";
        const sql::HostVar out[] = {sql::Out(name)};
        if (!bench::PlainRows(LineIndexesSql(db.engine()), {}, out, [&] { indexes.emplace_back(name); })) {
            return false;
        }
    }
    sql::ConnectSpec floorSpec = db.spec();
    if (!pg) {
        floorSpec.database = db.spec().database + "-floor";
        std::error_code failed;
        bench::Check(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
        std::filesystem::copy_file(db.spec().database, floorSpec.database,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        bench::Check(!failed, "the floor's copy: " + failed.message());
    }
    std::string error;
    std::unique_ptr<bench::PlainClient> plain = bench::PlainClient::Connect(floorSpec, &error);
    bench::Check(plain != nullptr, "the floor's client: " + error);
    if (plain == nullptr || indexes.size() < 6) {
        bench::Check(false, "the document lines' indexes: " + std::to_string(indexes.size()));
        return false;
    }
    const auto floor = [&] {
        for (const std::string& index : indexes) {
            bench::Check(plain->Rows((pg ? "REINDEX INDEX " : "REINDEX ") + index, {}, {}, [] {}), "REINDEX " + index);
        }
    };
    const std::vector<std::vector<double>> rounds = bench::InterleavedRounds(
        kUpdateRounds, {update, floor}, [&](size_t side) {
            if (side == 0) {
                bench::Check(MakePrevious(db), "the previous version made again");
            }
        });
    const bench::PairedRatio paired = bench::PairedRatios(rounds[0], rounds[1]);
    std::printf("%s update's first connect of %d document lines %7.0f ms (%zu progress reports), the engine's "
                "REINDEX of its %zu indexes %7.0f ms, ratio %.2f (%s; goal %.1f)%s\n",
                db.name(), kLines, bench::Median(rounds[0]), told.size(), indexes.size(), bench::Median(rounds[1]),
                paired.median, paired.Spread().c_str(), kUpdateGoal, paired.median > kUpdateGoal ? "  MISSED" : "");
    std::fflush(stdout);
    if (!pg) {
        plain.reset();
        std::error_code ignored;
        std::filesystem::remove(floorSpec.database, ignored);
    }
    return paired.median > 0 && paired.median <= kUpdateGoal && bench::AllPassed();
}

}  // namespace

int main() {
    const int current = bench::OnEachEngine("connect_bench", Run);
    return bench::OnEachEngine("connect_bench update", RunUpdate) | current;
}
