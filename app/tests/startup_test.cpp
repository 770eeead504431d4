/*
 * Runs the whole program start in-process, with a fixed clock, a given screen width and scripted
 * dialogs, and checks the messages, dialogs, exit code and files it leaves. Start is the centre:
 * it builds a fresh application on each call, plays the login and settings dialogs, ends the run
 * if the main window came up, and returns an Outcome. State passes from one Start to the next
 * through the settings file and the database on disk, so most tests call it first in 2007 to
 * create the database and again for the situation they check. OpenDatabase and EventLines then
 * look at that database from outside the program.
 */
#include <QMainWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/brovan_app.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/registry_params_dlg.h"
#include "app/tests/app_sandbox.h"
#include "common/registry_settings.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/session.h"

namespace {

// Compared as a whole with the message shown. Its code 47 is the one that Login::Operator types on
// a later start.
constexpr char kFirstStart[] =
    "Baza je uspješno kreirana, nakon izlaska ponovno pokreni program !!!\n"
    "Pristupne šifre su ( 47 = Operater, M7K48 = Administrator )\n"
    "        *** PROVJERITE DATUM I VRIJEME NA RAČUNALU ***";

// None is for starts where no login is expected; if the dialog opens all the same, the script
// cancels it. WrongThenCancel enters 1234, which is refused, and then gives up.
enum class Login { None, Operator, WrongThenCancel };
// None and Cancel press the same button; None marks the cases that do not expect the dialog.
enum class Settings { None, Cancel, Ok };

// The result of one run: shown tells whether InitInstance succeeded, texts holds the messages and
// dialogs the identifiers of the dialogs in the order they opened.
struct Outcome {
    bool shown = false;
    int exitCode = -1;
    std::vector<std::string> texts;
    std::vector<std::string> dialogs;
};

class StartupTest : public ::testing::Test {
protected:
    // Builds a program folder with its marker file, without which a start ends at once. The
    // looping tests also call this by hand, so it must bear being run again over an existing
    // folder.
    void SetUp() override {
        program_ = sandbox_.Root() + "/program";
        std::filesystem::create_directories(program_);
        std::ofstream(program_ + "/pelvant.ico") << "icon";
        PathsSetProgramFolder(program_);
        // With a hook that does nothing, a request to end the process returns to the test, and
        // Start picks up the code through ProcessEndRequested.
        SetProcessEndHook([](int) {});
    }
    // Undoes the process-wide hook and program folder. In the looping tests it runs after each
    // round and once more at the end, so repeating it must do no harm.
    void TearDown() override {
        SetProcessEndHook({});
        PathsSetProgramFolder({});
    }

    // The clock, the hook and the dialog scripts have to be in place before InitInstance, since
    // that call goes through the entire start, dialogs included.
    Outcome Start(int year, int width, Login login, Settings settings = Settings::None) {
        const LocalTime now{year, 3, 15, 10, 30, 0, 0};
        ClockSetFixed(&now);
        SetProcessEndHook([](int) {});
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        host.OnDialog<CLoginDlg>([login](CLoginDlg& dlg) {
            if (login != Login::None) {
                dlg.SetItemText(COperatorCodeDlg::kCodeEdit, login == Login::Operator ? "47" : "1234");
                dlg.PressButton(gui::IDOK);
            }
            // A right code has ended the dialog by now. After a wrong code, or with Login::None,
            // it is still open and would wait for input, so it is cancelled.
            if (!dlg.IsEnded()) {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        host.OnDialog<CRegistryParamsDlg>([settings](CRegistryParamsDlg& dlg) {
            dlg.PressButton(settings == Settings::Ok ? gui::IDOK : gui::IDCANCEL);
        });

        Outcome outcome;
        CBrovanApp app;
        // Lets a test choose the width, so the result does not depend on the screen of the machine
        // it runs on.
        app.SetScreenWidthSource([width] { return width; });
        outcome.shown = app.InitInstance();
        int ended = 0;
        // A requested end of the process takes precedence over the application's own exit code.
        outcome.exitCode = ProcessEndRequested(&ended) ? ended : app.ExitCode();
        // The main window exists only after a successful start. ExitInstance then ends the run,
        // and its result replaces the exit code taken above.
        if (outcome.shown) {
            EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), " Zendora ZUK");
            outcome.exitCode = app.ExitInstance();
        }
        outcome.texts = host.Texts();
        // The history also holds entries of other kinds; only dialogs are kept, for example "145"
        // for the login and "144" for the settings.
        for (const auto& shown : host.History()) {
            if (shown.kind == gui::ScriptedHost::Kind::Dialog) {
                outcome.dialogs.push_back(shown.text);
            }
        }
        EXPECT_TRUE(host.Problems().empty());
        return outcome;
    }

    // A session of its own on the database the program created.
    std::unique_ptr<sql::Session> OpenDatabase() {
        // The spec does not ask for creation and names the 2007 database, so it suits only tests
        // that have started the program in that year.
        sql::ConnectSpec spec;
        spec.database = MapPath("C:\\1ORBELAN\\DATA_ZUK") + "/DKOLMAR2007";
        sql::Outcome outcome;
        return sql::Connect(spec, outcome);
    }

    int32_t EventLines() {
        auto db = OpenDatabase();
        // A count cannot be negative, so -1 left in place shows that the query delivered no row.
        int32_t count = -1;
        sql::HostVar out[] = {sql::Out(count)};
        db->Execute("SELECT COUNT(*) FROM db_trace_log", {}, out);
        return count;
    }

    AppSandbox sandbox_;
    std::string program_;
};

// Each row is a start of its own: an optional first run makes the database, an optional update
// changes its version, and the second run is the one judged.
TEST_F(StartupTest, EachStartSituationEndsWithItsMessageAndExitCode) {
    struct Case {
        const char* name;
        // True when a first start must create the database beforehand; false lets the judged run
        // meet an empty data folder.
        bool database;
        const char* version;  // written into the database before the start; null keeps it
        int year;
        int width;
        Login login;
        Settings settings;
        std::vector<std::string> texts;
        int exitCode;
        bool shown;
    };
    const std::string wrongVersion = "Ne ispravna verzija data baze \n potreban Alter_F.0.0.0 ";
    const std::string narrow = "Minimalna i optimalna rezolucija ekrana za rad blagajne je 800X600!!!";
    // The rows stand on both sides of each limit: 2005 is refused, 2006 opens the settings dialog
    // and 2007 starts normally; a width of 799 is refused and 800 is accepted.
    const Case cases[] = {
        {"clock in 2005", false, nullptr, 2005, 1024, Login::None, Settings::None,
         {"Error - Local Date()!!!, Godina nije ispravna u računalu !!!"}, 1, false},
        {"clock in 2006, settings cancelled", false, nullptr, 2006, 1024, Login::None, Settings::Cancel, {}, 0, false},
        {"clock in 2006, settings saved", false, nullptr, 2006, 1024, Login::None, Settings::Ok,
         {"YOU HAVE TO START PROGRAM AFTER EXIT !!!!"}, 0, false},
        {"no database", false, nullptr, 2007, 1024, Login::None, Settings::None, {kFirstStart}, 0, false},
        {"cancelled login", true, nullptr, 2007, 1024, Login::WrongThenCancel, Settings::None,
         {"Operater not found : ? ******* ?"}, 0, false},
        {"wrong version", true, "E.9.9.9", 2007, 1024, Login::Operator, Settings::None, {wrongVersion}, 1, false},
        {"screen 799 wide", true, nullptr, 2007, 799, Login::Operator, Settings::None, {narrow}, 1, false},
        {"screen 800 wide", true, nullptr, 2007, 800, Login::Operator, Settings::None, {}, 0, true},
    };
    for (const Case& c : cases) {
        // A sandbox per round, so that the settings and database of one case do not decide the
        // next.
        AppSandbox sandbox;
        SetUp();
        if (c.database) {
            const Outcome created = Start(2007, 1024, Login::None);
            // Stops the test if the preparation failed, as the judged run would then be a first
            // start itself.
            ASSERT_EQ(created.texts, std::vector<std::string>{kFirstStart}) << c.name;
        }
        if (c.version != nullptr) {
            char version[32];
            std::snprintf(version, sizeof version, "%s", c.version);
            sql::HostVar in[] = {sql::In(version)};
            // Without a WHERE clause the update reaches every version row, so the start cannot
            // find the right version in another one.
            ASSERT_EQ(OpenDatabase()->Execute("UPDATE data_base_version SET verzija = @p1", in), 0);
        }
        const Outcome outcome = Start(c.year, c.width, c.login, c.settings);
        EXPECT_EQ(outcome.texts, c.texts) << c.name;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(outcome.shown, c.shown) << c.name;
        TearDown();
    }
}

TEST_F(StartupTest, FirstStartCreatesTheDatabaseAndTheNextStartReachesTheLogin) {
    const Outcome first = Start(2007, 1024, Login::None);
    EXPECT_EQ(first.dialogs, std::vector<std::string>{}) << "no login on the first start";
    EXPECT_EQ(ProgramSettings().GetString("Params", "database"), "DKOLMAR2007");

    const Outcome next = Start(2007, 1024, Login::Operator);
    // The settings now name a database, so the second start asks for the login, and for nothing
    // else.
    EXPECT_EQ(next.dialogs, std::vector<std::string>{"145"});
    EXPECT_TRUE(next.shown);
    EXPECT_EQ(EventLines(), 2) << "the start and the end of the run";
}

// Only the first start makes a database: settings naming one whose file is gone reach the login,
// which names the file, and no empty database takes its place.
TEST_F(StartupTest, SettingsNamingAMissingDatabaseAreToldAtTheLoginAndMakeNoDatabase) {
    Start(2007, 1024, Login::None);
    ASSERT_EQ(ProgramSettings().SetString("Params", "database", "DKOLMAR1999"), 1);
    const Outcome outcome = Start(2007, 1024, Login::Operator);
    const std::string missing = MapPath("C:\\1ORBELAN\\DATA_ZUK") + "/DKOLMAR1999";
    EXPECT_FALSE(outcome.shown);
    ASSERT_EQ(outcome.texts.size(), 1u);
    // Only the part with the full path is searched for, as the message may have more text around
    // it.
    EXPECT_NE(outcome.texts[0].find("no such database file: " + missing), std::string::npos) << outcome.texts[0];
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A restore killed while it copied leaves "<database>.part" beside the database; the next start
// removes it and its journal, and the database itself is untouched.
TEST_F(StartupTest, AStartRemovesWhatAKilledRestoreLeftBesideTheDatabase) {
    Start(2007, 1024, Login::None);
    const std::string database = MapPath("C:\\1ORBELAN\\DATA_ZUK") + "/DKOLMAR2007";
    for (const char* suffix : {".part", ".part-journal"})
        std::ofstream(database + suffix) << "half a database";
    const Outcome next = Start(2007, 1024, Login::Operator);
    // Reaching the main window shows that the database beside the leftovers could still be opened
    // and logged into.
    EXPECT_TRUE(next.shown);
    for (const char* suffix : {".part", ".part-journal"})
        EXPECT_FALSE(std::filesystem::exists(database + suffix)) << suffix;
}

// Neither the creating start nor the cancelled one may write a line, so the count over both runs
// is 0; a completed run adds 2.
TEST_F(StartupTest, CancelledLoginLeavesNoEventLine) {
    Start(2007, 1024, Login::None);
    const Outcome cancelled = Start(2007, 1024, Login::WrongThenCancel);
    EXPECT_FALSE(cancelled.shown);
    EXPECT_EQ(EventLines(), 0);
}

// OK stores a name made from the clock's year, here DKOLMAR2006. The start in 2005 afterwards is
// refused before any dialog opens.
TEST_F(StartupTest, YearSettingsDialogOpensOnlyIn2006AndSavesTheDatabaseName) {
    const Outcome saved = Start(2006, 1024, Login::None, Settings::Ok);
    EXPECT_EQ(saved.dialogs, std::vector<std::string>{"144"});
    EXPECT_EQ(ProgramSettings().GetString("Params", "database"), "DKOLMAR2006");
    const Outcome later = Start(2005, 1024, Login::None);
    EXPECT_EQ(later.dialogs, std::vector<std::string>{});
}

// A settings file the program cannot read whole is shown with its line and the start goes on; one
// it cannot write ends the first start without the success text, because without the stored name
// every start would be a first start.
TEST_F(StartupTest, SettingsProblemsAreShownAndOnlyALostDatabaseNameEndsTheStart) {
    using namespace std::string_literals;
    const std::string file = ProgramSettings().FilePath();
    // Both damaged contents have their fault in the engine line, the second of the file, hence the
    // fixed line number.
    const std::string damagedAt2 = "Postavke programa nisu ispravne:\ndamaged settings file " + file +
                                   " at line 2\nProgram nastavlja s ispravno pročitanim vrijednostima.";
    // The reason is the C library's, in the desktop's language.
    const std::string cannotWrite = "cannot write " + file + ".new: " + std::strerror(EEXIST);
    struct Case {
        const char* what;
        std::string content;
        bool blockWrites;
        std::vector<std::string> texts;
        int exitCode;
    };
    // Texts without quotes are accepted without a message. The row with a NUL byte needs the s
    // suffix: a plain literal would end at that byte and lose the rest of the content.
    const Case cases[] = {
        {"bare texts", "[Params]\nengine=sqlite\nuser=kasa\n", false, {kFirstStart}, 0},
        {"damaged line", "[Params]\nengine=\"sqlite\nuser=\"kasa\"\n", false, {damagedAt2, kFirstStart}, 0},
        {"NUL in a text", "[Params]\nengine=\"sql\0ite\"\nuser=\"kasa\"\n"s, false, {damagedAt2, kFirstStart}, 0},
        {"unwritable",
         "[Params]\nengine=sqlite\n",
         true,
         {"Postavke programa se ne mogu spremiti:\n" + cannotWrite,
          "Ime baze DKOLMAR2007 se ne može spremiti u postavke programa:\n" + cannotWrite,
          "Neuspješna inicializacija baze !!!"},
         1},
    };
    for (const Case& c : cases) {
        AppSandbox sandbox;
        SetUp();
        // An output stream does not create folders, so the one for the settings file must exist
        // before the content is written.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << c.content;
        if (c.blockWrites) {
            std::filesystem::create_directories(file + ".new");  // stands where the new file must go
        }
        const Outcome outcome = Start(2007, 1024, Login::None);
        EXPECT_EQ(outcome.texts, c.texts) << c.what;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
        // Removed so that the next round can save its settings; where nothing was blocked, the
        // call finds nothing to remove.
        std::filesystem::remove_all(file + ".new");
        TearDown();
    }
}

TEST_F(StartupTest, TheDataFoldersAndTheDatabaseAreTheUsersAlone) {
    namespace fs = std::filesystem;
    // Both folders are opened up first, so that the modes found later must come from the start and
    // not from how the folders were made.
    fs::permissions(sandbox_.Root(), fs::perms(0755));
    fs::permissions(MapPath("C:\\1ORBELAN\\DATA_ZUK"), fs::perms(0755));
    Start(2007, 1024, Login::None);
    auto mode = [](const std::string& path) {
        // Keeps the nine permission bits for owner, group and others and drops the set-id and
        // sticky bits.
        return static_cast<unsigned>(fs::status(path).permissions()) & 0777u;
    };
    EXPECT_EQ(mode(sandbox_.Root()), 0700u);
    EXPECT_EQ(mode(MapPath("C:\\1ORBELAN\\DATA_ZUK")), 0700u);
    const std::string database = MapPath("C:\\1ORBELAN\\DATA_ZUK") + "/DKOLMAR2007";
    auto open = OpenDatabase();  // an open session keeps its -wal and -shm
    ASSERT_NE(open, nullptr);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        ASSERT_TRUE(fs::exists(database + suffix)) << suffix;
        EXPECT_EQ(mode(database + suffix), 0600u) << suffix;
    }
}

// The operator's login is scripted but must not be used: the check of the folder comes before any
// dialog.
TEST_F(StartupTest, ProgramFolderWithoutItsMarkerEndsAtOnce) {
    std::filesystem::remove(program_ + "/pelvant.ico");
    const Outcome outcome = Start(2007, 1024, Login::Operator);
    EXPECT_EQ(outcome.texts, std::vector<std::string>{"ROOT FOLDER NOT EXIST ???"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.dialogs.empty());
}

}  // namespace
