/*
 * Runs real programs and processes to check how they are started detached, listed by name, ended,
 * fed with input and waited for, and checks the sleep and clock hooks too. The fixture gives its
 * tests a temporary folder and ends the probes they started, while the later tests make and remove
 * folders of their own. Programs report through marker files, pipes or captured output, and since
 * they run beside the test, results are polled for with a limit instead of expected at once. Cases
 * that need another user, or a program that gets killed, run in a forked child.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/process/clock.h"
#include "platform/process/testing/helper_watch.h"

namespace fs = std::filesystem;

namespace {

// The probe's file name as the process list gives it; IsListed looks for this one unless told
// otherwise.
const char kProbeName[] = "brovan_detach_probe";

// Asks up to 500 times with 10 ms between, so a condition that stays false costs about 5 s and
// then gives false instead of hanging the test.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        SleepMs(10);
    }
    return false;
}

// Compares process ids and not just names, because another process of the same name may be running
// at the same time.
bool IsListed(pid_t pid, const char* name = kProbeName) {
    for (const ProcessEntry& e : ListProcessesByName(name)) {
        if (e.pid == pid)
            return true;
    }
    return false;
}

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/brovan_process_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // StartProbe noted these ids, so the probes are ended even when a failed assertion left
        // the test early.
        for (pid_t pid : started)
            TerminateProcess(pid, true);
        std::error_code ignored;
        // A folder without rights cannot be emptied by an ordinary user, so its rights come back
        // before the removal. The error is ignored because the folder exists only after the test
        // that makes it.
        fs::permissions(dir / "locked", fs::perms::owner_all, ignored);  // a test may lock it
        fs::remove_all(dir);
    }
    // Starts the probe with a marker path inside the test's folder and notes its id for TearDown.
    // A failed start is reported here and its result handed on, so callers that need the process
    // still check for an id above 0.
    pid_t StartProbe(const std::string& marker, const std::string& extra = "") {
        std::string error;
        pid_t pid = StartDetached({DETACH_PROBE_PATH, (dir / marker).string(), "30", extra}, &error);
        EXPECT_GT(pid, 0) << error;
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }
    fs::path dir;
    std::vector<pid_t> started;
};

TEST_F(ProcessTest, DetachedProgramGetsItsArgumentsAsTheyAreAndIsFoundByName) {
    // Spaces, a semicolon, a command substitution and quotes: a shell on the way would split this
    // or run it, so finding it unchanged shows that none was involved.
    const std::string argument = "a b;c $(touch x) 'q'";
    pid_t pid = StartProbe("marker", argument);
    ASSERT_GT(pid, 0);
    // The file exists a moment before its text does, so the wait asks for a size above zero as
    // well.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "marker") && fs::file_size(dir / "marker") > 0; }));
    std::ifstream in(dir / "marker");
    std::string line;
    std::getline(in, line);
    // The probe writes its own process id, which shows that StartDetached returned the id of the
    // program itself and not of a process in between.
    EXPECT_EQ(line, std::to_string(pid) + " " + argument);

    EXPECT_TRUE(IsListed(pid));
    EXPECT_TRUE(IsListed(pid, "BROVAN_DETACH_PROBE.EXE"));  // names as the system writes them
    // The start of a name is not enough for a match.
    EXPECT_FALSE(IsListed(pid, "brovan_detach"));
    EXPECT_EQ(getsid(pid), pid);                    // a session of its own
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // and no child of ours to wait for

    // The result counts the processes ended. The process may take a moment to go after the
    // request, so its leaving the list is waited for.
    ASSERT_EQ(TerminateProcess(pid, false), 1);
    EXPECT_TRUE(WaitFor([&] { return !IsListed(pid); }));
}

TEST_F(ProcessTest, OldestInstanceIsListedFirst) {
    pid_t first = StartProbe("one");
    // Keeps the two start times apart, as the order in the list is judged by them.
    SleepMs(50);
    pid_t second = StartProbe("two");
    ASSERT_TRUE(WaitFor([&] { return IsListed(first) && IsListed(second); }));
    std::vector<ProcessEntry> list = ListProcessesByName(kProbeName);
    // At least two, as probes from elsewhere may be running too; the order is therefore checked
    // between the two known ids and not by fixed positions.
    ASSERT_GE(list.size(), 2u);
    auto at = [&](pid_t pid) {
        return std::find_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.pid == pid; });
    };
    EXPECT_LT(at(first), at(second));
    EXPECT_EQ(list[0].name, kProbeName);
}

TEST_F(ProcessTest, ProgramsThatCannotRunAreReported) {
    // A file made by a stream gets no execute right, which is what brings the refusal.
    fs::path notExecutable = dir / "mirvex002";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    fs::path script = dir / "noshebang";
    // Without a "#!" line the system refuses to execute the text. A shell that took it over would
    // create the file "ran", which the end of the test looks for.
    std::ofstream(script) << "touch " << (dir / "ran").string() << "\n";
    fs::permissions(script, fs::perms::owner_all);

    struct Case {
        std::vector<std::string> argv;
        const char* reasonPart;
    };
    const Case cases[] = {
        {{(dir / "missing").string()}, "No such file"},
        {{notExecutable.string()}, "Permission denied"},
        {{script.string()}, "Exec format error"},  // never handed to a shell instead
        {{}, "no program"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(StartDetached(c.argv, &error), -1) << error;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    }
    // Gives a script that was started after all the time to leave its file before the check.
    SleepMs(50);
    EXPECT_FALSE(fs::exists(dir / "ran"));
}

// A program given by name is looked for in a PATH of the test's own, whatever the caller's: a
// folder the user cannot search (as a "su" that keeps another user's PATH leaves it) hides nothing
// and makes no program "not permitted"; a file found but not executable is. Run in a child that
// gives up root's rights, as root searches every folder.
TEST_F(ProcessTest, ProgramsByNameAreFoundOrReportedWhateverFoldersPathHolds) {
    const fs::path locked = dir / "locked";
    const fs::path plain = dir / "plain";
    fs::create_directories(locked);
    fs::create_directories(plain);
    std::ofstream(locked / "brovan-runnable") << "#!/bin/sh\nexit 0\n";
    std::ofstream(plain / "brovan-not-runnable") << "#!/bin/sh\nexit 0\n";
    std::ofstream(plain / "brovan-runnable") << "#!/bin/sh\nexit 0\n";
    // The same program lies in both folders: with both in PATH, the copy in the locked one must
    // not stop the search before the copy in the plain one is found.
    fs::permissions(locked / "brovan-runnable", fs::perms::all);
    fs::permissions(plain / "brovan-runnable", fs::perms::all);
    fs::permissions(plain / "brovan-not-runnable", fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read | fs::perms::others_read);
    // mkdtemp makes the folder for its owner alone. The child may run as another user and must
    // still get through it to the plain folder.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // Comes last, since an ordinary user could no longer create the files inside afterwards.
    fs::permissions(locked, fs::perms::none);

    struct Case {
        std::string path;
        const char* name;
        const char* reasonPart;  // empty: started
    };
    const std::string both = locked.string() + ":" + plain.string();
    // With both folders, the locked one answers "Permission denied" for any name. The first case
    // must still say "No such file", while the third gets its refusal from the file that really
    // lies in the plain folder.
    const Case cases[] = {
        {both, "brovan-no-such-program-anywhere", "No such file"},
        {plain.string(), "brovan-no-such-program-anywhere", "No such file"},
        {both, "brovan-not-runnable", "Permission denied"},
        {plain.string(), "brovan-not-runnable", "Permission denied"},
        {both, "brovan-runnable", ""},
        {"", "brovan-runnable", "not found in PATH"},
    };
    // Each case's outcome comes back as one line: "started", or the error.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // The group goes first: once the user id is given up, the right to change the group is
        // gone with it.
        if (getuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(1);
        std::string out;
        for (const Case& c : cases) {
            // Changes only the child's environment, so the PATH of the test program stays as it
            // was.
            setenv("PATH", c.path.c_str(), 1);
            std::string error;
            const pid_t pid = StartDetached({c.name}, &error);
            out += (pid > 0 ? std::string("started") : error) + "\n";
        }
        const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(written ? 0 : 1);
    }
    // As long as the parent held the writing end open, the read below would never see the end of
    // the data, even after the child had ended.
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::istringstream lines(out);
    // The lines come in the order of the cases, so reading both in step pairs them. A missing line
    // stops the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in PATH \"" + c.path + "\"");
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        if (*c.reasonPart == '\0') {
            EXPECT_EQ(line, "started");
        } else {
            EXPECT_NE(line.find(c.reasonPart), std::string::npos) << line;
            EXPECT_NE(line.find(c.name), std::string::npos) << line;
        }
    }
}

TEST_F(ProcessTest, OnlyProcessesOfThisUserAreListedOrTerminated) {
    // To kill(), 0 means the caller's process group and -1 every process it may signal. Both must
    // be refused with an error and a count of 0, even when force is asked for.
    for (pid_t pid : {0, -1}) {
        std::string error;
        EXPECT_EQ(TerminateProcess(pid, true, &error), 0) << pid;
        EXPECT_NE(error, "");
    }
    // A process of another user: as root, a child that gives up its rights; otherwise init.
    pid_t other = 1;
    if (getuid() == 0) {
        other = fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                _exit(1);
            // Keeps the child alive under its new user until the test kills it.
            pause();
            _exit(0);
        }
        // Gives the child time to change its user; before that it would still count as a process
        // of this one.
        SleepMs(100);
    }
    // The forked child runs the same executable, so both carry this name and only the user tells
    // them apart in the list.
    std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    std::string error;
    EXPECT_EQ(TerminateProcess(other, false, &error), 0);
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    // Init has a different name, so its absence under this one would prove nothing; the list is
    // checked only with a forked child.
    if (other != 1) {
        EXPECT_FALSE(IsListed(other, self.c_str()));
        EXPECT_TRUE(IsListed(getpid(), self.c_str()));
        // Signalled directly, because TerminateProcess has just been shown to refuse this process.
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
}

TEST(ProcessServices, ComputerNameSleepAndFixedClock) {
    char host[256] = {};
    // One byte less than the array, which was zeroed, so a name that fills the space still ends in
    // a null.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(ComputerName(), host);

    auto before = std::chrono::steady_clock::now();
    SleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));

    // Static, so that the lambda can use it without a capture.
    static int asked = 0;
    SleepSetHook([](int ms) { asked += ms; });
    before = std::chrono::steady_clock::now();
    // With the hook set, the request must reach it in place of a real sleep: 5000 ms are asked
    // for, yet less than one second may pass.
    SleepMs(5000);
    SleepSetHook(nullptr);
    EXPECT_EQ(asked, 5000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));

    LocalTime fixed{2024, 3, 5, 9, 7, 5, 42};
    ClockSetFixed(&fixed);
    LocalTime now = LocalNow();
    // Back to the real clock before the checks, so a failure there leaves no fixed time for later
    // tests.
    ClockSetFixed(nullptr);
    // Packs the date into one number: 2024 * 10000 + 3 * 100 + 5 is 20240305.
    EXPECT_EQ(now.year * 10000 + now.month * 100 + now.day, 20240305);
    EXPECT_EQ(now.millisecond, 42);
    EXPECT_GE(LocalNow().year, 2024);
}

TEST(ProcessServices, RunWithInputFeedsTheProgramAndGivesItsExitCode) {
    char pattern[] = "/tmp/brovan_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path out = fs::path(pattern) / "got";
    // More than a Linux pipe holds by default (64 KiB), so the input cannot be handed over in one
    // go before the program reads. The zero byte shows that the length counts and not a
    // terminator.
    std::string input(100000, 'x');
    input[5] = '\0';
    std::string error;
    // The first argument after the script text becomes $0, so the path reaches the shell without
    // being quoted into the script.
    EXPECT_EQ(RunWithInput({"sh", "-c", "cat > \"$0\"; exit 3", out.string()}, input, &error), 3) << error;
    std::ifstream got(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), input);
    EXPECT_EQ(RunWithInput({"true"}, {}), 0);
    EXPECT_EQ(RunWithInput({(fs::path(pattern) / "missing").string()}, "x", &error), -1);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    // A program ended by a signal has no exit code of its own, so the result is -1 as for a failed
    // start.
    EXPECT_EQ(RunWithInput({"sh", "-c", "kill -9 $$"}, {}, &error), -1);
    fs::remove_all(pattern);
}

TEST(ProcessServices, RunAndWaitUsesFolderAndEnvironmentAndKeepsWaitingCalls) {
    char pattern[] = "/tmp/brovan_wait_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    int calls = 0;
    RunOptions options{pattern, {"BROVAN_SECRET=s3cret", "HOME=/nowhere"}, [&] { ++calls; }};
    std::string output, error;
    // The short sleep leaves time for the waiting call to come several times. The output must hold
    // the folder, both variables and the line from the error stream, in the order written.
    EXPECT_EQ(RunAndWait({"sh", "-c", "sleep 0.2; pwd; echo $BROVAN_SECRET $HOME; echo bad >&2; exit 4"}, options,
                         &output, &error),
              4)
        << error;
    EXPECT_EQ(output, std::string(pattern) + "\ns3cret /nowhere\nbad\n");
    EXPECT_GT(calls, 2);
    // A folder that cannot be entered has to fail the run instead of letting the program start
    // elsewhere.
    options.folder = std::string(pattern) + "/missing";
    EXPECT_EQ(RunAndWait({"true"}, options, nullptr, &error), -1);
    EXPECT_EQ(RunAndWait({"sh", "-c", "kill -9 $$"}, {}, nullptr, &error), -1);
    fs::remove_all(pattern);
}

// Both runs share one start: each must still get its own streams and environment.
TEST(ProcessServices, EachRunKeepsItsOwnStreamsAndEnvironment) {
    char ours[4096];
    // readlink adds no terminating null, hence the spare byte and the one set below.
    const ssize_t n = readlink("/proc/self/fd/1", ours, sizeof ours - 1);
    ASSERT_GT(n, 0);
    ours[n] = '\0';
    char pattern[] = "/tmp/brovan_streams_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path got = fs::path(pattern) / "got";
    setenv("BROVAN_RUN_PROBE", "ours", 1);
    std::string error;
    // $$ stays the id of the outer shell inside $( ), so the link read is the shell's own output
    // and not the pipe of the substitution. The words are expanded before the redirection to the
    // file takes effect.
    EXPECT_EQ(RunWithInput({"sh", "-c", "echo $(readlink /proc/$$/fd/1) $BROVAN_RUN_PROBE > \"$0\"", got.string()}, {},
                           &error),
              0)
        << error;
    std::ifstream in(got);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(ours) + " ours\n")
        << "our standard output and environment";
    std::string output;
    EXPECT_EQ(RunAndWait({"sh", "-c", "echo $(readlink /proc/$$/fd/0) $BROVAN_RUN_PROBE"}, {}, &output, &error), 0)
        << error;
    EXPECT_EQ(output, "/dev/null ours\n") << "no input, our environment";
    unsetenv("BROVAN_RUN_PROBE");
    fs::remove_all(pattern);
}

}  // namespace

// The program is killed (its process alone, not its group) while a helper runs: a helper it waits
// for ends with it within 2 s, a program it started detached runs on.
TEST(ProcessServices, HelperWaitedForEndsWhenTheProgramIsKilled) {
    char pattern[] = "/tmp/brovan_orphan_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string pidFile = std::string(pattern) + "/helper.pid";
    // The id is written to a second name and then moved into place, so a reader never finds half a
    // number. exec lets sleep take over the shell's process, so the id stays right.
    const std::vector<std::string> helper = {"sh", "-c", "echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; exec sleep 30",
                                             pidFile};
    struct Case {
        const char* how;
        std::function<void()> run;
        bool endsWithTheProgram;
    };
    const Case cases[] = {
        {"RunAndWait", [&] { RunAndWait(helper, {}); }, true},
        {"RunAndWait while painting", [&] { RunAndWait(helper, RunOptions{{}, {}, [] {}}); }, true},
        {"RunWithInput", [&] { RunWithInput(helper, "input"); }, true},
        {"StartDetached", [&] {
             // StartDetached does not wait for the helper, so the program pauses to be still there
             // when it is killed.
             StartDetached(helper);
             pause();
         },
         false},
    };
    for (const Case& c : cases) {
        // The id left by the case before would otherwise be taken for the new helper's.
        fs::remove(pidFile);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            c.run();
            _exit(0);
        }
        pid_t helperPid = 0;
        // good() also demands that the number was followed by something, here the newline from
        // echo; a number running up to the end of the file would not count.
        EXPECT_TRUE(WaitFor([&] { return (std::ifstream(pidFile) >> helperPid).good(); })) << c.how;
        // SIGKILL cannot be caught, so the program gets no chance to end its helper itself.
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        if (helperPid <= 0)
            continue;
        // A helper that was waited for must be gone within 2000 ms. A detached one must still run
        // after 300 ms, which keeps that case short.
        EXPECT_EQ(EndsWithin(helperPid, c.endsWithTheProgram ? 2000 : 300), c.endsWithTheProgram) << c.how;
        // The detached helper is still running and would otherwise sleep on for the rest of its 30
        // seconds.
        TerminateProcess(helperPid, true);
    }
    fs::remove_all(pattern);
}
