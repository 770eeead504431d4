// A chain of registers in one database: register 01's reports cost what they cost when its year is
// alone. One register's year (250,000 sales lines, 75,000 payment lines, its purchases and price
// list, as report_runs_bench generates them) is built alone, and the same year of register 01 among
// five registers and among twenty, every register with a year of the same size and a cost centre of
// its own. The chains' rows are written as registers at work leave them, a receipt of each register
// in turn (one session writing them in that order lays the rows out as a receipt a transaction
// does), and the five registers' also day by day. The years are made by set statements over a
// generated series, the lines' indexes built once after them. Each report of register 01 named
// below runs request to PDF through the report program in each database, in one interleaved run,
// with its limit (report_runs_bench's: the cheapest SQL of its figures printed as plain text, less
// the floor's own fixed start, as the runs are less theirs) in each; every printed total must be the
// same everywhere. Goals, each judged on paired rounds (the median of the rounds' ratios): a report
// costs at most 1.2 times in a chain what it costs alone, and at most 1.5 times its limit in every
// database; a report whose rounds among twenty registers lie above those among five is flagged.
//
//   605    sales per article over the year's closings
//   611    the payments of one operator over the year's closings
//   350    trade-goods stock list of the cost centre, at the newest purchase prices
//   50081  the trade goods' stock at the year's end at the last purchase price
//   50082  the same at the average purchase price
//   5008   the year's levelling of the trade goods, stored and printed
//   602    sales per group over the year's closings
//   13     the goods receipts' recapitulation of the cost centre's year
//
// The writers: sales lines written by the program's own line writer (QDbInsKalkStavke) into the
// five registers' year (receipt by receipt) with its indexes as the program creates them, and into a
// twin of that year made alike without the indexes added for the chain (kChainIndexes), in paired
// blocks; goal: the writers lose at most 10 % with them. Measured a receipt's lines a transaction
// and, as the registers file their day at its closing, a day's lines a transaction. Then 605 while
// four other registers write sales lines as fast as they can (each until its runs end, at most a
// bounded count): every total printed right, every line written there afterwards.
//
// Options: --engine sqlite|postgresql runs one engine only; --lines N builds each register's year of
// N sales lines (and 0.3 N payment lines) instead of 250,000: fewer for a quick look, more for a
// larger shop's (twenty registers are skipped, and the run fails, when their making is estimated
// over the budget); --part writers|reports runs the writers' throughput alone (no twenty registers)
// or the reports alone; --report CODE (again for more) measures those reports only, without the
// writers; --keep only builds the databases, runs each report once in each and leaves them on the
// server, named, for a look at the reports' plans (the SQLite files go with the run's folder).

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
constexpr int kRounds = 7;
// A register's year, of which twenty registers are made within the budget below.
constexpr int kLines = 250000;
constexpr double kPaymentsPerLine = 0.3;
constexpr int kChain = 5;
constexpr int kLargeChain = 20;
// The longest the twenty registers' year may take to make on one engine, estimated from the five's.
constexpr double kLargeChainBudgetS = 600;
// The writers: lines a block of the throughput and its paired rounds; the four writers beside 605
// write until its runs end, at most as many lines as the single writer writes in kBusyWritingS.
constexpr int kWrites = 10000;
constexpr int kWriterRounds = 9;
constexpr double kBusyWritingS = 300;
constexpr int kBusyWriters = 4;
constexpr char kWriterClosing[] = "ZAK250000001";

// The sales lines' indexes added for the chain, dropped for the writers' throughput without them
// (the sales index's keys only changed their collation, so it stays). A name the database lacks is
// skipped.
const char* const kChainIndexes[] = {
    "stavke_dokumenata_mt_godina",  // a cost centre's year of document lines
};

const char* const kReportCodes[] = {"605", "611", "350", "50081", "50082", "5008", "602", "13"};
// --report: the reports measured, the writers left out; empty for all.
std::vector<std::string> g_onlyReports;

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

// Writes count sales lines of the register, one call of the line writer each and perTransaction
// lines (a receipt's, a day's) in one transaction, or fewer when told to stop (at a transaction's
// end); false with the message printed at the first that fails. *written: the lines written.
bool WriteLines(DbConnection* conn, int registerNumber, int count, int perTransaction, int* written = nullptr) {
    char errmsg[kErrMsgSize] = "";
    int n = 0;
    bool ok = true;
    const int32_t ownedBefore = conn->callerOwnsTransaction;
    while (ok && n < count && g_stopWriting == 0) {
        if (SqlBeginTransaction(conn, errmsg) == 0) {
            std::fprintf(stderr, "writer of register %02d, line %d: %s\n", registerNumber, n, errmsg);
            ok = false;
            break;
        }
        conn->callerOwnsTransaction = 1;
        const int transactionEnd = std::min(count, n + perTransaction);
        int line = n;
        for (; line < transactionEnd; ++line) {
            ItemRec rec = SalesLine(registerNumber, line);
            if (QDbInsKalkStavke(conn, &rec, errmsg) != 1) {
                std::fprintf(stderr, "writer of register %02d, line %d: %s\n", registerNumber, line, errmsg);
                ok = false;
                break;
            }
        }
        conn->callerOwnsTransaction = ownedBefore;
        if (!ok) {
            char ignored[kErrMsgSize] = "";
            SqlRollback(conn, ignored);
        } else if (SqlCommit(conn, errmsg) == 0) {
            std::fprintf(stderr, "writer of register %02d, receipt at line %d: %s\n", registerNumber, n, errmsg);
            ok = false;
        } else {
            n = transactionEnd;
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
    const bool ok = WriteLines(db->conn(), std::atoi(argv[5]), std::atoi(argv[6]), bench::kLinesPerReceipt, &written);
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

struct Throughput {
    double withIndexes = 0;  // lines a second
    double without = 0;
    bool passed = false;
};

// The line writer's throughput, perTransaction lines a transaction, into the chain's year with its
// indexes and into the same year without the chain's (dropped indexes of them: judged when one was),
// in paired blocks: each round a block into each, so that a change of the machine's load falls on
// both; the written lines are removed after each block.
Throughput WritersShape(bench::Database& db, bench::Database& bare, int perTransaction, const char* shape,
                        int dropped) {
    std::printf("%s writers, %s (%d lines a transaction): %d sales lines a block through QDbInsKalkStavke, %d "
                "paired blocks, without %d index(es)...\n",
                db.name(), shape, perTransaction, kWrites, kWriterRounds, dropped);
    std::fflush(stdout);
    bool ok = true;
    bench::Database* const sides[] = {&db, &bare};
    for (bench::Database* side : sides) {
        side->MakeCurrent();
        ok = RemoveWrittenLines(*side) && ok;
    }
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kWriterRounds, {[&] { ok = WriteLines(db.conn(), 2, kWrites, perTransaction) && ok; }, [&] {
                            ok = WriteLines(bare.conn(), 2, kWrites, perTransaction) && ok;
                        }},
        [&](size_t side) { sides[side]->MakeCurrent(); },
        [&](size_t side) {
            const int written = WrittenLines(2);
            bench::Check(written == kWrites, StrPrintf("writers: %d of %d lines found", written, kWrites));
            ok = RemoveWrittenLines(*sides[side]) && written == kWrites && ok;
        });
    Throughput t;
    t.withIndexes = kWrites * 1000.0 / std::max(bench::Median(ms[0]), 1e-9);
    t.without = kWrites * 1000.0 / std::max(bench::Median(ms[1]), 1e-9);
    // A block's time with the indexes over its pair's without: the loss is what the median leaves.
    const bench::PairedRatio paired = bench::PairedRatios(ms[0], ms[1]);
    const double loss = paired.median > 0 ? 1 - 1 / paired.median : 0;
    // Without an index of the list both sides wrote into the same schema: their difference is the
    // measure's spread, not a loss.
    const bool judged = dropped > 0;
    t.passed = ok && (!judged || loss <= kWriterLossGoal);
    std::printf("%s writers, %s: %.0f lines/s with the program's indexes, %.0f without the chain's %d; %s %.1f %% "
                "(goal %.0f %%; block time ratio %.3f, %s)%s%s\n",
                db.name(), shape, t.withIndexes, t.without, dropped,
                judged ? "loss" : "no index to drop, the sides' difference (not judged)", 100 * loss,
                100 * kWriterLossGoal, paired.median, paired.Spread().c_str(),
                judged && loss > kWriterLossGoal ? "  MISSED" : "", ok ? "" : "  FAILED");
    std::fflush(stdout);
    db.MakeCurrent();
    return t;
}

// The writers in both shapes (a day's lines as a register of `lines` a year closes them), the
// chain's indexes dropped for good in bare first: the receipts' throughput, passed only when both
// shapes met the goal.
Throughput WritersThroughput(bench::Database& db, bench::Database& bare, int lines) {
    bare.MakeCurrent();
    std::vector<std::pair<std::string, std::string>> indexes;
    bool ok = bare.Indexes("stavke_dokumenata", &indexes);
    int dropped = 0;
    for (const char* name : kChainIndexes) {
        const bool there = std::any_of(indexes.begin(), indexes.end(), [&](const auto& i) { return i.first == name; });
        if (there) {
            ok = bare.Exec(std::string("DROP INDEX ") + name) && ok;
            ++dropped;
        } else {
            std::printf("%s writers: index %s skipped: the sales lines have none of that name\n", db.name(), name);
        }
    }
    ok = bare.Exec("ANALYZE") && ok;
    Throughput receipts = WritersShape(db, bare, bench::kLinesPerReceipt, "receipt by receipt", dropped);
    const Throughput days = WritersShape(db, bare, bench::SalesPerDay(lines), "a day's closing", dropped);
    receipts.passed = ok && receipts.passed && days.passed;
    return receipts;
}

// ---- the reports in every database ---------------------------------------------------------------

struct Chain {
    int registers;
    bool byReceipt;
    bench::Database* db;
    std::string Name() const {
        return registers == 1 ? std::string("alone")
                               : StrPrintf("%d registers %s", registers, byReceipt ? "by receipt" : "by day");
    }
};

struct ReportTimes {
    std::vector<std::vector<double>> runMs;  // a database each, as given, round by round
    std::vector<std::vector<double>> netMs;  // the runs less the fixed start of their round
    std::vector<std::vector<double>> limitMs;  // the limits less the floor's fixed start of their round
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
    const bench::Report empty = bench::FixedStart();
    std::vector<std::function<void()>> sides;
    t.limitMs.resize(n);
    std::vector<int> pages(n, 0);
    std::vector<std::vector<double>> printed(n);
    const std::string fixedPdf = root.Path() + "/fixed.pdf";
    // Each run's time from its program's start of the run: the process's making before it is the
    // same for all and only noise.
    std::vector<std::vector<double>> fromRun(n + 1);
    const auto run = [&](size_t side, const std::string& pdf) {
        const bench::Measured m = bench::RunProgram(root.Path(), pdf);
        ok = m.exitCode == 0 && m.fromRunMs >= 0 && ok;
        fromRun[side].push_back(m.fromRunMs);
    };
    sides.push_back([&] { run(0, fixedPdf); });
    for (size_t i = 0; i < n; ++i) {
        sides.push_back([&, i] { run(1 + i, PdfOf(root, i, "report")); });
    }
    for (size_t i = 0; i < n; ++i) {
        sides.push_back([&, i] {
            t.limitMs[i].push_back(bench::RunLimit(root.Path(), chains[i].db->engine(), chains[i].db->ProgramName(),
                                                   report, pages[i], PdfOf(root, i, "limit")));
            ok = t.limitMs[i].back() >= 0 && ok;
        });
    }
    // The floor's own fixed start, taken off the limits as the run's is off the runs.
    std::vector<double> limitStart;
    sides.push_back([&] {
        limitStart.push_back(bench::RunLimitStart(root.Path(), chains[0].db->engine(), chains[0].db->ProgramName()));
        ok = limitStart.back() >= 0 && ok;
    });
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds, sides,
        [&](size_t side) {
            if (side == 0) {
                Request(empty, *chains[0].db, fixedPdf);
            } else if (side <= n) {
                Request(report, *chains[side - 1].db, PdfOf(root, side - 1, "report"));
            } else if (side <= 2 * n) {
                pages[side - 1 - n] = bench::PdfPages(PdfOf(root, side - 1 - n, "report"));
            }
        },
        [&](size_t side) {
            if (side >= 1 && side <= n) {
                printed[side - 1].push_back(
                    bench::PrintedTotal(bench::PdfText(PdfOf(root, side - 1, "report")), report));
            }
        });
    for (size_t i = 0; i < n; ++i) {
        t.runMs.push_back(ms[1 + i]);
        std::vector<double> net;
        for (size_t r = 0; r < fromRun[1 + i].size() && r < fromRun[0].size(); ++r) {
            net.push_back(fromRun[1 + i][r] - fromRun[0][r]);
        }
        t.netMs.push_back(net);
        for (size_t r = 0; r < t.limitMs[i].size() && r < limitStart.size(); ++r) {
            t.limitMs[i][r] -= limitStart[r];
        }
    }
    // Every printed total the same as the limit's alone, and the limits' the same everywhere.
    t.total = limitTotals[0];
    const auto same = [&](double a) { return std::fabs(a - t.total) <= 0.005 + 1e-12 * std::fabs(t.total); };
    bool totalsSame = true;
    for (size_t i = 0; i < n; ++i) {
        totalsSame = totalsSame && same(limitTotals[i]);
        for (double p : printed[i]) {
            totalsSame = totalsSame && (report.totalLabel == nullptr || same(p));
        }
        if (!totalsSame) {
            std::printf("%s %s %s: printed %s, limit %.2f, limit alone %.2f  TOTALS DIFFER\n", chains[i].db->name(),
                        report.code, chains[i].Name().c_str(),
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
    std::printf("%s %s: alone %.0f ms\n", engine, report.code, bench::Median(t.runMs[0]));
    // The by-receipt chains' ratios by their registers, for the growth.
    std::vector<std::pair<int, bench::PairedRatio>> byReceipt;
    for (size_t i = 1; i < chains.size(); ++i) {
        const bench::PairedRatio ratio = bench::PairedRatios(t.runMs[i], t.runMs[0]);
        passed = passed && ratio.median <= kChainGoal;
        if (chains[i].byReceipt) {
            byReceipt.emplace_back(chains[i].registers, ratio);
        }
        std::printf("  %-24s %6.0f ms, ratio %.2f (%s; goal %.1f)%s\n", chains[i].Name().c_str(),
                    bench::Median(t.runMs[i]), ratio.median, ratio.Spread().c_str(), kChainGoal,
                    ratio.median > kChainGoal ? "  MISSED" : "");
    }
    for (size_t i = 0; i < chains.size(); ++i) {
        const bench::PairedRatio toLimit = bench::PairedRatios(t.netMs[i], t.limitMs[i]);
        passed = passed && toLimit.rounds > 0 && toLimit.median <= kLimitGoal;
        std::printf("  %-24s to the limit %.0f/%.0f ms = %.2f (%s; goal %.1f)%s\n", chains[i].Name().c_str(),
                    bench::Median(t.netMs[i]), bench::Median(t.limitMs[i]), toLimit.median, toLimit.Spread().c_str(),
                    kLimitGoal, toLimit.rounds == 0 || toLimit.median > kLimitGoal ? "  MISSED" : "");
    }
    // The cost grows with the registers when most of the larger chain's rounds (its first quartile)
    // lie above most of the smaller's (its third) and above the year alone by more than the noise:
    // on a loaded host medians of few rounds cross each other by chance.
    for (size_t i = 1; i < byReceipt.size(); ++i) {
        const double before = std::max(1.0 + kRatioNoise, byReceipt[i - 1].second.high);
        if (byReceipt[i].second.low > before) {
            std::printf("  GROWS WITH THE REGISTERS: %.2f among %d, %.2f among %d\n", byReceipt[i - 1].second.median,
                        byReceipt[i - 1].first, byReceipt[i].second.median, byReceipt[i].first);
            passed = false;
        }
    }
    std::printf("  total %.2f%s\n", t.total, t.passed ? "" : "  FAILED");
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
std::unique_ptr<bench::Database> Built(sql::Engine engine, int registers, bool byReceipt, int lines,
                                       const std::string& variant, double* seconds) {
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
    std::printf("%s: generating %d register(s), each a year of %d sales lines and %d payment lines, mixed %s...\n",
                db->name(), registers, lines, payments, byReceipt ? "receipt by receipt" : "day by day");
    std::fflush(stdout);
    if (!bench::GenerateYear(
            *db, {.registers = registers, .lines = lines, .payments = payments, .byReceipt = byReceipt})) {
        return nullptr;
    }
    *seconds = Seconds(start);
    std::printf("%s: %d register(s) made in %.0f s\n", db->name(), registers, *seconds);
    std::fflush(stdout);
    return db;
}

enum class Part { All, Writers, Reports };

bool RunEngine(sql::Engine engine, const bench::ProgramRoot& root, int lines, Part part, bool keep) {
    bench::WriteSettings(engine);
    double aloneS = 0;
    double chainS = 0;
    double byDayS = 0;
    double largeS = 0;
    const std::unique_ptr<bench::Database> alone = Built(engine, 1, false, lines, "", &aloneS);
    const std::unique_ptr<bench::Database> chain = alone ? Built(engine, kChain, true, lines, "_5", &chainS) : nullptr;
    const std::unique_ptr<bench::Database> byDay =
        chain ? Built(engine, kChain, false, lines, "_5d", &byDayS) : nullptr;
    if (!byDay) {
        return false;
    }
    std::vector<Chain> chains{{1, false, alone.get()}, {kChain, true, chain.get()}, {kChain, false, byDay.get()}};
    // The large chain when its year can be made in the time allowed. A register's rows cost more to
    // write the more rows the tables hold: the cost a register is taken to rise again from five to
    // twenty as it rose from one to five.
    const double perRegisterRise = aloneS > 0 ? std::max(1.0, chainS / (kChain * aloneS)) : 1.0;
    const double largeEstimate = chainS * kLargeChain / kChain * perRegisterRise;
    std::unique_ptr<bench::Database> large;
    bool passed = true;
    double total605 = NAN;
    const std::vector<bench::Report> reports = bench::Reports();
    if (part != Part::Writers) {
        if (largeEstimate <= kLargeChainBudgetS) {
            large = Built(engine, kLargeChain, true, lines, "_20", &largeS);
            if (!large) {
                return false;
            }
            chains.push_back({kLargeChain, true, large.get()});
        } else {
            std::printf("%s: %d registers skipped: their year would take about %.0f s to make (%d registers took "
                        "%.0f s), over the %.0f s allowed  MISSED\n",
                        chain->name(), kLargeChain, largeEstimate, kChain, chainS, kLargeChainBudgetS);
            passed = false;
        }
        if (keep) {
            // Each report once in each database, for the server's log of their plans.
            for (const bench::Report& report : reports) {
                for (const Chain& c : chains) {
                    const std::string pdf = root.Path() + "/kept.pdf";
                    Request(report, *c.db, pdf);
                    const auto start = std::chrono::steady_clock::now();
                    const int exitCode = bench::RunProgram(root.Path(), pdf).exitCode;
                    std::printf("%s %s %s: %.0f ms%s\n", c.db->name(), report.code, c.Name().c_str(),
                                1000 * Seconds(start), exitCode == 0 ? "" : "  FAILED");
                }
            }
            for (const Chain& c : chains) {
                c.db->Keep();
                std::printf("%s %s: kept as %s\n", c.db->name(), c.Name().c_str(), c.db->ProgramName().c_str());
            }
            return passed;
        }
        for (const char* code : kReportCodes) {
            if (!g_onlyReports.empty() &&
                std::find(g_onlyReports.begin(), g_onlyReports.end(), code) == g_onlyReports.end()) {
                continue;
            }
            const auto report = std::find_if(reports.begin(), reports.end(),
                                             [&](const bench::Report& r) { return std::strcmp(r.code, code) == 0; });
            std::printf("%s %s: %d interleaved rounds in %zu databases...\n", chain->name(), code, kRounds,
                        chains.size());
            std::fflush(stdout);
            const ReportTimes t = MeasureReport(root, chains, *report);
            passed = Judge(chains, *report, t) && passed;
            if (std::strcmp(code, "605") == 0) {
                total605 = t.total;
            }
        }
        large.reset();
    }
    if (part == Part::Reports) {
        g_dbConnection = DbConnection{};
        return passed && bench::AllPassed();
    }
    // The writers' pair: the chain and a twin made alike, so that the two sides differ in the chain's
    // indexes alone (the day-by-day chain lays its rows out otherwise).
    double twinS = 0;
    const std::unique_ptr<bench::Database> twin = Built(engine, kChain, true, lines, "_5w", &twinS);
    if (!twin) {
        return false;
    }
    const Throughput writers = WritersThroughput(*chain, *twin, lines);
    passed = writers.passed && passed;
    if (part == Part::Writers) {
        g_dbConnection = DbConnection{};
        return passed && bench::AllPassed();
    }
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
    Part part = Part::All;
    bool keep = false;
    for (int i = 1; i < argc; i += 2) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
            --i;
        } else if (valued && std::strcmp(argv[i], "--report") == 0) {
            g_onlyReports.emplace_back(argv[i + 1]);
            part = Part::Reports;
        } else if (valued && std::strcmp(argv[i], "--engine") == 0) {
            engineName = argv[i + 1];
        } else if (valued && std::strcmp(argv[i], "--lines") == 0 && LeadingInt(argv[i + 1]) >= 10000) {
            lines = LeadingInt(argv[i + 1]);
        } else if (valued && std::strcmp(argv[i], "--part") == 0 &&
                   (std::strcmp(argv[i + 1], "writers") == 0 || std::strcmp(argv[i + 1], "reports") == 0)) {
            part = argv[i + 1][0] == 'w' ? Part::Writers : Part::Reports;
        } else {
            std::fprintf(stderr, "usage: chain_bench [--engine sqlite|postgresql] [--lines N (>= 10000)] "
                                 "[--part writers|reports] [--report CODE]... [--keep]\n");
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
        rc |= RunEngine(engine, root, lines, part, keep) ? 0 : 1;
        std::printf("chain_bench: %s took %.0f s\n", name, Seconds(start));
        std::fflush(stdout);
    }
    return rc;
}
