// A chain of registers in one database: register 01's reports cost what they cost when its year is
// alone. One register's year (1,000,000 sales lines, 300,000 payment lines, its purchases and price
// list, as report_runs_bench generates them) is built alone, and the same year of register 01 among
// five registers (and twenty, when its data can be made in the time the benchmark allows), every
// register with a year of the same size and a cost centre of its own, their rows written mixed day
// by day. Each report of register 01 named below runs request to PDF through the report program in
// each database, in one interleaved run, with its limit (report_runs_bench's: the cheapest SQL of
// its figures printed as plain text) in each; every printed total must be the same everywhere.
// Goals: a report costs at most 1.2 times in a chain what it costs alone, and at most 1.5 times its
// limit in every database; a report whose cost grows from five to twenty registers is flagged.
//
//   605    sales per article over the year's closings
//   611    the payments of one operator over the year's closings
//   350    trade-goods stock list of the cost centre, at the newest purchase prices
//   50082  the trade goods' stock at the year's end at the average purchase price
//
// The writers: sales lines a second written by the program's own line writer (QDbInsKalkStavke) into
// the chain's database with its indexes as the program creates them, and with the indexes added for
// the chain (kChainIndexes) dropped, interleaved; goal: the writers lose at most 10 % with them.
// Then 605 while four other registers write sales lines as fast as they can (each until its runs end,
// at most a bounded count): every total printed right, every line written there afterwards.
//
// Options: --engine sqlite|postgresql runs one engine only; --lines N builds each register's year of
// N sales lines (and 0.3 N payment lines) instead of 1,000,000, for a quick look.

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/bench_database.h"
#include "bench/report_runs.h"
#include "common/db_access.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/text.h"
#include "db/doc_line_writers.h"
#include "platform/gui/application.h"
#include "platform/paths/paths.h"

namespace {

constexpr double kChainGoal = 1.2;
constexpr double kLimitGoal = 1.5;
constexpr double kWriterLossGoal = 0.10;
// A rise of the ratio within the spread of interleaved medians on a busy machine counts as none.
constexpr double kRatioNoise = 0.05;
constexpr int kRounds = 5;
constexpr int kLines = 1000000;
constexpr double kPaymentsPerLine = 0.3;
constexpr int kChain = 5;
constexpr int kLargeChain = 20;
// The longest the twenty registers' year may take to make on one engine, estimated from the five's.
constexpr double kLargeChainBudgetS = 600;
// The writers: lines a side of the throughput and its rounds; the four writers beside 605 write until
// its runs end, at most as many lines as the single writer writes in kBusyWritingS.
constexpr int kWrites = 20000;
constexpr int kWriterRounds = 5;
constexpr double kBusyWritingS = 300;
constexpr int kBusyWriters = 4;
constexpr char kWriterClosing[] = "ZAK250000001";

// The indexes added for the chain, dropped for the writers' throughput without them (the sales
// index's keys only changed their collation, so it stays). A name the database lacks is skipped.
const char* const kChainIndexes[] = {
    "iz_placanja_arhiva_operater",  // 611: register, operator, closing and the columns it reads
    "stavke_dokumenata_mt_godina",  // a cost centre's year of document lines
};

const char* const kReportCodes[] = {"605", "611", "350", "50082"};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- the writers -------------------------------------------------------------------------------

// A sales line of the register's first closing of the next year, as a register's day writes them.
ItemRec SalesLine(int registerNumber, int n) {
    ItemRec line{};
    dbaccess::CopyKey(line.sifra_blagajne, StrPrintf("%02d", registerNumber).c_str());
    dbaccess::CopyKey(line.sifra_mjesta_troska, StrPrintf("MT%d", registerNumber).c_str());
    dbaccess::CopyKey(line.broj_ulaza, kWriterClosing);
    dbaccess::CopyKey(line.broj_racuna, StrPrintf("%08d", 1 + n / bench::kLinesPerReceipt).c_str());
    dbaccess::CopyKey(line.sifra_operatera, "OP1");
    dbaccess::CopyKey(line.sifra_robe, StrPrintf("A%d", 1000 + (7 * n) % bench::kArticles).c_str());
    dbaccess::CopyKey(line.roba, "Artikl");
    dbaccess::CopyKey(line.sif_gr, "TB");
    dbaccess::CopyKey(line.sif_pod, "P1");
    dbaccess::CopyKey(line.ima_normativ, "NE");
    dbaccess::CopyKey(line.jedinica_mjere, "kom");
    dbaccess::CopyKey(line.datum_promjene, "02.01.2025");
    line.kolicina = 1 + n % 3;
    line.prodajna = 1.5;
    line.posto_poreza = 25;
    line.dnevnik_knjizenja = 20250102;
    return line;
}

// Set when a writer of its own process is told to stop.
volatile sig_atomic_t g_stopWriting = 0;

// Writes count sales lines of the register, one call of the line writer each, or fewer when told to
// stop; false with the message printed at the first that fails. *written: the lines written.
bool WriteLines(DbConnection* conn, int registerNumber, int count, int* written = nullptr) {
    char errmsg[kErrMsgSize] = "";
    int n = 0;
    bool ok = true;
    for (; n < count && g_stopWriting == 0; ++n) {
        ItemRec line = SalesLine(registerNumber, n);
        if (QDbInsKalkStavke(conn, &line, errmsg) != 1) {
            std::fprintf(stderr, "writer of register %02d, line %d: %s\n", registerNumber, n, errmsg);
            ok = false;
            break;
        }
    }
    if (written != nullptr) {
        *written = n;
    }
    return ok;
}

std::string WrittenFile(const std::string& root, int registerNumber) {
    return root + "/written-" + std::to_string(registerNumber);
}

// The writer in a process of its own: root, engine, database, register, count. It stops at SIGUSR1
// and leaves the number of lines it wrote in its file.
int WriterRun(char** argv) {
    std::signal(SIGUSR1, [](int) { g_stopWriting = 1; });
    PathsSetRoot(argv[2]);
    PathsSetProgramFolder(argv[2]);
    const sql::Engine engine = std::strcmp(argv[3], "postgresql") == 0 ? sql::Engine::Postgres : sql::Engine::Sqlite;
    std::string error;
    const std::unique_ptr<bench::Database> db =
        bench::Database::AttachProgramDatabase(engine, bench::ProgramRoot::DataFolder(), argv[4], &error);
    if (!db) {
        std::fprintf(stderr, "writer: %s\n", error.c_str());
        return 1;
    }
    db->MakeCurrent();
    int written = 0;
    const bool ok = WriteLines(db->conn(), std::atoi(argv[5]), std::atoi(argv[6]), &written);
    std::ofstream(WrittenFile(argv[2], std::atoi(argv[5]))) << written;
    return ok ? 0 : 1;
}

pid_t StartWriter(const std::string& root, const bench::Database& db, int registerNumber, int count) {
    const std::string reg = std::to_string(registerNumber);
    const std::string lines = std::to_string(count);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "chain_bench", "--write", root.c_str(),
              db.engine() == sql::Engine::Postgres ? "postgresql" : "sqlite", db.ProgramName().c_str(), reg.c_str(),
              lines.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The lines the writers left in the register's closing.
int WrittenLines(int registerNumber) {
    int32_t count = -1;
    const std::string reg = StrPrintf("%02d", registerNumber);
    const sql::HostVar in[] = {dbaccess::Key(reg.c_str()), sql::In(kWriterClosing)};
    const sql::HostVar out[] = {sql::Out(count)};
    if (SqlExec("SELECT COUNT(*) FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2", in, out) !=
        0) {
        std::fprintf(stderr, "count: %s\n", SqlErrorText);
    }
    return count;
}

bool RemoveWrittenLines(bench::Database& db) {
    return db.Exec(std::string("DELETE FROM stavke_dokumenata WHERE broj_ulaza = '") + kWriterClosing + "'");
}

// The statement that creates the index, "" when the database has none of the name.
std::string IndexDefinition(const bench::Database& db, const char* name) {
    char text[4096] = "";
    const sql::HostVar in[] = {dbaccess::Key(name)};
    const sql::HostVar out[] = {sql::Out(text)};
    const char* statement = db.engine() == sql::Engine::Postgres
                                ? "SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND "
                                  "indexname = @p1"
                                : "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = @p1";
    return SqlExec(statement, in, out) == 0 ? std::string(text) : std::string();
}

struct Throughput {
    double withIndexes = 0;  // lines a second
    double without = 0;
    bool passed = false;
};

// The line writer's throughput into the chain's database, with its indexes and without the chain's,
// interleaved; the written lines are removed after each side.
Throughput WritersThroughput(bench::Database& db) {
    db.MakeCurrent();
    std::vector<std::pair<std::string, std::string>> dropped;  // name, definition
    for (const char* name : kChainIndexes) {
        const std::string definition = IndexDefinition(db, name);
        if (definition.empty()) {
            std::printf("%s writers: index %s skipped: the database has none of that name\n", db.name(), name);
        } else {
            dropped.emplace_back(name, definition);
        }
    }
    std::printf("%s writers: %d sales lines a side through QDbInsKalkStavke, %d rounds, without %zu index(es)...\n",
                db.name(), kWrites, kWriterRounds, dropped.size());
    std::fflush(stdout);
    bool ok = RemoveWrittenLines(db);
    const std::vector<double> ms = bench::InterleavedMedians(
        kWriterRounds, {[&] { ok = WriteLines(db.conn(), 2, kWrites) && ok; }, [&] {
                            ok = WriteLines(db.conn(), 2, kWrites) && ok;
                        }},
        [&](size_t side) {
            if (side == 1) {
                for (const auto& [name, definition] : dropped) {
                    ok = db.Exec("DROP INDEX " + name) && ok;
                }
            }
        },
        [&](size_t side) {
            const int written = WrittenLines(2);
            bench::Check(written == kWrites, StrPrintf("writers: %d of %d lines found", written, kWrites));
            ok = RemoveWrittenLines(db) && written == kWrites && ok;
            if (side == 1 && !dropped.empty()) {
                for (const auto& [name, definition] : dropped) {
                    ok = db.Exec(definition) && ok;
                }
                ok = db.Exec("ANALYZE") && ok;
            }
        });
    Throughput t;
    t.withIndexes = ms[0] > 0 ? kWrites * 1000.0 / ms[0] : 0;
    t.without = ms[1] > 0 ? kWrites * 1000.0 / ms[1] : 0;
    const double loss = t.without > 0 ? 1 - t.withIndexes / t.without : 0;
    // Without an index of the list both sides wrote into the same schema: their difference is the
    // measure's spread, not a loss.
    const bool judged = !dropped.empty();
    t.passed = ok && (!judged || loss <= kWriterLossGoal);
    std::printf("%s writers: %.0f lines/s with the program's indexes, %.0f without the chain's %zu; %s %.1f %% "
                "(goal %.0f %%)%s%s\n",
                db.name(), t.withIndexes, t.without, dropped.size(),
                judged ? "loss" : "no index to drop, the sides' difference (not judged)", 100 * loss,
                100 * kWriterLossGoal, judged && loss > kWriterLossGoal ? "  MISSED" : "", ok ? "" : "  FAILED");
    std::fflush(stdout);
    return t;
}

// ---- the reports in every database ---------------------------------------------------------------

struct Chain {
    int registers;
    bench::Database* db;
};

struct ReportTimes {
    std::vector<double> runMs;    // a database each, as given
    std::vector<double> limitMs;
    double fixedMs = 0;
    double total = NAN;  // printed alone
    bool passed = false;
};

// The report's request for the database, its PDF removed first.
void Request(const bench::Report& report, const bench::Database& db, const std::string& pdf) {
    std::filesystem::remove(pdf);
    bench::AddRequest(report, db.engine(), db.ProgramName());
}

std::string PdfOf(const bench::ProgramRoot& root, size_t i, const char* what) {
    return root.Path() + "/" + what + "-" + std::to_string(i) + ".pdf";
}

// The report in every database, alone first, its runs and limits interleaved round after round.
ReportTimes MeasureReport(const bench::ProgramRoot& root, const std::vector<Chain>& chains,
                          const bench::Report& report) {
    const size_t n = chains.size();
    ReportTimes t;
    // The limit's rows in every database: their totals must agree.
    std::vector<double> limitTotals(n, NAN);
    bool ok = true;
    for (size_t i = 0; i < n; ++i) {
        bench::LimitRows rows;
        chains[i].db->MakeCurrent();
        ok = bench::ReadLimit(report, &rows) && ok;
        limitTotals[i] = rows.total;
    }
    // The fixed start: the program over closings without sales ("no data").
    const bench::Report empty{"605", "", [](ReportRequest& r) {
                                  bench::OverTheYear(r);
                                  StrCopyBounded(r.key1, "ZAK249999998");
                                  StrCopyBounded(r.key2, "ZAK249999999");
                              },
                              "",
                              {}};
    std::vector<std::function<void()>> sides;
    std::vector<std::vector<double>> limitMs(n);
    std::vector<int> pages(n, 0);
    std::vector<std::vector<double>> printed(n);
    const std::string fixedPdf = root.Path() + "/fixed.pdf";
    sides.push_back([&] { ok = bench::RunProgram(root.Path(), fixedPdf).exitCode == 0 && ok; });
    for (size_t i = 0; i < n; ++i) {
        sides.push_back([&, i] { ok = bench::RunProgram(root.Path(), PdfOf(root, i, "report")).exitCode == 0 && ok; });
    }
    for (size_t i = 0; i < n; ++i) {
        sides.push_back([&, i] {
            limitMs[i].push_back(bench::RunLimit(root.Path(), chains[i].db->engine(), chains[i].db->ProgramName(),
                                                 report, pages[i], PdfOf(root, i, "limit")));
            ok = limitMs[i].back() >= 0 && ok;
        });
    }
    const std::vector<double> ms = bench::InterleavedMedians(
        kRounds, sides,
        [&](size_t side) {
            if (side == 0) {
                Request(empty, *chains[0].db, fixedPdf);
            } else if (side <= n) {
                Request(report, *chains[side - 1].db, PdfOf(root, side - 1, "report"));
            } else {
                pages[side - 1 - n] = bench::PdfPages(PdfOf(root, side - 1 - n, "report"));
            }
        },
        [&](size_t side) {
            if (side >= 1 && side <= n) {
                printed[side - 1].push_back(
                    bench::PrintedTotal(bench::PdfText(PdfOf(root, side - 1, "report")), report));
            }
        });
    t.fixedMs = ms[0];
    for (size_t i = 0; i < n; ++i) {
        t.runMs.push_back(ms[1 + i]);
        std::sort(limitMs[i].begin(), limitMs[i].end());
        t.limitMs.push_back(limitMs[i].empty() ? 0 : limitMs[i][limitMs[i].size() / 2]);
    }
    // Every printed total the same as the limit's alone, and the limits' the same everywhere.
    t.total = limitTotals[0];
    const auto same = [&](double a) { return std::fabs(a - t.total) <= 0.005 + 1e-12 * std::fabs(t.total); };
    bool totalsSame = true;
    for (size_t i = 0; i < n; ++i) {
        totalsSame = totalsSame && same(limitTotals[i]);
        for (double p : printed[i]) {
            totalsSame = totalsSame && same(p);
        }
        if (!totalsSame) {
            std::printf("%s %s with %d register(s): printed %s, limit %.2f, limit alone %.2f  TOTALS DIFFER\n",
                        chains[i].db->name(), report.code, chains[i].registers,
                        printed[i].empty() ? "nothing" : StrPrintf("%.2f", printed[i].back()).c_str(),
                        limitTotals[i], t.total);
        }
    }
    t.passed = ok && totalsSame;
    return t;
}

// Prints the report's figures in every database; false when a goal is missed.
bool Judge(const std::vector<Chain>& chains, const bench::Report& report, const ReportTimes& t) {
    const char* engine = chains[0].db->name();
    bool passed = t.passed;
    std::vector<double> ratios;
    std::string line = StrPrintf("%s %-5s alone %6.0f ms", engine, report.code, t.runMs[0]);
    for (size_t i = 1; i < chains.size(); ++i) {
        const double ratio = t.runMs[0] > 0 ? t.runMs[i] / t.runMs[0] : 0;
        ratios.push_back(ratio);
        passed = passed && ratio <= kChainGoal;
        line += StrPrintf(" | %d registers %6.0f ms, ratio %.2f (goal %.1f)%s", chains[i].registers, t.runMs[i], ratio,
                          kChainGoal, ratio > kChainGoal ? " MISSED" : "");
    }
    line += StrPrintf(" | fixed start %.0f ms; to the limit (goal %.1f):", t.fixedMs, kLimitGoal);
    for (size_t i = 0; i < chains.size(); ++i) {
        const double toLimit = t.limitMs[i] > 0 ? (t.runMs[i] - t.fixedMs) / t.limitMs[i] : 0;
        passed = passed && t.limitMs[i] > 0 && toLimit <= kLimitGoal;
        line += StrPrintf(" %d: %.0f/%.0f ms = %.2f%s", chains[i].registers, t.runMs[i] - t.fixedMs, t.limitMs[i],
                          toLimit, toLimit > kLimitGoal ? " MISSED" : "");
    }
    // The cost grows with the registers when each larger chain costs more than the one before it.
    bool grows = ratios.size() >= 2;
    double before = 1;
    for (double r : ratios) {
        grows = grows && r > before + kRatioNoise;
        before = r;
    }
    if (grows) {
        line += "  GROWS WITH THE REGISTERS";
        passed = false;
    }
    std::printf("%s; total %.2f%s\n", line.c_str(), t.total, t.passed ? "" : "  FAILED");
    std::fflush(stdout);
    return passed;
}

// 605 in the chain while four other registers write sales lines as fast as they can: its time
// against the same runs just before them, every printed total right, every line written there
// afterwards.
bool ItemsSoldWhileWriting(const bench::ProgramRoot& root, bench::Database& chain, const bench::Report& report,
                           double total, double linesPerSecond) {
    const int count = std::clamp(static_cast<int>(linesPerSecond * kBusyWritingS), 1000, 2000000);
    std::printf("%s 605 quiet, then while %d registers write sales lines (at most %d each)...\n", chain.name(),
                kBusyWriters, count);
    std::fflush(stdout);
    chain.MakeCurrent();
    bool ok = RemoveWrittenLines(chain);
    const std::string pdf = root.Path() + "/busy.pdf";
    bool totalsRight = true;
    // The median of the report's runs, each printed total checked.
    const auto runs = [&] {
        std::vector<double> ms;
        for (int round = 0; round < kRounds; ++round) {
            Request(report, chain, pdf);
            const auto start = std::chrono::steady_clock::now();
            ok = bench::RunProgram(root.Path(), pdf).exitCode == 0 && ok;
            ms.push_back(1000 * Seconds(start));
            const double printed = bench::PrintedTotal(bench::PdfText(pdf), report);
            totalsRight = totalsRight && std::fabs(printed - total) <= 0.005 + 1e-12 * std::fabs(total);
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double quietMs = runs();
    std::vector<pid_t> writers;
    for (int w = 0; w < kBusyWriters; ++w) {
        std::filesystem::remove(WrittenFile(root.Path(), 2 + w));
        writers.push_back(StartWriter(root.Path(), chain, 2 + w, count));
    }
    const auto writing = std::chrono::steady_clock::now();
    const double median = runs();
    // The writers told to stop, then each one's lines counted against what it wrote.
    int stillWriting = 0;
    for (pid_t pid : writers) {
        int status = 0;
        stillWriting += waitpid(pid, &status, WNOHANG) == 0 ? 1 : 0;
        kill(pid, SIGUSR1);
    }
    bool written = true;
    long all = 0;
    for (size_t w = 0; w < writers.size(); ++w) {
        int status = 0;
        const pid_t got = waitpid(writers[w], &status, 0);
        // One that ended before it was told (its bound) was reaped above: its count tells.
        written = written && (got != writers[w] || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        const int registerNumber = 2 + static_cast<int>(w);
        int wrote = -1;
        std::ifstream(WrittenFile(root.Path(), registerNumber)) >> wrote;
        const int found = WrittenLines(registerNumber);
        all += std::max(wrote, 0);
        if (wrote < 0 || found != wrote) {
            std::printf("%s register %02d: %d lines found of the %d written  LOST WRITES\n", chain.name(),
                        registerNumber, found, wrote);
            written = false;
        }
    }
    const double writingS = Seconds(writing);
    ok = RemoveWrittenLines(chain) && ok;
    std::printf("%s 605 while writing: %.0f ms against %.0f ms quiet, ratio %.2f; %d of %d writers still writing at "
                "the end, %ld lines in %.0f s (%.0f lines/s together); totals %s; writes %s\n",
                chain.name(), median, quietMs, quietMs > 0 ? median / quietMs : 0, stillWriting, kBusyWriters, all,
                writingS, writingS > 0 ? all / writingS : 0, totalsRight ? "right" : "WRONG",
                written ? "all there" : "FAILED");
    std::fflush(stdout);
    return ok && totalsRight && written && stillWriting == kBusyWriters;
}

// ---- one engine ----------------------------------------------------------------------------------

// A program database of the chain's year: nullptr with the message printed.
std::unique_ptr<bench::Database> Built(sql::Engine engine, int registers, int lines, const std::string& variant,
                                       double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    std::unique_ptr<bench::Database> db =
        bench::Database::OpenProgramDatabase(engine, bench::ProgramRoot::DataFolder(), &error, variant);
    char errmsg[kErrMsgSize] = "";
    if (!db) {
        std::printf("chain_bench: %s\n", error.c_str());
        return nullptr;
    }
    db->MakeCurrent();
    if (DbSetString(db->conn(), "01", "pkorisnik", "", "ValuDefault", "EUR", errmsg) != 1 ||
        !bench::CreateDays(*db, bench::kDays)) {
        std::printf("%s: %s\n", db->name(), errmsg);
        return nullptr;
    }
    const int payments = static_cast<int>(lines * kPaymentsPerLine);
    std::printf("%s: generating %d register(s), each a year of %d sales lines and %d payment lines, mixed day by "
                "day...\n",
                db->name(), registers, lines, payments);
    std::fflush(stdout);
    if (!bench::GenerateYear(*db, {.registers = registers, .lines = lines, .payments = payments})) {
        return nullptr;
    }
    // A database in service has been vacuumed: without the visibility map of its pages a covering
    // index is read with the table behind it, and autovacuum would set it at some moment of the runs.
    if (engine == sql::Engine::Postgres && !db->Exec("VACUUM")) {
        return nullptr;
    }
    *seconds = Seconds(start);
    std::printf("%s: %d register(s) made in %.0f s\n", db->name(), registers, *seconds);
    std::fflush(stdout);
    return db;
}

bool RunEngine(sql::Engine engine, const bench::ProgramRoot& root, int lines) {
    bench::WriteSettings(engine);
    double aloneS = 0;
    double chainS = 0;
    double largeS = 0;
    const std::unique_ptr<bench::Database> alone = Built(engine, 1, lines, "", &aloneS);
    const std::unique_ptr<bench::Database> chain = alone ? Built(engine, kChain, lines, "_5", &chainS) : nullptr;
    if (!chain) {
        return false;
    }
    std::vector<Chain> chains{{1, alone.get()}, {kChain, chain.get()}};
    // The large chain when its year can be made in the time allowed. A register's rows cost more to
    // write the more rows the tables hold: the cost a register is taken to rise again from five to
    // twenty as it rose from one to five.
    const double perRegisterRise = aloneS > 0 ? std::max(1.0, chainS / (kChain * aloneS)) : 1.0;
    const double largeEstimate = chainS * kLargeChain / kChain * perRegisterRise;
    std::unique_ptr<bench::Database> large;
    if (largeEstimate <= kLargeChainBudgetS) {
        large = Built(engine, kLargeChain, lines, "_20", &largeS);
        if (!large) {
            return false;
        }
        chains.push_back({kLargeChain, large.get()});
    } else {
        std::printf("%s: %d registers skipped: their year would take about %.0f s to make (%d registers took %.0f "
                    "s), over the %.0f s allowed\n",
                    chain->name(), kLargeChain, largeEstimate, kChain, chainS, kLargeChainBudgetS);
    }
    bool passed = true;
    double total605 = NAN;
    const std::vector<bench::Report> reports = bench::Reports();
    for (const char* code : kReportCodes) {
        const auto report = std::find_if(reports.begin(), reports.end(),
                                         [&](const bench::Report& r) { return std::strcmp(r.code, code) == 0; });
        std::printf("%s %s: %d interleaved rounds in %zu databases...\n", chain->name(), code, kRounds, chains.size());
        std::fflush(stdout);
        const ReportTimes t = MeasureReport(root, chains, *report);
        passed = Judge(chains, *report, t) && passed;
        if (std::strcmp(code, "605") == 0) {
            total605 = t.total;
        }
    }
    large.reset();
    const Throughput writers = WritersThroughput(*chain);
    passed = writers.passed && passed;
    const auto itemsSold = std::find_if(reports.begin(), reports.end(),
                                        [](const bench::Report& r) { return std::strcmp(r.code, "605") == 0; });
    passed = ItemsSoldWhileWriting(root, *chain, *itemsSold, total605, writers.withIndexes) && passed;
    g_dbConnection = DbConnection{};
    return passed && bench::AllPassed();
}

}  // namespace

int main(int argc, char** argv) {
    if (const int child = bench::ChildMain(argc, argv); child >= 0) {
        return child;
    }
    if (argc == 7 && std::strcmp(argv[1], "--write") == 0) {
        return WriterRun(argv);
    }
    std::string engineName;
    int lines = kLines;
    for (int i = 1; i < argc; i += 2) {
        const bool valued = i + 1 < argc;
        if (valued && std::strcmp(argv[i], "--engine") == 0) {
            engineName = argv[i + 1];
        } else if (valued && std::strcmp(argv[i], "--lines") == 0 && LeadingInt(argv[i + 1]) >= 10000) {
            lines = LeadingInt(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: chain_bench [--engine sqlite|postgresql] [--lines N (>= 10000)]\n");
            return 2;
        }
    }
    // The limit writes its pages with the program's PDF writer, which needs a GUI application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(qtArgc, argv);
    if (const std::string left = bench::LeaveOutSlowProcessors(); !left.empty()) {
        std::printf("chain_bench: processors left out as slower than the rest: %s\n", left.c_str());
    }
    const bench::ProgramRoot root;
    int rc = 0;
    for (sql::Engine engine : {sql::Engine::Sqlite, sql::Engine::Postgres}) {
        const char* name = engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite";
        if (!engineName.empty() && engineName != (engine == sql::Engine::Postgres ? "postgresql" : "sqlite")) {
            continue;
        }
        if (engine == sql::Engine::Postgres && (std::getenv("BROVAN_TEST_PG") == nullptr ||
                                                std::getenv("BROVAN_TEST_PG")[0] == '\0')) {
            std::printf("chain_bench: %s skipped (%s)\n", name, bench::kNoPostgres);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        rc |= RunEngine(engine, root, lines) ? 0 : 1;
        std::printf("chain_bench: %s took %.0f s\n", name, Seconds(start));
        std::fflush(stdout);
    }
    return rc;
}
