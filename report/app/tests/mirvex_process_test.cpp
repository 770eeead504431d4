// The real program, several runs at once on the request folder of the fixture.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/number.h"
#include "platform/paths/paths.h"
#include "report/testing/mirvex_sandbox.h"
#include "report/testing/pos_fixture.h"

namespace {

using report::testing::MirvexSandbox;

std::unique_ptr<QProcess> StartMirvex(const MirvexSandbox& sandbox) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BROVAN_ROOT", QString::fromStdString(sandbox.Root()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The system's D-Bus library leaks at exit; that is not the program's.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process->setProcessEnvironment(env);
    process->setProgram(QStringLiteral(MIRVEX_FOLDER "/mirvex002"));
    process->start();
    return process;
}

TEST(MirvexProcesses, EachRequestIsTakenByOneRunOnly) {
    struct Case {
        int requests;
        int runs;
    };
    for (const Case& c : {Case{1, 2}, Case{4, 4}}) {
        SCOPED_TRACE(NumberText(c.requests) + " requests, " + NumberText(c.runs) + " runs");
        MirvexSandbox sandbox;
        for (int i = 0; i < c.requests; ++i) {
            sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 9, 0, i, 0});  // printed by nobody
        }
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < c.runs; ++i) {
            runs.push_back(StartMirvex(sandbox));
        }
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForStarted(10000));
        }
        // A run that takes a request waits for its idle tick, 10 s after its start; one that finds
        // none ends at once. Had two runs read one request, another would be left in the folder.
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> seconds(runs.size(), -1);
        for (int done = 0; done < c.runs;) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
            for (size_t i = 0; i < runs.size(); ++i) {
                if (seconds[i] < 0 && runs[i]->waitForFinished(20)) {
                    seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    ++done;
                    EXPECT_EQ(runs[i]->exitStatus(), QProcess::NormalExit);
                    EXPECT_EQ(runs[i]->exitCode(), 0) << runs[i]->readAllStandardError().toStdString();
                }
            }
        }
        int served = 0;
        for (double s : seconds) {
            served += s >= 9.5 ? 1 : 0;
        }
        EXPECT_EQ(served, c.requests);
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
    }
}

// A goods charge printout the way the main program asks for it: the print server's folder receives
// the printout of register 01 as its first copy, and the run ends at its idle tick.
TEST(MirvexProcesses, ChargeReceiptReachesThePrintServerFolder) {
    MirvexSandbox sandbox;
    const std::filesystem::path folder = std::filesystem::path(sandbox.Root()) / "PSERVER";
    std::filesystem::create_directories(folder);
    report::testing::ConfigurePosPrinter(
        [&](const char* c, const char* g, const char* s, const char* k, const char* v) { sandbox.SetConfig(c, g, s, k, v); },
        "1", folder.string(), true);
    report::testing::AddChargeLines(
        [&](const char* table, sql::Fields fields, const void* rec) { return sandbox.InsertFixtureRow(table, fields, rec); });
    sandbox.AddRequest("002", "3", "A", {2026, 12, 14, 9, 0, 0, 0}, [](ReportRequest& r) {
        report::testing::FillChargeRequest(r, "DRP260000001", "T", "  Ilica 1  ");
    });
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<QProcess> run = StartMirvex(sandbox);
    ASSERT_TRUE(run->waitForFinished(40000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    EXPECT_GE(seconds, 9.5) << "ended by the idle tick";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names, std::vector<std::string>{"QP010100001.TXT"});
    std::ifstream in(folder / names[0], std::ios::binary);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copy, report::testing::ExpectedChargeReceipt({"DRP260000001", false, "Ilica 1", true}));
    EXPECT_TRUE(sandbox.RequestFolderNames().empty());
}

}  // namespace
