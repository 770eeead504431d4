/*
 * Runs the intake of report requests against real files in a sandbox: a request is written to the
 * request folder, ReadReportRequest claims it by renaming it, and its lines land in
 * g_reportRequest and g_dbConnection. The claim then ends in a delete, a release under its own or
 * a free name, or a set-aside. The tests compare those globals, the claimed paths and the names
 * left in the folder after such steps. Since the globals outlive a single case, loops clear the
 * connection before reading again. Two further tests cover the settings read by ReadRegParams and
 * the deletion of files by mask.
 */
#include "report/shell/request_intake.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"
#include "report/shell/mirvex_params.h"
#include "report/testing/mirvex_sandbox.h"

namespace fs = std::filesystem;

namespace {

using report::testing::DamagedRequestBytes;
using report::testing::MirvexSandbox;

// Builds a request text by line number, counted from 1; a number not in the set gives an empty
// line, and one above count is ignored. With {{2, "603"}} the text is an empty line, "603", then
// 29 empty lines. If a number is given twice, the later value wins.
std::string Lines(std::initializer_list<std::pair<int, std::string>> set, int count = 31) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string value;
        for (const auto& [number, v] : set) {
            if (number == line) {
                value = v;
            }
        }
        // Empty lines get their CR LF too, because the reader knows a field by its line number
        // alone.
        text += value + "\r\n";
    }
    return text;
}

// The name the main program gives a request of program 002, report 603, written at 10:00:00.
const std::string kRequestName = ReportRequestFileName("002", "603", {2026, 12, 14, 10, 0, 0, 0});

// Binary mode keeps CR, LF and NUL as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends, before a test reads it. A file already there is overwritten.
void WriteRaw(const std::string& name, const std::string& content) {
    std::ofstream(RequestFolder() + "/" + name, std::ios::binary) << content;
}


class RequestIntakeTest : public ::testing::Test {
protected:
    // Runs after a failed test as well, so a remover set in a test body does not reach the next
    // test.
    void TearDown() override { SetRequestFileRemover(nullptr); }
    // GoogleTest builds a new fixture for each test, so no request file passes from one test to
    // another; the sandbox still exists while TearDown runs.
    MirvexSandbox sandbox;
};

TEST_F(RequestIntakeTest, RequestFilesAreReadLineByLine) {
    struct Case {
        const char* what;
        std::string content;
        // A plain function pointer, so the lambdas below can capture nothing and look at globals
        // alone.
        void (*check)();
    };
    const Case cases[] = {
        {"empty line 10, filled line 11: no shift",
         Lines({{1, "002"}, {2, "603"}, {11, "P1"}, {12, "P2"}}),
         [] {
             EXPECT_STREQ(g_reportRequest.title, "");
             EXPECT_STREQ(g_reportRequest.param[0], "P1");
             EXPECT_STREQ(g_reportRequest.param[1], "P2");
         }},
        {"line 3 names another file",
         Lines({{2, "603"}, {3, "C:\\elsewhere\\MIRVEX.PRN"}}),
         [] { EXPECT_EQ(std::string(g_reportRequest.filePath), ClaimedRequestPath()); }},
        {"35 lines: 32 to 35 dropped",
         Lines({{30, "T"}, {31, "A"}, {32, "X"}, {33, "Y"}}, 35),
         [] {
             EXPECT_STREQ(g_reportRequest.finalFlag, "T");
             EXPECT_STREQ(g_reportRequest.printMode, "A");
         }},
        {"a value ends at its first CR",
         Lines({{10, "NASLOV\rostatak"}, {28, "FIRMA"}}),
         [] {
             EXPECT_STREQ(g_reportRequest.title, "NASLOV");
             EXPECT_STREQ(g_reportRequest.firmName, "FIRMA");
         }},
        {"lines 4 and 5 go to the connection",
         Lines({{4, "server01"}, {5, "DKOLMAR2026"}}),
         [] {
             // The host arrives here in the case it was written in; turning it to capitals is left
             // to ReadRegParams, tested below.
             EXPECT_STREQ(g_dbConnection.host, "server01");
             EXPECT_STREQ(g_dbConnection.database, "DKOLMAR2026");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a host or database left by an earlier read could pass for one read in this
        // case.
        std::memset(&g_dbConnection, 0, sizeof g_dbConnection);
        WriteRaw(kRequestName, c.content);
        // Stops the test at once, since the checks below would otherwise look at the values of the
        // case before.
        ASSERT_EQ(ReadReportRequest("002"), 1);
        c.check();
        // Claiming moves the file: it exists under the claimed name and no longer under its own.
        // Deleting the claim must then leave the folder empty, which also frees kRequestName for
        // the next case.
        EXPECT_TRUE(fs::exists(ClaimedRequestPath()));
        EXPECT_FALSE(fs::exists(ClaimedRequestOriginalPath()));
        EXPECT_EQ(DeleteReportRequest(), 1);
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
    }
}

// The oldest by the time in the name, whatever the report codes before it; a second request of the
// same codes and second ("_001") after the first.
TEST_F(RequestIntakeTest, TheOldestRequestOfTheCodeIsClaimedAndAClaimedOneIsNeverFoundAgain) {
    // An empty folder gives 0, not an error.
    EXPECT_EQ(ReadReportRequest("002"), 0);
    // The later request is created first, and "7001" sorts before "999" as text. Neither the order
    // of creation nor a plain sort of the names would therefore give the expected result; the time
    // does, 10:00:01 before 10:00:05.
    const std::string third = sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 10, 0, 5, 0});
    const std::string first = sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 10, 0, 1, 0});
    // The copy has the same content as the first request, so the checks tell the two apart by
    // ClaimedRequestOriginalPath.
    const std::string second = ReportRequestNameWithCounter(first, 1);
    fs::copy_file(first, second);
    sandbox.AddRequest("003", "570", "A");
    ASSERT_EQ(ReadReportRequest("002"), 1);
    EXPECT_STREQ(g_reportRequest.reportCode, "999");
    EXPECT_EQ(ClaimedRequestOriginalPath(), first);
    // rfind with position 0 is a test for a prefix: the claimed name is the request's own path,
    // then ".run" and more.
    EXPECT_EQ(ClaimedRequestPath().rfind(first + ".run", 0), 0u);

    // A second run finds only the others.
    const std::string claimed = ClaimedRequestPath();
    // Reading again without letting go of the first claim moves on to the next request. The first
    // file stays under its claimed name, since the process holding it, this one, is alive.
    ASSERT_EQ(ReadReportRequest("002"), 1);
    EXPECT_EQ(ClaimedRequestOriginalPath(), second);
    // The release puts the second request back under its name, and being older than the third it
    // is the next one claimed again.
    EXPECT_EQ(ReleaseReportRequest(), 1);
    ASSERT_EQ(ReadReportRequest("002"), 1);
    EXPECT_EQ(ClaimedRequestOriginalPath(), second);
    ASSERT_EQ(ReadReportRequest("002"), 1);
    EXPECT_STREQ(g_reportRequest.reportCode, "7001");

    // Given back, the request is again the first candidate.
    EXPECT_EQ(ReleaseReportRequest(), 1);
    EXPECT_TRUE(fs::exists(third));
    // The very first claim was neither deleted nor released, so its file has stayed through all
    // the reads since.
    EXPECT_TRUE(fs::exists(claimed));
    EXPECT_EQ(ReadReportRequest("002"), 1);
    EXPECT_STREQ(g_reportRequest.reportCode, "7001");
    // The request of code "003" is still in the folder, but it is no candidate for "002". A read
    // that finds nothing also clears the claimed path, although a claim was held just before.
    EXPECT_EQ(ReadReportRequest("002"), 0);
    EXPECT_TRUE(ClaimedRequestPath().empty());
}

// A claim outlives the run that was killed holding it: the next run of the code gives back the claims
// of processes that are gone, and a request given back whose name another took meanwhile takes the
// next free name of it, as the writer does. A live process keeps its claim.
TEST_F(RequestIntakeTest, ClaimsOfRunsThatAreGoneAreGivenBackUnderAFreeName) {
    // Gives a process number that belonged to a real process and is now free. The child leaves
    // through _exit, so it does not run the exit handlers or flush the buffers it shares by copy
    // with the test program.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child keeps its process number and could still count as
    // present.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    int claims = 0;
    const long long now = std::time(nullptr);
    // Renames a request the way a run would when claiming it, for a chosen process and time;
    // seconds of 0 stands for now. The counter keeps the suffixes apart when process and second
    // are the same.
    auto claim = [&claims, now](const std::string& request, long pid, long long seconds = 0) {
        const std::string claimed = request + ReportRequestClaimSuffix(pid, seconds > 0 ? seconds : now, ++claims);
        fs::rename(request, claimed);
        return claimed;
    };
    const LocalTime ten{2026, 12, 14, 10, 0, 0, 0};
    const std::string killed = sandbox.AddRequest("002", "603", "A", ten);
    const std::string killedClaim = claim(killed, gone);
    // A newer request of the same codes and second took the name while the killed run held it.
    const std::string taken = sandbox.AddRequest("002", "603", "A", ten);
    // The claim freed the plain name, so the writer gives it out again. After the next claim and
    // one more request, three requests share one name: one waits under it, two are held by the
    // process that is gone.
    ASSERT_EQ(taken, killed);
    const std::string takenClaim = claim(taken, gone);
    sandbox.AddRequest("002", "603", "A", ten);
    // At 09:00 it is older than the 10:00 requests, so it would turn up among the served ones if
    // its claim were given back.
    const std::string live = sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0});
    const std::string liveClaim = claim(live, 1);  // init lives as long as the machine
    // A claim older than the process that has its number now: the number was given again.
    const std::string reused = sandbox.AddRequest("002", "7002", "A", {2026, 12, 14, 8, 0, 0, 0});
    // 86400 seconds after the epoch is 2 January 1970, long before the present process 1 started,
    // so that process cannot have made the claim.
    claim(reused, 1, 86400);
    const std::string otherCode = sandbox.AddRequest("003", "500", "A", ten);
    const std::string otherClaim = claim(otherCode, gone);

    const std::string first = ReportRequestNameWithCounter(killed, 1);
    const std::string second = ReportRequestNameWithCounter(killed, 2);
    std::vector<std::string> served;
    // Each round deletes what it claimed, so the loop ends once no request of "002" is left to
    // claim.
    while (ReadReportRequest("002") == 1) {
        served.push_back(ClaimedRequestOriginalPath());
        EXPECT_EQ(DeleteReportRequest(), 1);
    }
    // Both claims of the killed run came back, each under a free name, and were served in name order.
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<std::string>{killed, first, second, reused}));
    EXPECT_FALSE(fs::exists(killedClaim));
    EXPECT_FALSE(fs::exists(takenClaim));
    EXPECT_TRUE(fs::exists(liveClaim)) << "a live process's claim is left alone";
    EXPECT_TRUE(fs::exists(otherClaim)) << "another code's claim waits for a run of its code";

    // A run that gives its request back after another took the name.
    const std::string request = sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 11, 0, 0, 0});
    ASSERT_EQ(ReadReportRequest("002"), 1);
    ASSERT_EQ(ClaimedRequestOriginalPath(), request);
    // The name is free while the first request is claimed, so the new one gets the same path. The
    // release then finds it taken and puts the older request under the name with counter 1.
    EXPECT_EQ(sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 11, 0, 0, 0}), request);
    EXPECT_EQ(ReleaseReportRequest(), 1);
    EXPECT_TRUE(ClaimedRequestPath().empty());
    EXPECT_TRUE(fs::exists(request));
    EXPECT_TRUE(fs::exists(ReportRequestNameWithCounter(request, 1)));
}

// 8 KiB of random bytes, or a request whose last line holds a NUL: never served, never deleted, and
// kept aside under a name no run takes, the second of one name beside the first.
TEST_F(RequestIntakeTest, ADamagedRequestIsKeptAsideWithTheReadersMessage) {
    const std::string noise = DamagedRequestBytes(67);
    struct Case {
        const char* what;
        std::string content;
        int line;
        std::string keptAs;
    };
    // The cases build on each other: all use kRequestName, so the kept names run from ".damaged"
    // to ".damaged.2" and ".damaged.3", and the order matters. The explicit length 2 keeps the NUL
    // in the string, which a plain literal would lose.
    const Case cases[] = {
        {"random bytes", noise, 1, kRequestName + ".damaged"},
        {"NUL in line 31", Lines({{2, "603"}, {31, std::string("A\0", 2)}}), 31, kRequestName + ".damaged.2"},
        {"a path as the database", Lines({{2, "603"}, {5, "../DKOLMAR2026"}}), 5, kRequestName + ".damaged.3"},
    };
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&g_dbConnection, 0, sizeof g_dbConnection);
        WriteRaw(kRequestName, c.content);
        // A value no read would write, so the comparison proves that the message was set by this
        // call.
        std::string damaged = "stale";
        EXPECT_EQ(ReadReportRequest("002", &damaged), 0);
        const std::string keptPath = RequestFolder() + "/" + c.keptAs;
        EXPECT_EQ(damaged, "Datoteka " + keptPath + " je oštećena (redak " + std::to_string(c.line) +
                               ") i nije upotrijebljena !!!");
        EXPECT_TRUE(ClaimedRequestPath().empty());
        EXPECT_STREQ(g_reportRequest.reportCode, "");
        EXPECT_STREQ(g_dbConnection.host, "");
        std::ifstream in(keptPath, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content) << "kept as it came";
        kept.push_back(c.keptAs);
        // Compares the whole folder, so a leftover claim or original would show up beside the kept
        // files.
        EXPECT_EQ(sandbox.RequestFolderNames(), kept);
        // The second read must also empty the message, so that a caller does not report the same
        // damage twice.
        EXPECT_EQ(ReadReportRequest("002", &damaged), 0) << "a kept request is never taken again";
        EXPECT_EQ(damaged, "");
    }
}

// A request that could not be served is set aside beside one set aside before under its name, never
// over it, and no run takes it again.
TEST_F(RequestIntakeTest, AFailedRequestIsSetAsideWithoutReplacingOneOfItsName) {
    // With no claim held there is nothing to rename, and the empty path says so.
    EXPECT_EQ(SetAsideReportRequest(), "") << "none held";
    const std::string request = sandbox.AddRequest("002", "603", "A", {2026, 12, 14, 10, 0, 0, 0});
    // The content is read before the claim, while the file still has this name, for comparison
    // with the kept copy later.
    std::ifstream in(request, std::ios::binary);
    const std::string content(std::istreambuf_iterator<char>(in), {});
    std::ofstream(request + ".failed", std::ios::binary) << "earlier";
    ASSERT_EQ(ReadReportRequest("002"), 1);
    EXPECT_EQ(SetAsideReportRequest(), request + ".failed.2");
    EXPECT_TRUE(ClaimedRequestPath().empty());
    std::ifstream earlier(request + ".failed", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
    std::ifstream kept(request + ".failed.2", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
    EXPECT_EQ(ReadReportRequest("002"), 0);
    const std::string name = fs::path(request).filename().string();
    EXPECT_EQ(sandbox.RequestFolderNames(), (std::vector<std::string>{name + ".failed", name + ".failed.2"}));
}

// Each case starts from a complete settings file, changes one thing and runs ReadRegParams with a
// scripted host that collects the messages.
TEST(ReadRegParams, SettingsOfTheMainProgramGiveTheLoginAndRegister) {
    struct Case {
        const char* what;
        // Applied after the usual values are stored, so it can overwrite, retype or remove one of
        // them.
        void (*change)(SettingsStore&);
        const char* host;
        const char* message;  // empty: read
        // This and expectedHost are compared when the read succeeds; in the failing cases they are
        // not looked at.
        const char* blagajna;
        const char* expectedHost;
    };
    // A blank register gives "01" although the stored "01" was overwritten with blanks, so the
    // value comes from the reader. The host is trimmed and put in capitals, " server01 " to
    // "SERVER01", except for a socket folder, where case matters in the path. A number where a
    // text is expected counts as unreadable.
    const Case cases[] = {
        {"all four texts", [](SettingsStore&) {}, " server01 ", "", "01", "SERVER01"},
        {"blank register", [](SettingsStore& s) { s.SetString("Params", "Blagajna", "   "); }, "s", "", "01", "S"},
        {"register trimmed", [](SettingsStore& s) { s.SetString("Params", "Blagajna", "07  "); }, "", "", "07", ""},
        {"socket folder keeps its case", [](SettingsStore&) {}, "/run/PostgreSQL", "", "01", "/run/PostgreSQL"},
        {"user stored as a number", [](SettingsStore& s) { s.SetInt("Params", "user", 5); }, "", "Error reading <user> params !!", "", ""},
        {"register missing",
         [](SettingsStore& s) {
             std::string text;
             std::ifstream in(s.FilePath());
             // With NUL as the delimiter, getline takes the whole text file in one call.
             std::getline(in, text, '\0');
             in.close();
             const size_t at = text.find("Blagajna=");
             // The + 1 takes the line end too, so no empty line remains: with the key at 40 and
             // the line end at 52, 13 characters go.
             text.erase(at, text.find('\n', at) - at + 1);
             std::ofstream(s.FilePath(), std::ios::trunc) << text;
         },
         "", "Error reading <Blagajna> params !!", "", ""},
        {"password as a number", [](SettingsStore& s) { s.SetInt("Params", "password", 1); }, "", "Error reading <password> params !!", "01", ""},
        {"PrinterI as a number", [](SettingsStore& s) { s.SetInt("Params", "PrinterI", 1); }, "", "Error reading <PrinterI> params !!", "01", ""},
        {"no settings file", [](SettingsStore& s) { fs::remove(s.FilePath()); }, "", "Error open Registy key for configuration !!", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore store("Talvek_ZUK_intake", kProfileProgram);
        // All cases use the same store name, so the file of the case before has to go first.
        fs::remove(store.FilePath());
        store.SetString("Params", "Blagajna", "01");
        store.SetString("Params", "PrinterI", "1");
        store.SetString("Params", "user", "sa");
        store.SetString("Params", "password", "");
        c.change(store);
        std::memset(&g_dbConnection, 0, sizeof g_dbConnection);
        StrCopyBounded(g_dbConnection.host, c.host);
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        const int result = ReadRegParams(store);
        // A failure shows exactly one message, naming the first value that could not be read.
        if (*c.message != '\0') {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message});
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(host.Texts().empty());
        EXPECT_STREQ(g_registrySettings.Blagajna, c.blagajna);
        EXPECT_STREQ(g_registrySettings.PrinterI, "1");
        EXPECT_STREQ(g_dbConnection.user, "sa");
        EXPECT_STREQ(g_dbConnection.host, c.expectedHost);
        // The connection was zeroed above, so the engine name was filled in by this call.
        EXPECT_STREQ(g_dbConnection.engine, "sqlite");
    }
}

// The mask is a Windows path that resolves into the sandbox root. Of the three names it matches,
// one is a directory, which is neither deleted nor counted, hence 2.
TEST(DeleteFilesByMaskTest, DeletesMatchingFilesOnly) {
    postest::PosSandbox box;
    for (const char* name : {"MIRVEX002A.PRN", "MIRVEX003B.PRN", "OTHER.PRN"}) {
        std::ofstream(box.root / name) << "x";
    }
    fs::create_directories(box.root / "MIRVEXDIR.PRN");
    EXPECT_EQ(DeleteFilesByMask("C:\\1ORBELAN\\MIRVEX*.PRN"), 2);
    EXPECT_TRUE(fs::exists(box.root / "OTHER.PRN"));
    EXPECT_TRUE(fs::is_directory(box.root / "MIRVEXDIR.PRN"));
    EXPECT_FALSE(fs::exists(box.root / "MIRVEX002A.PRN"));
}

}  // namespace
