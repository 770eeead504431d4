// Whole runs of the report program in-process: a request against the fixture database and the
// fixture catalogue, the print dialog answered by a PDF file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/db_connection.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/shell/mirvex_app.h"
#include "report/shell/mirvex_view.h"
#include "report/shell/request_intake.h"
#include "report/testing/fixture_report.h"
#include "report/testing/mirvex_sandbox.h"

namespace fs = std::filesystem;

namespace {

using report::testing::FixtureCatalog;
using report::testing::AgeFile;
using report::testing::DamagedRequestBytes;
using report::testing::MirvexSandbox;
using report::testing::NextFixtureReport;
using report::testing::PrintedFixturePages;
using Answer = gui::ScriptedHost::PrintAnswer;

using report::testing::PdfText;

// Counts form feeds. The text must carry one after every page, the last included, for a report of
// three pages to give 3.
int PdfPages(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

// Reads in binary, so CR LF stays as it is and two contents compare byte for byte. A file that
// cannot be opened gives an empty text, which the callers' comparisons then show as a difference.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// This month's log of the sandbox.
std::string MonthLogText() {
    // The name is ten characters, such as 202612.log, and its ending null, so 16 bytes hold it.
    // The month is that of local time.
    char name[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(name, sizeof name, "%Y%m.log", std::localtime(&now));
    return FileText(MapPath("C:\\1ORBELAN\\DATA_ZUK") + "/" + name);
}

// Puts the value into the request file's line (from 1) as the main program would have written it.
void SetRequestLine(const std::string& request, int line, const std::string& value) {
    std::string content = FileText(request);
    size_t at = 0;
    for (int skip = 1; skip < line; ++skip) {
        at = content.find("\r\n", at) + 2;
    }
    // Replaces the bytes up to the line's CR LF and leaves the CR LF itself, so the value may be
    // shorter or longer, or the line empty before, and the lines after it keep their numbers. The
    // value must hold no line break.
    content.replace(at, content.find("\r\n", at) - at, value);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the run
    // started afterwards reads the whole file.
    std::ofstream(request, std::ios::binary | std::ios::trunc) << content;
}

// Googletest builds a new object for each test, so the sandbox and the host's history start fresh.
// What the fixture report is told to do and what it records lie outside the object and are reset
// in SetUp.
class MirvexRunTest : public ::testing::Test {
protected:
    // These functions return references to state that outlives a test. Without the reset, a report
    // told to fail, or pages counted by an earlier test, would reach the next one.
    void SetUp() override {
        NextFixtureReport() = {};
        PrintedFixturePages().clear();
        report::testing::FixturePosPrintouts() = 0;
        report::testing::FixturePosWritten() = true;
    }
    // Picks the print dialogs out of all the host has shown, in the order they were shown. A
    // cancelled dialog counts too, so the size tells how often the user was asked, not how often
    // something was printed.
    std::vector<gui::ScriptedHost::Shown> Prints() const {
        std::vector<gui::ScriptedHost::Shown> prints;
        for (const auto& shown : host.History()) {
            if (shown.kind == gui::ScriptedHost::Kind::Print) {
                prints.push_back(shown);
            }
        }
        return prints;
    }
    MirvexSandbox sandbox;
    gui::ScriptedHost host;
};

// Follows a request from its file to the PDF: the dialog's paper preset, the pages the report
// drew, the text that reached the file and the request folder afterwards are each checked.
TEST_F(MirvexRunTest, PrintModeAGoesThroughThePrintDialogToAllPages) {
    struct Case {
        bool landscape;
        const char* preset;
    };
    for (const Case& c : {Case{false, "A4 portrait"}, Case{true, "A4 landscape"}}) {
        SCOPED_TRACE(c.preset);
        // The history and the page record add up over runs. Without clearing them the second case
        // would find two dialogs and six pages.
        host.Clear();
        PrintedFixturePages().clear();
        NextFixtureReport().landscape = c.landscape;
        sandbox.AddRequest("002", "7001", "A");
        const std::string pdf = sandbox.Root() + "/out.pdf";
        // The answer must wait in the queue before the run starts, since Run returns after the run
        // has ended and leaves no moment to answer the dialog.
        host.QueuePrint({Answer::Kind::Pdf, pdf});
        CMirvexApp* seen = nullptr;
        EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000, [&](CMirvexApp& app) { seen = &app; }), 0);
        ASSERT_EQ(Prints().size(), 1u);
        EXPECT_EQ(Prints()[0].text, c.preset);
        // The order and the number both matter: a page drawn twice, or a first page drawn again
        // for measuring, would show here.
        EXPECT_EQ(PrintedFixturePages(), (std::vector<int>{1, 2, 3}));
        const std::string text = PdfText(pdf);
        EXPECT_EQ(PdfPages(text), 3) << text;
        EXPECT_NE(text.find("Stranica 3 od 3"), std::string::npos) << text;
        EXPECT_NE(text.find("FIRMA d.o.o."), std::string::npos) << text;
        // An empty folder means that the request was deleted, and neither given back nor kept
        // under a .failed or .damaged name.
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
        EXPECT_TRUE(host.Texts().empty());
        EXPECT_EQ(g_reportState.printing, 0);
        // Start-up read the server date and the register's home currency.
        EXPECT_STREQ(DefaultCurrency, "EUR");
        // The date changes from day to day, so its length is checked and not its value; an unread
        // date would leave the text empty.
        EXPECT_EQ(std::strlen(g_serverDateTime.dateText), 10u);
        // Removed so that the second case cannot pass on the PDF of the first if it printed
        // nothing.
        fs::remove(pdf);
    }
}

// Cancelling is the user's choice and no failure: the run ends with 0 and the request is deleted,
// not set aside. The one entry in Prints() shows that the dialog was reached, the empty page
// record that no page was drawn.
TEST_F(MirvexRunTest, CancelledPrintDialogEndsTheRunWithoutPrinting) {
    sandbox.AddRequest("002", "7001", "A");
    host.QueuePrint({Answer::Kind::Cancel, {}});
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 0);
    EXPECT_EQ(Prints().size(), 1u);
    EXPECT_TRUE(PrintedFixturePages().empty());
    EXPECT_TRUE(host.Texts().empty());
    EXPECT_TRUE(sandbox.RequestFolderNames().empty());
}

// A report with nothing to print is done, not failed: the run ends with 0, no dialog opens and the
// request is deleted. Compare the reading failure below, which ends with 1 and keeps the request.
TEST_F(MirvexRunTest, PrepareFalseShowsAText) {
    struct Case {
        const char* text;
        std::vector<std::string> shown;
    };
    // The second text is made of blanks and a line break: it counts as no text, so no empty
    // message box is shown and the list of texts stays empty.
    const Case cases[] = {{"Ne postoje podaci !", {"Ne postoje podaci !"}}, {"  \r\n", {}}};
    for (const Case& c : cases) {
        host.Clear();
        NextFixtureReport().prepareResult = false;
        NextFixtureReport().prepareText = c.text;
        sandbox.AddRequest("002", "7001", "A");
        EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 0);
        EXPECT_EQ(host.Texts(), c.shown);
        EXPECT_TRUE(Prints().empty());
        EXPECT_TRUE(PrintedFixturePages().empty());
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
    }
}

// A report whose reading fails printed nothing, which is no empty report: each such request is told,
// logged on one line with the reason and kept aside as it came, the run goes on with the next and ends
// with 1; a later run prints and leaves the kept ones alone.
TEST_F(MirvexRunTest, ARequestWhoseReadingFailsIsKeptAsideWithItsReason) {
    // The table does not exist, so the statement fails when the report reads its data. The name is
    // looked for later in the message and in the log, as proof that the database's own reason is
    // passed on.
    NextFixtureReport().readSql = "SELECT COUNT(*) FROM nema_tablice";
    // The times in the names are one second apart, so the run takes them in this order and the
    // text at index i belongs to request i. Modes A and P take the failure through printing and
    // through preview.
    const std::string requests[] = {sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0}),
                                    sandbox.AddRequest("002", "7001", "P", {2026, 12, 14, 9, 0, 1, 0})};
    // Read before the run, because the run renames the files: afterwards nothing is left under
    // these names.
    const std::string contents[] = {FileText(requests[0]), FileText(requests[1])};
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 1);
    EXPECT_TRUE(Prints().empty());
    const std::vector<std::string> texts = host.Texts();
    ASSERT_EQ(texts.size(), 2u);
    const std::string log = MonthLogText();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string kept = requests[i] + ".failed";
        const std::string& message = texts[static_cast<size_t>(i)];
        // rfind with position 0 can match at the very start alone, so this checks a prefix. In the
        // message a line break follows the colon; in the log line below a space stands there.
        EXPECT_EQ(message.rfind("Error reading fixture_cursor :\n ", 0), 0u) << message;
        EXPECT_NE(message.find("nema_tablice"), std::string::npos) << message;
        EXPECT_NE(message.find("Zahtjev nije ispisan i spremljen je kao " + kept), std::string::npos)
            << message;
        // One line of the log: the reason and the kept file.
        const size_t at = log.find(kept);
        ASSERT_NE(at, std::string::npos) << log;
        // Cuts out the whole line around the kept name. When it is the first line of the log,
        // rfind gives npos, and npos + 1 wraps to 0, the start of the text.
        const size_t start = log.rfind('\n', at) + 1;
        const std::string line = log.substr(start, log.find('\n', at) - start);
        EXPECT_NE(line.find("Mirvex: Error reading fixture_cursor : "), std::string::npos) << line;
        EXPECT_NE(line.find("nema_tablice"), std::string::npos) << line;
        EXPECT_EQ(FileText(kept), contents[i]) << "kept as it came";
    }

    // Makes the fixture report readable again, since the failing statement would otherwise stay in
    // force for the later run.
    NextFixtureReport() = {};
    // A host of its own, so that the two texts told by the first run do not count against the
    // later one.
    gui::ScriptedHost later;
    const std::string pdf = sandbox.Root() + "/later.pdf";
    later.QueuePrint({Answer::Kind::Pdf, pdf});
    // The kept requests carry earlier times (9:00:00 and 9:00:01 against 9:10), so if a run could
    // still take them they would come first, use up the one PDF answer and leave texts.
    sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 10, 0, 0});
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), later, 60000), 0);
    EXPECT_EQ(PdfPages(PdfText(pdf)), 3);
    EXPECT_TRUE(later.Texts().empty());
    EXPECT_EQ(sandbox.RequestFolderNames(),
              (std::vector<std::string>{fs::path(requests[0]).filename().string() + ".failed",
                                        fs::path(requests[1]).filename().string() + ".failed"}));
}

// Nothing is deleted that no run has tried: the run takes every request of its code, each ending at
// its idle tick, and leaves those of other codes.
TEST_F(MirvexRunTest, UnlistedCodesEndAtTheIdleTickAndTheRunTakesEveryWaitingRequest) {
    // These report codes print nothing and show nothing, so it is the idle tick that ends each
    // request's part. The tick is the fourth argument of Run: short here, and long in tests where
    // the report itself has to end the run.
    sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 9, 0, 0, 0});
    // This file is also made older on disk. That changes nothing: it is taken and deleted like its
    // neighbours.
    AgeFile(sandbox.AddRequest("002", "9995", "A", {2026, 12, 14, 9, 0, 1, 0}), 300);
    sandbox.AddRequest("002", "9996", "A", {2026, 12, 14, 9, 0, 2, 0});
    const std::string other = sandbox.AddRequest("003", "500", "A", {2026, 12, 14, 9, 0, 3, 0});
    // Both flags start false and are set inside the callback, so a callback that was not called
    // fails the test.
    bool claimedWhileRunning = false;
    bool gone = false;
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 200,
                          [&](CMirvexApp& app) {
                              claimedWhileRunning = !app.Ended();
                              gone = ClaimedRequestPath().empty();  // deleted at dispatch
                          }),
              0);
    EXPECT_TRUE(claimedWhileRunning);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(host.Texts().empty());
    // The search goes by the program code in the file name, so the request of code 003 stays under
    // its own name.
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(other).filename().string()});
}

// A run that could not start gave its request back; the next click's run prints that one and its
// own, each with the dates it was asked for.
TEST_F(MirvexRunTest, ARequestGivenBackAndTheNextOnePrintEachWithItsOwnDates) {
    auto dates = [](const char* from, const char* to) {
        // The pointers are captured by value, because the parameters from and to are gone when the
        // returned function runs. They point to string literals, which last as long as the
        // program.
        return [from, to](ReportRequest& r) {
            StrCopyBounded(r.dateFrom, from);
            StrCopyBounded(r.dateTo, to);
        };
    };
    ProgramSettings().SetInt("Params", "Blagajna", 1);  // not a text: the report program cannot start
    const std::string first =
        sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0}, dates("01.11.2026", "30.11.2026"));
    gui::ScriptedHost failing;
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), failing), 1);
    EXPECT_EQ(failing.Texts(), std::vector<std::string>{"Error reading <Blagajna> params !!"});
    // The folder holds exactly the original name: the claim's own name is gone, and nothing such
    // as .failed was added, so the next run can find the request.
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(first).filename().string()});

    ProgramSettings().SetString("Params", "Blagajna", "01");
    // Five minutes after the first, so the request given back is taken first. The PDF answers are
    // used in the order they were queued, which ties first.pdf to the November dates and
    // second.pdf to the December ones.
    sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 5, 0, 0}, dates("01.12.2026", "13.12.2026"));
    const std::string pdfs[] = {sandbox.Root() + "/first.pdf", sandbox.Root() + "/second.pdf"};
    for (const std::string& pdf : pdfs) {
        host.QueuePrint({Answer::Kind::Pdf, pdf});
    }
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 0);
    EXPECT_EQ(Prints().size(), 2u);
    EXPECT_TRUE(host.Texts().empty());
    const std::string texts[] = {PdfText(pdfs[0]), PdfText(pdfs[1])};
    // Each text must show its own request's period. Dates left over from the request before would
    // put the November period into the second file too.
    EXPECT_NE(texts[0].find("Razdoblje 01.11.2026 - 30.11.2026"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("Razdoblje 01.12.2026 - 13.12.2026"), std::string::npos) << texts[1];
    EXPECT_TRUE(sandbox.RequestFolderNames().empty());
}

// A damaged request is told and kept aside; the run goes on with the next and ends with 1.
TEST_F(MirvexRunTest, ADamagedRequestIsToldAndKeptAsideAndTheRunEndsWith1) {
    // The name is put together by hand: MIRVEX, program code 002, report 7001, then the time
    // 2026121409000000. Being of 9:00, it is taken before the request of 9:05.
    const std::string damaged = RequestFolder() + "/MIRVEX00270012026121409000000.PRN";
    std::ofstream(damaged, std::ios::binary) << DamagedRequestBytes(670);
    sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 5, 0, 0});
    const std::string pdf = sandbox.Root() + "/after.pdf";
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    // One damaged request is enough to make the exit code 1, even though the request after it
    // printed in full.
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 1);
    // The message names the file as it is kept, with .damaged, so that a user who reads it can
    // find the file, and tells the line where reading stopped.
    const std::string message =
        "Datoteka " + damaged + ".damaged je oštećena (redak 1) i nije upotrijebljena !!!";
    EXPECT_EQ(host.Texts(), std::vector<std::string>{message});
    EXPECT_NE(MonthLogText().find("Mirvex: " + message), std::string::npos) << MonthLogText();
    EXPECT_EQ(PdfPages(PdfText(pdf)), 3) << "the next request printed";
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(damaged).filename().string() + ".damaged"});
}

// Runs a printout that goes to the POS printer without a print dialog. The two settings below are
// the ones the check asks for: the print server switched on and a destination.
TEST_F(MirvexRunTest, APosPrintoutRunsAndTheRunEndsAtTheIdleTick) {
    sandbox.SetConfig("1", "ppos_printer", "", "bPrintSer", "1");
    sandbox.SetConfig("1", "ppos_printer", "", "szPrintSer", "C:\\1ORBELAN\\PSERVER");
    sandbox.AddRequest("002", "7002", "A");
    // Starts at a value the test does not accept, so a callback that was not called cannot pass
    // for a successful check.
    int again = -1;
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 200,
                          [&](CMirvexApp& app) {
                              // The settings are read once per run: a second check does not look again.
                              g_posPrinterParams.printer.bPrintSer = 0;
                              again = app.View()->CheckDirectPrintParams();
                              g_reportState.busy = 0;
                          }),
              0);
    // The callback switched the print server off in memory before it asked again. The answer is
    // still 1, so it is the result of the first check that is given back.
    EXPECT_EQ(again, 1);
    EXPECT_EQ(report::testing::FixturePosPrintouts(), 1);
    EXPECT_EQ(g_reportState.busy, 0);
    EXPECT_TRUE(host.Texts().empty());
    EXPECT_TRUE(sandbox.RequestFolderNames().empty());
}

// A POS printout that could not be written (it told why) keeps its request aside, logged.
TEST_F(MirvexRunTest, APosPrintoutThatWasNotWrittenKeepsItsRequestAside) {
    sandbox.SetConfig("1", "ppos_printer", "", "bPrintSer", "1");
    sandbox.SetConfig("1", "ppos_printer", "", "szPrintSer", "C:\\1ORBELAN\\PSERVER");
    report::testing::FixturePosWritten() = false;
    const std::string request = sandbox.AddRequest("002", "7002", "A");
    // The idle tick is far off, so the end with 1 comes from the failed printout and not from a
    // tick, which would end the run with 0 as in the test above.
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 15000), 1);
    EXPECT_EQ(report::testing::FixturePosPrintouts(), 1);
    const std::string kept = request + ".failed";
    // In the message box the reason and the note about the kept file stand on two lines; the log
    // has the same words on one line, with a space for the line break.
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Ispis na POS pisač nije uspio.\nZahtjev nije ispisan i "
                                                     "spremljen je kao " +
                                                     kept + " !!!"});
    EXPECT_NE(MonthLogText().find(
                  "Mirvex: Ispis na POS pisač nije uspio. Zahtjev nije ispisan i spremljen je kao " + kept),
              std::string::npos)
        << MonthLogText();
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(kept).filename().string()});
}

// Each request of the printout tells why it does not print and is kept aside; a request of another
// code stays.
TEST_F(MirvexRunTest, UnusableSettingsOfPrinterIAreToldForEachRequest) {
    struct Case {
        const char* printServer;
        const char* destination;
        std::string reason;
    } cases[] = {
        {"0", "", "Error - Enable <Print server parametar>\nError - POS printer name ?"},
        {"1", "  ", "Error - POS printer name ?"},
        {"0", "KASA", "Error - Enable <Print server parametar>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printServer) + "/" + c.destination);
        host.Clear();
        report::testing::FixturePosPrintouts() = 0;
        sandbox.SetConfig("1", "ppos_printer", "", "bPrintSer", c.printServer);
        sandbox.SetConfig("1", "ppos_printer", "", "szPrintSer", c.destination);
        // Two requests of one run meet the same settings. The second must be told as well, though
        // the settings are read once per run; a remembered failure may not pass silently.
        const std::string requests[] = {sandbox.AddRequest("002", "7002", "A", {2026, 12, 14, 9, 0, 0, 0}),
                                        sandbox.AddRequest("002", "7002", "A", {2026, 12, 14, 9, 0, 1, 0})};
        const std::string other = sandbox.AddRequest("003", "500", "A", {2026, 12, 14, 9, 0, 2, 0});
        // Idle tick far away: the check itself ends each request's part of the run.
        EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 15000), 1);
        std::vector<std::string> told;
        std::vector<std::string> left = {fs::path(other).filename().string()};
        for (const std::string& request : requests) {
            told.push_back(c.reason + "\nZahtjev nije ispisan i spremljen je kao " + request + ".failed !!!");
            left.push_back(fs::path(request).filename().string() + ".failed");
        }
        // The folder's names come in sorted order. The request of program 003 was put in first but
        // sorts after those of 002, so the expected list is sorted too.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(host.Texts(), told);
        EXPECT_EQ(report::testing::FixturePosPrintouts(), 0);
        EXPECT_EQ(sandbox.RequestFolderNames(), left);
        // The next case uses the same times and so the same file names. If these stayed, its
        // requests would be kept as .failed.2 beside them and the expected names would not match.
        for (const std::string& request : requests) {
            fs::remove(request + ".failed");
        }
        fs::remove(other);
    }
}

// A request that stays after its dispatch keeps its claimed name, which no run takes: the run
// does not take it again and ends.
TEST_F(MirvexRunTest, ARequestThatCannotBeDeletedEndsTheRunAnyway) {
    sandbox.AddRequest("002", "999", "A", {2026, 12, 14, 9, 0, 0, 0});
    // The remover is passed as a plain function pointer, which a lambda with captures cannot
    // become, so the counter has to be static. It is set to 0 separately, because a static is
    // initialised once even if the test is repeated in one process.
    static int refused = 0;
    refused = 0;
    // Fails the way unlink does, with -1 and errno set, and leaves the file where it is.
    SetRequestFileRemover([](const char*) {
        ++refused;
        errno = EPERM;
        return -1;
    });
    // The request was dispatched before its deletion failed, so the run still ends with 0. If the
    // run took the file again, it would go round without end.
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 200), 0);
    // The replacement holds for the whole process, so it has to be undone before other tests run.
    // The check above is an EXPECT, which goes on after a failure, so this line is reached.
    SetRequestFileRemover(nullptr);
    EXPECT_GE(refused, 1);
    ASSERT_EQ(sandbox.RequestFolderNames().size(), 1u);
    // The name is the claimed one, with .run after .PRN: the request was neither given back nor
    // set aside.
    EXPECT_NE(sandbox.RequestFolderNames()[0].find(".PRN.run"), std::string::npos);
}

TEST_F(MirvexRunTest, PreviewShowsTheWindowAndClosingItEndsTheRun) {
    std::vector<std::string> about;
    // Answers the About window when it opens. It takes the title and the text while the dialog
    // exists and then presses OK, since nobody else is there to close it.
    host.OnDialogId(CAboutDlg::kTemplateId, [&](gui::Dialog& dialog) {
        about = {dialog.Title(), dialog.ItemText(1001)};
        dialog.PressButton(gui::IDOK);
    });
    struct Case {
        const char* mode;
        bool byExit;  // the window's Exit, else the preview's own closing
    };
    // An empty mode is expected to preview just as P does. The two cases also differ in how the
    // user leaves, so both ways of ending are covered.
    for (const Case& c : {Case{"P", false}, Case{"", true}}) {
        SCOPED_TRACE(c.mode);
        PrintedFixturePages().clear();
        // Emptied for each case, otherwise the second could pass on the About texts of the first.
        about.clear();
        sandbox.AddRequest("002", "7001", c.mode);
        bool windowShown = false;
        int previewPages = 0;
        bool goesOn = false;
        // A very short idle tick, so that several pass before the callback: an open preview must
        // keep the run alive, unlike the unlisted codes above, which end at the tick.
        EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 20,
                              [&](CMirvexApp& app) {
                                  windowShown = app.Frame()->isVisible() && app.Frame()->windowTitle() == "Mirvex";
                                  QPrintPreviewDialog* preview = app.View()->Preview();
                                  // A failed ASSERT leaves just the callback, not the test: the
                                  // checks after Run are still made, on the start values of the
                                  // flags.
                                  ASSERT_NE(preview, nullptr);
                                  previewPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
                                  // Several idle ticks have passed and the run goes on.
                                  goesOn = !app.Ended() && g_reportState.previewing == 1;
                                  app.Frame()->OnAppAbout();
                                  // One of these must be called, since the idle tick does not end
                                  // a run in preview. Both lead to the exit code 0 and to a
                                  // deleted request.
                                  if (c.byExit) {
                                      app.View()->OnExit();
                                  } else {
                                      preview->close();
                                  }
                              }),
                  0);
        EXPECT_TRUE(windowShown);
        EXPECT_EQ(previewPages, 3);
        EXPECT_TRUE(goesOn);
        EXPECT_EQ(about, (std::vector<std::string>{"About Mirvex", "Mirvex Version 1.0"}));
        EXPECT_TRUE(Prints().empty());
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
    }
}

TEST_F(MirvexRunTest, ThePreviewsPrintCommandPrintsThenEndsTheRun) {
    sandbox.AddRequest("002", "7001", "P");
    const std::string pdf = sandbox.Root() + "/preview.pdf";
    // The first print command is cancelled and the second answered with a PDF, in the order of
    // this queue.
    host.QueuePrint({Answer::Kind::Cancel, {}});
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    bool stayedAfterCancel = false;
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 20,
                          [&](CMirvexApp& app) {
                              QPrintPreviewDialog* preview = app.View()->Preview();
                              ASSERT_NE(preview, nullptr);
                              QAction* print = nullptr;
                              for (QAction* action : preview->findChildren<QAction*>()) {
                                  // The menu mark is taken out before comparing, so "&Print"
                                  // matches "Print". text() returns a copy, so the action itself
                                  // keeps its mark.
                                  if (action->text().remove('&') == "Print") {
                                      print = action;
                                  }
                              }
                              ASSERT_NE(print, nullptr);
                              print->trigger();
                              // Looked at between the two commands: after the cancel the preview
                              // is still open, the run has not ended, and the printing flag is
                              // back at 0 while the previewing flag is still 1.
                              stayedAfterCancel = preview->isVisible() && !app.Ended() &&
                                                  g_reportState.printing == 0 && g_reportState.previewing == 1;
                              // This time the dialog gives a PDF, and once it has printed the run
                              // ends by itself; the test does not close the preview.
                              print->trigger();
                          }),
              0);
    EXPECT_TRUE(stayedAfterCancel);
    ASSERT_EQ(Prints().size(), 2u);
    const std::string text = PdfText(pdf);
    EXPECT_EQ(PdfPages(text), 3);
    EXPECT_NE(text.find("Stranica 3 od 3"), std::string::npos) << text;
    EXPECT_TRUE(sandbox.RequestFolderNames().empty());
}

// The program code comes from the name the run is started under, here with a folder in front. The
// request is told and deleted and the run ends with 0, without a database connection being opened.
TEST_F(MirvexRunTest, RequestsOfProgramsOutsideTheSystemAreDeletedWithAMessage) {
    for (const char* program : {"001", "003"}) {
        host.Clear();
        sandbox.AddRequest(program, "570", "A");
        EXPECT_EQ(sandbox.Run((std::string("/x/mirvex") + program).c_str(), FixtureCatalog(), host), 0);
        ASSERT_EQ(host.Texts().size(), 1u);
        EXPECT_NE(host.Texts()[0].find(std::string("programa ") + program + ", izvještaj 570"), std::string::npos)
            << host.Texts()[0];
        EXPECT_TRUE(sandbox.RequestFolderNames().empty());
        EXPECT_EQ(g_dbConnection.connected, 0);
    }
    EXPECT_NE(MonthLogText().find("programa 003, izvještaj 570"), std::string::npos) << MonthLogText();
}

// A run that cannot start for its own settings gives the request back for the next run; a request
// whose server refuses is set aside, as it would fail again. Both end with 1 and never tell the
// password.
TEST_F(MirvexRunTest, StartUpFailuresEndWith1AndKeepTheRequest) {
    struct Case {
        const char* what;
        // Plain function pointers are enough: the lambdas capture nothing and change the settings
        // through ProgramSettings().
        void (*change)();
        const char* messageStart;
        const char* keptAs;  // after the request's name
    };
    const Case cases[] = {
        {"no login in the settings", [] { ProgramSettings().SetInt("Params", "user", 3); },
         "Error reading <user> params !!", ""},
        {"no settings", [] { fs::remove(ProgramSettings().FilePath()); },
         "Error open Registy key for configuration !!", ""},
        {"a server that refuses",
         [] {
             ProgramSettings().SetString("Params", "engine", "postgresql");
             ProgramSettings().SetString("Params", "password", "Tajna1");
         },
         "Spajanje na bazu podataka nije uspjelo.", ".failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own sandbox, because the changes spoil the settings and the request
        // that is kept would be the first one taken by the next case.
        MirvexSandbox fresh;
        gui::ScriptedHost failing;
        // Set before the case's own change, so that in the case without settings the removal of
        // the file comes last.
        ProgramSettings().SetInt("Params", "port", 1);
        c.change();
        const std::string request = fresh.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0}, [](ReportRequest&) {});
        // Line 4: a host where nothing listens.
        SetRequestLine(request, 4, "127.0.0.1");
        // Read after the host was put in, so the comparison at the end covers the request as the
        // run found it.
        const std::string content = FileText(request);

        EXPECT_EQ(fresh.Run("mirvex002", FixtureCatalog(), failing), 1);
        ASSERT_EQ(failing.Texts().size(), 1u);
        EXPECT_EQ(failing.Texts()[0].rfind(c.messageStart, 0), 0u) << failing.Texts()[0];
        // The password is in the settings in the last case, where the connection fails and the
        // message describes the attempt. Neither the message nor the log may contain it.
        EXPECT_EQ(failing.Texts()[0].find("Tajna1"), std::string::npos);
        EXPECT_EQ(MonthLogText().find("Tajna1"), std::string::npos);
        const std::string kept = request + c.keptAs;
        EXPECT_EQ(fresh.RequestFolderNames(), std::vector<std::string>{fs::path(kept).filename().string()});
        // Claiming and giving back, or setting aside, changes the name of the file and not one
        // byte of its content.
        EXPECT_EQ(FileText(kept), content);
    }
}

// A request whose database cannot be opened is set aside with its reason, and the run goes on: the
// newer request prints, and no later run takes the older one ahead of others again.
TEST_F(MirvexRunTest, ARequestWhoseDatabaseCannotBeOpenedIsSetAsideAndTheNextOnePrints) {
    const std::string failed = sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0});
    SetRequestLine(failed, 5, "DKOLMAR1999");
    const std::string content = FileText(failed);
    sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 5, 0, 0});
    const std::string pdf = sandbox.Root() + "/valid.pdf";
    // One answer is enough: the older request fails before it reaches a print dialog, so the PDF
    // belongs to the newer one.
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), host, 60000), 1);
    EXPECT_EQ(Prints().size(), 1u);
    EXPECT_EQ(PdfPages(PdfText(pdf)), 3) << "the newer request printed";

    const std::string kept = failed + ".failed";
    const std::string data = MapPath("C:\\1ORBELAN\\DATA_ZUK");
    ASSERT_EQ(host.Texts().size(), 1u);
    const std::string message = host.Texts()[0];
    EXPECT_EQ(message.rfind("Spajanje na bazu podataka nije uspjelo.\nPoslužitelj: \nBaza: DKOLMAR1999\n", 0), 0u)
        << message;
    EXPECT_NE(message.find("no such database file: " + data + "/DKOLMAR1999"), std::string::npos) << message;
    EXPECT_NE(message.find(kept), std::string::npos) << message;
    // One line of the log: the reason and the kept file.
    const std::string log = MonthLogText();
    const size_t logged = log.find("Mirvex: Spajanje na bazu podataka nije uspjelo.");
    ASSERT_NE(logged, std::string::npos) << log;
    // Takes the text from the reason up to the next line break. The database and the kept name are
    // both found in it, so the breaks of the message were not copied into the log.
    const std::string line = log.substr(logged, log.find('\n', logged) - logged);
    EXPECT_NE(line.find("DKOLMAR1999"), std::string::npos) << line;
    EXPECT_NE(line.find(kept), std::string::npos) << line;
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(kept).filename().string()});
    EXPECT_EQ(FileText(kept), content) << "kept as it came";

    gui::ScriptedHost later;
    sandbox.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 10, 0, 0});
    later.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", FixtureCatalog(), later, 60000), 0);
    // No text and exit code 0 show that the kept request was not tried again, though its time is
    // earlier than that of the new one.
    EXPECT_TRUE(later.Texts().empty());
    EXPECT_EQ(sandbox.RequestFolderNames(), std::vector<std::string>{fs::path(kept).filename().string()});
}

// A request names its database by a plain name, taken in the data folder; a path is refused with
// the request, and a database that is not there is named, never made.
TEST_F(MirvexRunTest, ARequestsDatabaseIsAPlainNameOfTheDataFolderThatMustExist) {
    struct Case {
        const char* what;
        const char* database;
        const char* messageStart;
    };
    const Case cases[] = {
        {"a path out of the data folder", "../DKOLMAR2026", "Datoteka "},
        {"a database that is not there", "DKOLMAR1999", "Spajanje na bazu podataka nije uspjelo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MirvexSandbox fresh;
        gui::ScriptedHost failing;
        const std::string request = fresh.AddRequest("002", "7001", "A", {2026, 12, 14, 9, 0, 0, 0});
        SetRequestLine(request, 5, c.database);

        EXPECT_EQ(fresh.Run("mirvex002", FixtureCatalog(), failing), 1);
        ASSERT_EQ(failing.Texts().size(), 1u);
        EXPECT_EQ(failing.Texts()[0].rfind(c.messageStart, 0), 0u) << failing.Texts()[0];
        const std::string data = MapPath("C:\\1ORBELAN\\DATA_ZUK");
        EXPECT_FALSE(fs::exists(fresh.Root() + "/DKOLMAR2026"));
        // Looks on disk after the run, since a database made in the attempt to open it would still
        // be there.
        EXPECT_FALSE(fs::exists(data + "/DKOLMAR1999"));
        // The full path is expected in this case alone; the other request is refused before its
        // name is joined to the data folder.
        if (std::string(c.database) == "DKOLMAR1999") {
            EXPECT_NE(failing.Texts()[0].find("no such database file: " + data + "/DKOLMAR1999"), std::string::npos)
                << failing.Texts()[0];
        }
    }
}

TEST(ProgramCode, FollowsMirvexInTheExecutablesName) {
    // The code is the three characters after mirvex in the file name, in either case of letters:
    // MIRVEXzuk gives zuk, and mirvex0021 gives 002, leaving the last digit. Without three usable
    // ones, as in mirvex, mirvex-1 or kelmo, it is 002.
    const std::pair<const char*, const char*> cases[] = {
        {"mirvex", "002"},         {"/opt/brovan/help/mirvex001", "001"}, {"mirvex003", "003"},
        {"MIRVEXzuk", "zuk"},      {"mirvex0021", "002"},                 {"mirvex-1", "002"},
        {"kelmo", "002"},          {"/a/mirvex002/mirvex", "002"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(ProgramCodeFromName(name), code) << name;
    }
}

}  // namespace
