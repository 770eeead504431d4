/*
 * Starts, finds and ends helper programs with real processes, and checks what the user is told
 * when something is missing. The fixture builds a temporary root, program folder and settings
 * store, and points the launchers at them and at a message collector. Copies of system programs
 * under unique names stand in where processes are counted or killed, and a recording script where
 * arguments matter. Since processes start and end on their own time, results are polled for. The
 * last tests need no processes and check list selection, choice dialogs and the switch of register
 * through small fakes.
 */
#include "common/launchers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

// Global because the launchers take a plain function pointer, which has no place for a fixture.
// SetUp empties it.
std::vector<std::string> g_told;
void Collect(const char* text) {
    g_told.push_back(text);
}

// Asks up to 300 times, 10 ms apart, so it gives up after about 3 seconds. The question comes
// before the pause, so a condition that already holds costs no wait.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
        if (done())
            return true;
        SleepMs(10);
    }
    return false;
}

// A missing file reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LaunchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/brovan_launchers_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "root");
        fs::create_directories(dir / "bin" / "help");
        fs::create_directories(dir / "config");
        PathsSetRoot((dir / "root").string());
        PathsSetProgramFolder((dir / "bin").string());
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        // An unset variable is remembered as an empty string, and TearDown then unsets it instead
        // of setting it to nothing.
        oldHome = old != nullptr ? old : "";
        ::setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
        store = std::make_unique<SettingsStore>("BrovanLaunchersTest", "Brovan");
        SetLauncherSettings(store.get());
        SetLauncherMessage(&Collect);
        g_told.clear();
        // Each test's processes carry names of their own.
        suffix = NumberText(::getpid()) + "_" + NumberText(++serial);
    }
    void TearDown() override {
        // Ends probes that a failed test left running, before their folder is removed.
        for (const std::string& name : probes)
            KillProcessByName(name.c_str(), 0);
        // The launchers hold a raw pointer to the store, so it is taken back before the store is
        // destroyed.
        SetLauncherSettings(nullptr);
        SetLauncherMessage(nullptr);
        store.reset();
        if (oldHome.empty())
            ::unsetenv("BROVAN_CONFIG_HOME");
        else
            ::setenv("BROVAN_CONFIG_HOME", oldHome.c_str(), 1);
        PathsSetRoot("");
        PathsSetProgramFolder("");
        fs::remove_all(dir);
    }

    // A copy of a system program under a name of its own, so that its processes can be found by name.
    std::string Probe(const char* program, const std::string& name) {
        const fs::path path = dir / (name + suffix);
        fs::copy_file(program, path);
        fs::permissions(path, fs::perms::owner_all);
        // Remembered so that TearDown can end whatever still runs under this name.
        probes.push_back(path.filename().string());
        return path.string();
    }
    pid_t Start(const std::vector<std::string>& argv) {
        std::string error;
        pid_t pid = StartDetached(argv, &error);
        EXPECT_GT(pid, 0) << error;
        return pid;
    }
    // Needs the exact count, so both a missing and a surplus process fail it.
    static bool Listed(const std::string& name, size_t count) {
        return ListProcessesByName(name).size() == count;
    }
    // A program that writes its arguments, one a line, into the file "args".
    std::string Recorder() {
        const fs::path path = dir / "record";
        // The script writes to args.tmp and then renames it. A rename within one folder is a
        // single step, so a reader waiting for "args" does not meet a half-written file.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args.tmp").string() << "\"\nmv \""
                            << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string() << "\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    std::string RecordedArgs() {
        WaitFor([&] { return fs::exists(dir / "args"); });
        std::string text = ReadFile(dir / "args");
        // Removed so that the next call waits for the next program's arguments instead of reading
        // these again.
        fs::remove(dir / "args");
        return text;
    }

    fs::path dir;
    std::string oldHome;
    std::unique_ptr<SettingsStore> store;
    std::string suffix;
    std::vector<std::string> probes;
    static inline int serial = 0;
};

TEST_F(LaunchersTest, OtherInstancesEndAndTheFirstStays) {
    const std::string path = Probe("/bin/sleep", "lp_kelmo");
    const std::string name = fs::path(path).filename().string();
    // Nothing runs under this name yet; having nothing to end counts as success.
    EXPECT_EQ(KillProcessByName(name.c_str(), 0), 1);  // none needed
    pid_t first = Start({path, "30"});
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1); }));
    // The instance that started first is the one kept, so the two start times must differ.
    SleepMs(20);  // a later start time for the second
    Start({path, "30"});
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 2); }));
    // The process itself has no extension: names are matched with a trailing .exe ignored.
    EXPECT_EQ(IsProcessRunning((name + ".exe").c_str()), 1);

    EXPECT_EQ(KillOtherInstances((name + ".exe").c_str(), 10), 1);
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1); }));
    EXPECT_EQ(ListProcessesByName(name).front().pid, first);

    EXPECT_EQ(KillProcessByName(name.c_str(), 10), 1);
    EXPECT_TRUE(WaitFor([&] { return Listed(name, 0); }));
    EXPECT_EQ(IsProcessRunning(name.c_str()), 0);
}

TEST_F(LaunchersTest, NoOtherInstanceNoPause) {
    const std::string path = Probe("/bin/sleep", "lp_single");
    const std::string name = fs::path(path).filename().string();
    Start({path, "30"});
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1); }));
    const auto start = std::chrono::steady_clock::now();
    // The second argument is a pause in milliseconds that belongs to ending a process. With
    // nothing to end, the call has to return before those 5 seconds pass.
    EXPECT_EQ(KillOtherInstances((name + ".exe").c_str(), 5000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_TRUE(Listed(name, 1));
    EXPECT_EQ(KillProcessByName(name.c_str(), 10), 1);
}

TEST_F(LaunchersTest, ProcessThatIgnoresTheRequestIsKilled) {
    const std::string path = Probe("/bin/sh", "lp_stubborn");
    const std::string name = fs::path(path).filename().string();
    // The empty trap makes the shell ignore TERM, so a polite request alone would leave it
    // running.
    Start({path, "-c", "trap '' TERM; while :; do sleep 1; done"});
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1); }));
    // Without this pause the request could arrive before the trap is in place, and the shell would
    // end without being forced.
    SleepMs(50);  // the trap is set
    EXPECT_EQ(KillProcessByName(name.c_str(), 20), 1);
    EXPECT_TRUE(WaitFor([&] { return Listed(name, 0); }));
}

TEST_F(LaunchersTest, CopyNeverOverwrites) {
    std::ofstream(dir / "root" / "a.txt") << "new";
    std::ofstream(dir / "root" / "b.txt") << "old";
    char errmsg[128] = "";
    // Paths under C:\1ORBELAN are mapped to the root folder set in SetUp, which is why the results
    // are looked up in dir/root.
    EXPECT_EQ(QCopyFile("C:\\1ORBELAN\\a.txt", "C:\\1ORBELAN\\c.txt", errmsg), 1);
    EXPECT_EQ(ReadFile(dir / "root" / "c.txt"), "new");
    EXPECT_EQ(QCopyFile("C:\\1ORBELAN\\a.txt", "C:\\1ORBELAN\\b.txt", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error QCopyFile C:\\1ORBELAN\\a.txt u C:\\1ORBELAN\\b.txt");
    EXPECT_EQ(ReadFile(dir / "root" / "b.txt"), "old");
    EXPECT_EQ(QCopyFile("C:\\1ORBELAN\\none.txt", "C:\\1ORBELAN\\d.txt", errmsg), 0);
    EXPECT_FALSE(fs::exists(dir / "root" / "d.txt"));
}

TEST_F(LaunchersTest, FrontEndKindFromTheMarkerFolders) {
    enum Marker { None, File, Folder };
    struct Case {
        const char* name;
        Marker velmar, dornik;
        // A marker counts when it is a folder. VELMAR gives 1 and wins over DORNIK, which gives 2,
        // and a plain file gives nothing.
        int kind;
    } cases[] = {
        {"nothing", None, None, 0},      {"VELMAR folder", Folder, None, 1}, {"DORNIK folder", None, Folder, 2},
        {"plain file", File, None, 0},   {"file and folder", File, Folder, 2}, {"both folders", Folder, Folder, 1},
    };
    for (const Case& c : cases) {
        const fs::path velmar = dir / "root" / "VELMAR";
        const fs::path dornik = dir / "root" / "DORNIK";
        for (auto [path, marker] : {std::pair{velmar, c.velmar}, std::pair{dornik, c.dornik}}) {
            // The folders outlive a case, so each case clears both markers before placing its own.
            fs::remove_all(path);
            if (marker == File)
                std::ofstream(path) << "x";
            else if (marker == Folder)
                fs::create_directory(path);
        }
        EXPECT_EQ(TouchFrontEndKind(), c.kind) << c.name;
        if (c.velmar == File) {
            EXPECT_FALSE(fs::exists(velmar)) << c.name;  // removed, and so not counted
        }
    }
}

TEST_F(LaunchersTest, CommandsComeFromTheTableOrTheSettings) {
    // Three kinds of default: a path under the root, a path in the program's help folder, and a
    // bare name with no folder.
    EXPECT_EQ(HelperCommand(HelperProgram::RemoteSupport),
              std::vector<std::string>{(dir / "root" / "rvncsvr" / "rvncserver").string()});
    EXPECT_EQ(HelperCommand(HelperProgram::Lavrenix), std::vector<std::string>{(dir / "bin" / "help" / "Lavrenix").string()});
    EXPECT_EQ(HelperCommand(HelperProgram::PdfViewer), std::vector<std::string>{"xdg-open"});
    EXPECT_EQ(HelperProcessName(HelperProgram::OnScreenKeyboard), "matchbox-keyboard");
    // Runs of spaces separate arguments and produce no empty ones, so this text becomes three. The
    // process name is then the last part of the first argument's path, here onboard.
    store->SetString(kProgramsSection, "OnScrKbd", "  /usr/bin/onboard  --layout  Phone ");
    EXPECT_EQ(HelperCommand(HelperProgram::OnScreenKeyboard),
              (std::vector<std::string>{"/usr/bin/onboard", "--layout", "Phone"}));
    EXPECT_EQ(HelperProcessName(HelperProgram::OnScreenKeyboard), "onboard");
}

TEST_F(LaunchersTest, ViewersGetTheFileAsOneArgument) {
    const std::string recorder = Recorder();
    store->SetString(kProgramsSection, "SumatraPDF", recorder);
    store->SetString(kProgramsSection, "WordView", recorder);
    // Arguments written in the setting go before those of the caller, hence -fixed ahead of
    // -google below.
    store->SetString(kProgramsSection, "rvncserver", recorder + " -fixed");
    const std::string help = (dir / "bin" / "help").string();
    for (const char* name : {"Matrice.pdf", "Upute; rm -rf x.pdf", "sl_Temeljnice.doc", "en_Temeljnice.doc",
                             "hr_Temeljnice.doc"})
        std::ofstream(dir / "bin" / "help" / name) << name;

    EXPECT_EQ(StartPdfViewer("Matrice.pdf"), 1);
    EXPECT_EQ(RecordedArgs(), help + "/Matrice.pdf\n");
    // The recorder writes one line per argument, so a single line shows that the spaces and
    // semicolon in the name were not split or interpreted by a shell.
    EXPECT_EQ(StartPdfViewer("Upute; rm -rf x.pdf"), 1);
    EXPECT_EQ(RecordedArgs(), help + "/Upute; rm -rf x.pdf\n");

    struct Case {
        const char* language;
        // SLO and EN have their own prefixes and everything else falls back to hr_. The comparison
        // minds case, so "slo" is not SLO.
        const char* prefix;
    } cases[] = {{"SLO", "sl_"}, {"EN", "en_"}, {"HR", "hr_"}, {"", "hr_"}, {"slo", "hr_"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StartWordViewer("Temeljnice.doc", c.language), 1) << c.language;
        EXPECT_EQ(RecordedArgs(), help + "/" + c.prefix + "Temeljnice.doc\n") << c.language;
    }

    EXPECT_EQ(StartRemoteSupport("-google"), 1);
    EXPECT_EQ(RecordedArgs(), "-fixed\n-google\n");
    EXPECT_TRUE(g_told.empty());
}

TEST_F(LaunchersTest, MissingProgramsAndBadNamesAreToldToTheUser) {
    store->SetString(kProgramsSection, "calc", "brovan-no-such-calculator");
    EXPECT_EQ(StartCalculator(), 0);
    ASSERT_EQ(g_told.size(), 1u);
    // The message has to name both the program that failed and the setting to change, so the user
    // can put it right.
    EXPECT_NE(g_told[0].find("brovan-no-such-calculator"), std::string::npos) << g_told[0];
    EXPECT_NE(g_told[0].find("Programs\\calc"), std::string::npos) << g_told[0];

    EXPECT_EQ(StartLavrenix(), 0);  // the help folder has none
    EXPECT_EQ(g_told.size(), 2u);

    // Names holding a path separator, the parent folder and an empty name are refused. The three
    // functions tell the user once each, which makes 3 messages per name.
    for (const char* name : {"../../etc/passwd", "a/b.pdf", "..", ""}) {
        g_told.clear();
        EXPECT_EQ(StartPdfViewer(name), 0) << name;
        EXPECT_EQ(OpenHelpInNotepad(name), 0) << name;
        EXPECT_EQ(StartHelpProgram(name), 0) << name;
        EXPECT_EQ(g_told.size(), 3u) << name;
    }
}

// A viewer would be started for a file that is not there and complain where nobody looks: the
// file is named to the user instead, and nothing is started.
TEST_F(LaunchersTest, MissingDocumentsAreNamedAndNothingStarts) {
    // Stands in for the viewers: had one been started, it would leave the file "args" behind.
    const std::string recorder = Recorder();
    for (const char* setting : {"SumatraPDF", "WordView", "notepad"})
        store->SetString(kProgramsSection, setting, recorder);
    const std::string help = (dir / "bin" / "help").string();
    // A folder has the right name but is no document, so it must be reported like a missing file.
    fs::create_directory(dir / "bin" / "help" / "Folder.pdf");
    struct Case {
        std::function<int()> open;
        std::string path;
    } cases[] = {
        {[] { return StartPdfViewer("AzuriranjeBlg.pdf"); }, help + "/AzuriranjeBlg.pdf"},
        {[] { return StartPdfViewer("Folder.pdf"); }, help + "/Folder.pdf"},
        {[] { return StartWordViewer("Temeljnice.doc", "SLO"); }, help + "/sl_Temeljnice.doc"},
        {[] { return OpenHelpInNotepad("Upute.txt"); }, help + "/Upute.txt"},
    };
    for (const Case& c : cases) {
        g_told.clear();
        EXPECT_EQ(c.open(), 0) << c.path;
        EXPECT_EQ(g_told, std::vector<std::string>{"Datoteka ne postoji: " + c.path});
    }
    // Gives a recorder started by mistake time to write before its absence is checked.
    SleepMs(100);
    EXPECT_FALSE(fs::exists(dir / "args")) << "no viewer was started";

    // The same call as in the first case now succeeds, so it was the missing file that stopped it.
    std::ofstream(dir / "bin" / "help" / "AzuriranjeBlg.pdf") << "%PDF";
    g_told.clear();
    EXPECT_EQ(StartPdfViewer("AzuriranjeBlg.pdf"), 1);
    EXPECT_EQ(RecordedArgs(), help + "/AzuriranjeBlg.pdf\n");
    EXPECT_TRUE(g_told.empty());
}

TEST_F(LaunchersTest, KeyboardClosesByItsKind) {
    const std::string path = Probe("/bin/sleep", "lp_kbd");
    const std::string name = fs::path(path).filename().string();
    // Both keyboard settings run the same probe, so one process name covers whichever kind gets
    // started.
    store->SetString(kProgramsSection, "OnScrKbd", path + " 30");
    store->SetString(kProgramsSection, "BOnScrKbd", path + " 30");

    const int saved = g_registrySettings.Touch;
    g_registrySettings.Touch = 0;
    StartOnScreenKeyboard();  // not in touch mode
    // An unwanted start would need a moment to appear in the process list.
    SleepMs(50);
    EXPECT_TRUE(Listed(name, 0));

    EXPECT_EQ(StartOnScrKbd(), 1);
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1); }));
    // Kinds 0 and 3 leave the process alone, while kind 1 at the end closes it.
    CloseOnScreenKeyboard(0);
    CloseOnScreenKeyboard(3);
    EXPECT_TRUE(Listed(name, 1));

    // In touch mode the keyboard of the installed front end gives way to a new one.
    fs::create_directory(dir / "root" / "VELMAR");
    g_registrySettings.Touch = 1;
    // One process is listed before and after the change, so the pid is what shows that a new one
    // took over.
    pid_t old = ListProcessesByName(name).front().pid;
    StartOnScreenKeyboard();
    ASSERT_TRUE(WaitFor([&] { return Listed(name, 1) && ListProcessesByName(name).front().pid != old; }));
    // The setting is global and the fixture does not reset it, so the test puts it back.
    g_registrySettings.Touch = saved;

    CloseOnScreenKeyboard(1);
    EXPECT_TRUE(WaitFor([&] { return Listed(name, 0); }));
    EXPECT_TRUE(g_told.empty());
}

TEST_F(LaunchersTest, RemoteSupportSignalIsTheTime) {
    fs::create_directories(dir / "root" / "rvncsvr");
    // Longer than the new line, so leftover text would show if the file were overwritten without
    // being shortened.
    std::ofstream(dir / "root" / "rvncsvr" / "ChgVNCFile.log") << "an older and longer line\n";
    // Hour 10, minute 5, second 3 and millisecond 7 become 10 05 03 007 in the file; the date is
    // not written.
    const LocalTime at{2024, 3, 9, 10, 5, 3, 7};
    ClockSetFixed(&at);
    SignalRemoteSupport();
    // The fixed clock was given the address of a local variable, so it is released before the test
    // ends.
    ClockSetFixed(nullptr);
    EXPECT_EQ(ReadFile(dir / "root" / "rvncsvr" / "ChgVNCFile.log"), "100503007\n");
}

// Has just the two methods ListCtrlSelIndex needs, so no real list control has to be built.
struct FakeList {
    int count;
    int selected;
    int ItemCount() const { return count; }
    int SelectedRow() const { return selected; }
};

TEST(ListSelectionTest, OneBasedWithTheFirstRowAsDefault) {
    // Row 1 counted from zero becomes 2. No selection, -1, falls back to the first row, and an
    // empty list gives 0, which is not a row number.
    EXPECT_EQ(ListCtrlSelIndex(FakeList{3, 1}), 2);
    EXPECT_EQ(ListCtrlSelIndex(FakeList{3, -1}), 1);
    EXPECT_EQ(ListCtrlSelIndex(FakeList{0, -1}), 0);
}

// Replaces the screen: a test sets the answer beforehand and afterwards reads which buttons were
// offered and which messages were shown.
class ChoiceHost : public gui::Host {
public:
    int answer = 0;
    std::array<std::string, 4> answers;
    std::vector<std::string> messages;

    int RunModal(gui::Dialog&) override { return 0; }
    void Message(const std::string& text, gui::Icon, const std::string&) override { messages.push_back(text); }
    bool AskYesNo(const std::string&, gui::Icon, bool defaultYes, const std::string&) override { return defaultYes; }
    int Choice(const std::string&, const std::string&, const std::array<std::string, 4>& given) override {
        answers = given;
        return answer;
    }
    void Beep() override {}
};

TEST(ChoiceTest, ResultsOutsideTheAnswersCountAsTheSecond) {
    ChoiceHost host;
    struct Case {
        int dialog, result;
    } cases[] = {{1, 1}, {0, 0}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    // Codes 0 to 3 pass through unchanged. 4 and -1 lie outside the four answers and become 0, so
    // an odd dialog result does not read as consent to delete.
    for (const Case& c : cases) {
        host.answer = c.dialog;
        EXPECT_EQ(AskChoice(host, "Brisanje", "Obrisati?", "Da", "Ne", "", ""), c.result) << c.dialog;
    }
    // Empty labels are handed on as well, so the host gets four entries and decides what to do
    // with the blanks.
    EXPECT_EQ(host.answers, (std::array<std::string, 4>{"Da", "Ne", "", ""}));
}

int g_lookups = 0;
std::string g_lookupActivity;

// Plays the register lookup: firm 7 has register 0042, and any other firm fails with an error text
// and leaves registerCode unwritten.
int FoundRegister(char* registerCode, const char* firmCode, const char* activity, char* errmsg) {
    ++g_lookups;
    // A null activity is recorded as "(none)", so a test can tell it from an empty one.
    g_lookupActivity = activity != nullptr ? activity : "(none)";
    if (std::string(firmCode) != "7") {
        std::snprintf(errmsg, 1024, "Error - ne postoji definirana blagajna u mjestu troška");
        return 0;
    }
    // The size matches the 11-byte working buffer of the test below.
    std::snprintf(registerCode, 11, "%s", "0042");
    return 1;
}

TEST(FirmRegisterTest, SwitchesOrTellsWhy) {
    ChoiceHost host;
    char working[11] = "0001";
    EXPECT_EQ(SelectFirmRegister(host, working, sizeof working, "7", "Firma d.o.o.", &FoundRegister), 1);
    EXPECT_STREQ(working, "0042");
    EXPECT_EQ(g_lookupActivity, "(none)");
    EXPECT_TRUE(host.messages.empty());

    // Put back because the first call switched it to 0042; the failed lookup must then leave 0001
    // in place.
    StrCopyBounded(working, "0001");
    EXPECT_EQ(SelectFirmActivityRegister(host, working, sizeof working, "8", "Pekara", "T", &FoundRegister), 0);
    EXPECT_STREQ(working, "0001");
    EXPECT_EQ(g_lookupActivity, "T");
    // The user sees the lookup's own error with the firm's name on a second line.
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Error - ne postoji definirana blagajna u mjestu troška\nZa firmu: Pekara"});
}

}  // namespace
