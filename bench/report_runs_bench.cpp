// Whole runs of the report program, request to PDF, over one register's generated year: 1,000,000
// sales lines of 3,000 articles in 250,000 receipts over 365 day closings, a payment line per sales
// line (twenty operators), four purchases of every trade article (the other half, as a catering
// installation's products, are sold but never received) in documents of fifteen lines with their
// headers (fifty suppliers) and the cost centre's price list. Each report is run as the
// report program runs it (its own process reads the request, the print dialog is answered with a
// PDF file by the scripted host) and its printed total is checked against the cheapest hand-written
// SQL giving the same figures, timed on the same data. A run's fixed start (a request over closings
// without sales) is measured just before and just after the run, and their mean taken off; each of
// the three is timed from the moment its program begins its run to the end of its process. The
// limit of a run is that SQL reading the columns the report prints and those rows drawn as plain
// text on A4 pages of the same PDF writer, nothing else: a report of thirty pages cannot print
// faster than its pages are written. It runs in a process of its own as the report does, timed
// from its connection on, and its own fixed start (the fixed start's read, nothing printed) is
// measured before and after it and taken off as the run's is. Goal: a report
// takes at most 1.5 times its limit; the ratio to the SQL alone and the peak memory are printed
// beside it. Each report is first measured the same way on a tenth of the lines: on the whole year
// its ratio may be no wider and its peak memory at most 1.3 times that.
//
//   13     VAT recapitulation of the cost centre's goods receipts at 25 %
//   350    trade-goods stock list of the cost centre, at the newest purchase prices
//   602    sales per group and subgroup over the year's closings
//   605    sales per article over the year's closings
//   611    the payments of one operator over the year's closings
//   5008   the year's levelling of the trade goods, stored and printed
//   50081  the trade goods' stock at the year's end at the last purchase price
//   50082  the same at the average purchase price
//
// The stock runs' limit is the cheapest SQL of their figures: each trade article's stock, one sum
// over the year's lines, and its last receipt's retail price, one index entry away; their printed
// retail value is checked against it. Their rows print more (purchase prices, margins), so this
// limit is the stricter one. The levelling run's limit is the same read (its rows not printed),
// the storing of the year's items and book rows the run stores (they are the walk's: no plain SQL
// gives them, so the limit stores the rows the run stored again, one statement a table, from
// copies made before it is timed) and the reading of the items it prints, every figure of their
// rows in its order; its printed total is not compared.
// The recapitulation's limit is its documents' heads joined to their lines at the rate, summed per
// document into every figure its rows print; its printed retail value is checked.
//
// Options: --engine sqlite|postgresql runs one engine only; --report CODE (repeatable) runs only
// the reports named; --lines N measures a year of N lines (and a tenth of it) instead.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/testing/pg_server.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "platform/gui/application.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/print/qt_surface.h"
#include "platform/settings/settings_store.h"
#include "report/app/catalog.h"
#include "report/page/query_frame.h"
#include "report/page/report_base.h"
#include "report/page/report_catalog.h"
#include "report/shell/mirvex_app.h"

namespace {

constexpr double kGoal = 1.5;
constexpr double kMemoryGoal = 1.3;
// The ratio on the whole year may not be wider than on a tenth of it; a difference within the
// spread of interleaved medians on a busy machine counts as none.
constexpr double kRatioNoise = 0.05;
constexpr int kRounds = 5;
// A run whose net is shorter is judged on more rounds.
constexpr double kShortRunMs = 1000;
constexpr int kShortRunRounds = 15;
constexpr int kLines = 1000000;

using bench::AddRequest;
using bench::kDays;
using bench::LimitRows;
using bench::OverTheYear;
using bench::Measured;
using bench::PdfPages;
using bench::PdfText;
using bench::ProgramRoot;
using bench::ReadLimit;
using bench::Report;
using bench::Reports;
using bench::RunLimit;
using bench::RunProgram;
using bench::WriteSettings;

bool Generated(bench::Database& db, int lines) {
    std::printf("%s: generating a year of %d sales lines and %d payment lines...\n", db.name(), lines, lines);
    std::fflush(stdout);
    return bench::GenerateYear(db, {.registers = 1, .lines = lines, .payments = lines});
}

bool Wanted(const Report& report, const std::vector<std::string>& only) {
    return only.empty() || std::find(only.begin(), only.end(), report.code) != only.end();
}

// One report measured on the year as generated: its ratio to the limit and its peak memory.
struct Measure {
    double ratio = 0;
    double low = 0;  // the middle half of the rounds' ratios
    double high = 0;
    long peakKb = 0;
    bool passed = false;  // ran, printed the limit's total, and the limit was read
};

// The report's run between two runs of its fixed start, its SQL alone and its limit, interleaved
// round after round, so that a change of the machine's load falls on all alike; prints the figures
// of the year's size. The runs are timed from the moment the program begins its run to the end of
// its process: what comes before (the process made, its libraries loaded, its application object
// made) is the same code for every run and varies by tens of milliseconds under load. A short run
// gets more rounds all the same: its net is a difference of runs.
Measure MeasureReport(bench::Database& db, const ProgramRoot& root, const Report& report, int lines) {
    const std::string pdf = root.Path() + "/report.pdf";
    const std::string emptyPdf = root.Path() + "/empty.pdf";
    const std::string limitPdf = root.Path() + "/limit.pdf";
    const Report empty = bench::FixedStart();
    std::vector<Measured> measured;
    std::vector<Measured> before;
    std::vector<Measured> after;
    LimitRows limitRows;
    bool limitRead = true;
    int pages = 0;
    std::vector<double> limitMs;
    std::vector<double> limitBefore;
    std::vector<double> limitAfter;
    const auto limitStart = [&](std::vector<double>& side) {
        side.push_back(bench::RunLimitStart(root.Path(), db.engine(), db.ProgramName()));
        limitRead = side.back() >= 0 && limitRead;
    };
    enum Side : size_t { kStartBefore, kRun, kStartAfter, kSql, kLimitStartBefore, kLimit, kLimitStartAfter };
    const std::vector<std::function<void()>> sides{
        [&] { before.push_back(RunProgram(root.Path(), emptyPdf)); },
        [&] { measured.push_back(RunProgram(root.Path(), pdf)); },
        [&] { after.push_back(RunProgram(root.Path(), emptyPdf)); },
        [&] { limitRead = ReadLimit(report, &limitRows) && limitRead; },
        [&] { limitStart(limitBefore); },
        [&] {
            limitMs.push_back(RunLimit(root.Path(), db.engine(), db.ProgramName(), report, pages, limitPdf));
            limitRead = limitMs.back() >= 0 && limitRead;
        },
        [&] { limitStart(limitAfter); }};
    const auto untimed = [&](size_t side) {
        if (side == kLimit) {
            pages = PdfPages(pdf);  // the report's, printed just before
        }
        if (side == kRun) {
            std::filesystem::remove(pdf);
        }
        if (side <= kStartAfter) {
            AddRequest(side == kRun ? report : empty, db.engine(), db.ProgramName());
        } else if (side == kSql) {
            // On a session of its own, as the program's run reads: its cache holds nothing of the year.
            bench::Check(db.Reconnect(), "a new session");
        }
    };
    std::vector<std::vector<double>> rounds = bench::InterleavedRounds(kRounds, sides, untimed);
    // The report's net of the mean of the fixed starts around it in the same round (never below
    // 0), so that each round's ratio pairs sides measured side by side.
    const auto netsOf = [&] {
        std::vector<double> nets;
        for (size_t r = 0; r < measured.size(); ++r) {
            nets.push_back(std::max(0.0, measured[r].fromRunMs - (before[r].fromRunMs + after[r].fromRunMs) / 2));
        }
        return nets;
    };
    if (bench::Median(netsOf()) < kShortRunMs) {
        const std::vector<std::vector<double>> more =
            bench::InterleavedRounds(kShortRunRounds - kRounds, sides, untimed);
        for (size_t side = 0; side < rounds.size(); ++side) {
            rounds[side].insert(rounds[side].end(), more[side].begin(), more[side].end());
        }
    }
    const std::vector<double> nets = netsOf();
    // The limit's net of its own fixed start, paired the same way.
    std::vector<double> limitNets;
    for (size_t r = 0; r < limitMs.size() && r < limitBefore.size() && r < limitAfter.size(); ++r) {
        limitNets.push_back(limitMs[r] - (limitBefore[r] + limitAfter[r]) / 2);
    }
    const bench::PairedRatio paired = bench::PairedRatios(nets, limitNets);
    std::vector<double> starts;
    std::vector<double> runs;
    for (size_t r = 0; r < measured.size(); ++r) {
        starts.push_back(before[r].fromRunMs);
        starts.push_back(after[r].fromRunMs);
        runs.push_back(measured[r].fromRunMs);
    }
    const double fixed = bench::Median(starts);
    const std::string text = PdfText(pdf);
    const double printed = bench::PrintedTotal(text, report);
    Measure result;
    bool ended = true;
    for (const std::vector<Measured>* side : {&before, &after}) {
        for (const Measured& m : *side) {
            ended = ended && m.exitCode == 0 && m.fromRunMs >= 0;
        }
    }
    for (const Measured& m : measured) {
        result.peakKb = std::max(result.peakKb, m.peakKb);
        ended = ended && m.exitCode == 0 && m.fromRunMs >= 0;
    }
    // The report's own reading (Prepare) in this process, to tell it from its page output.
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    report.fill(g_reportRequest);
    bench::Check(db.Reconnect(), "a new session");
    double readingMs = 0;
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        if (std::strcmp(row.program, "002") == 0 && row.code == LeadingInt(report.code) && row.makeReport) {
            const std::unique_ptr<CReportBase> made = row.makeReport("14.12.2026");
            char error[kReportErrorSize] = "";
            const auto t0 = std::chrono::steady_clock::now();
            bench::Check(made->Prepare(error, sizeof error), std::string(report.code) + " Prepare: " + error);
            readingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    const double net = bench::Median(nets);
    const double sqlAlone = bench::Median(rounds[kSql]);
    const double limit = bench::Median(limitNets);
    std::vector<double> limitStarts = limitBefore;
    limitStarts.insert(limitStarts.end(), limitAfter.begin(), limitAfter.end());
    result.ratio = paired.median;
    result.low = paired.low;
    result.high = paired.high;
    const double limitTotal = limitRows.total;
    const bool same = report.totalLabel == nullptr ||
                      std::fabs(printed - limitTotal) <= 0.005 + 1e-12 * std::fabs(limitTotal);
    std::printf("%s %s at %d lines: process %7.0f ms, run %7.0f ms, fixed start %6.0f ms, net %7.0f ms, limit %6.0f ms "
                "(its fixed start %.0f ms off; SQL %.0f ms, %d rows, then printed), ratio %5.2f (%s; goal %.1f)%s; to "
                "the SQL alone %.2f; peak %6.1f MB; reading alone %6.0f ms (to the SQL %.2f); printed %.2f, limit "
                "%.2f%s%s\n",
                db.name(), report.code, lines, bench::Median(rounds[kRun]), bench::Median(runs), fixed, net, limit,
                bench::Median(limitStarts), sqlAlone, limitRows.rows, result.ratio,
                paired.Spread().c_str(), kGoal, result.ratio > kGoal ? "  MISSED" : "", sqlAlone > 0 ? net / sqlAlone : 0,
                result.peakKb / 1024.0, readingMs, sqlAlone > 0 ? readingMs / sqlAlone : 0, printed, limitTotal,
                same ? "" : "  TOTALS DIFFER", ended ? "" : "  RUN FAILED");
    if (!same) {
        // What stands around the label, to tell a misread total from a wrong one.
        const size_t at = text.rfind(report.totalLabel);
        const size_t from = at == std::string::npos ? 0 : at - std::min<size_t>(at, 300);
        std::printf("printed around the total's label: [%s]\n", text.substr(from, 600).c_str());
    }
    std::fflush(stdout);
    result.passed = limitRead && ended && same && limit > 0;
    return result;
}

bool RunEngine(bench::Database& db, const ProgramRoot& root, const std::vector<std::string>& only, int lines) {
    char errmsg[kErrMsgSize] = "";
    if (DbSetString(db.conn(), "01", "pkorisnik", "", "ValuDefault", "EUR", errmsg) != 1 ||
        !bench::CreateDays(db, kDays)) {
        std::fprintf(stderr, "%s: %s\n", db.name(), errmsg);
        return false;
    }
    WriteSettings(db.engine());
    const std::vector<Report> reports = Reports();
    // Each report on a tenth of the lines first: its ratio and peak memory there.
    if (!Generated(db, lines / 10)) {
        return false;
    }
    std::vector<Measure> tenth(reports.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        if (Wanted(reports[i], only)) {
            tenth[i] = MeasureReport(db, root, reports[i], lines / 10);
        }
    }
    if (!Generated(db, lines)) {
        return false;
    }
    bool passed = true;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (!Wanted(reports[i], only)) {
            continue;
        }
        const Measure whole = MeasureReport(db, root, reports[i], lines);
        const double growth =
            tenth[i].peakKb > 0 ? static_cast<double>(whole.peakKb) / static_cast<double>(tenth[i].peakKb) : 0;
        const bool bounded = tenth[i].peakKb > 0 && growth <= kMemoryGoal;
        // Judged by the medians, as every goal; sure when the middle halves of the two sizes' rounds
        // lie apart, so that a short run's spread shows as such.
        const bool notWider = tenth[i].ratio > 0 && whole.ratio <= tenth[i].ratio + kRatioNoise;
        const bool sure =
            notWider ? whole.high <= tenth[i].low + kRatioNoise : whole.low > tenth[i].high + kRatioNoise;
        std::printf("%s %s from %d to %d lines: ratio %.2f (%.2f-%.2f) to %.2f (%.2f-%.2f)%s, %s; peak %.1f to "
                    "%.1f MB, growth %.2f (goal %.1f)%s\n",
                    db.name(), reports[i].code, lines / 10, lines, tenth[i].ratio, tenth[i].low, tenth[i].high,
                    whole.ratio, whole.low, whole.high, notWider ? "" : "  RATIO WIDENS", sure ? "sure" : "not sure",
                    tenth[i].peakKb / 1024.0, whole.peakKb / 1024.0, growth, kMemoryGoal,
                    bounded ? "" : "  MEMORY GROWS");
        std::fflush(stdout);
        passed = passed && whole.passed && tenth[i].passed && whole.ratio <= kGoal && bounded && notWider &&
                 bench::AllPassed();
    }
    return passed;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int child = bench::ChildMain(argc, argv); child >= 0) {
        return child;
    }
    std::vector<std::string> only;
    std::string engineName;
    int lines = kLines;
    for (int i = 1; i < argc; i += 2) {
        const bool valued = i + 1 < argc;
        if (valued && std::strcmp(argv[i], "--report") == 0) {
            only.emplace_back(argv[i + 1]);
        } else if (valued && std::strcmp(argv[i], "--engine") == 0) {
            engineName = argv[i + 1];
        } else if (valued && std::strcmp(argv[i], "--lines") == 0 && std::atoi(argv[i + 1]) >= 10) {
            lines = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: report_runs_bench [--engine sqlite|postgresql] [--report CODE]... [--lines N]\n");
            return 2;
        }
    }
    // The limit writes its pages with the program's PDF writer, which needs a GUI application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(qtArgc, argv);
    const ProgramRoot root;
    int rc = 0;
    for (sql::Engine engine : {sql::Engine::Sqlite, sql::Engine::Postgres}) {
        if (!engineName.empty() && engineName != (engine == sql::Engine::Postgres ? "postgresql" : "sqlite")) {
            continue;
        }
        std::string error;
        std::unique_ptr<bench::Database> db =
            bench::Database::OpenProgramDatabase(engine, ProgramRoot::DataFolder(), &error);
        if (!db) {
            std::printf("report_runs_bench: %s skipped (%s)\n",
                        engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite", error.c_str());
            rc |= engine == sql::Engine::Postgres && error == bench::kNoPostgres ? 0 : 1;
            continue;
        }
        db->MakeCurrent();
        rc |= RunEngine(*db, root, only, lines) ? 0 : 1;
        g_dbConnection = DbConnection{};
    }
    return rc;
}
