#include "platform/process/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>

#include "platform/paths/paths.h"

extern char** environ;

namespace {

bool NameMatches(std::string_view wanted, std::string_view exe) {
    if (NamesEqualIgnoringCase(wanted, exe))
        return true;
    if (wanted.size() > 4 && NamesEqualIgnoringCase(wanted.substr(wanted.size() - 4), ".exe")) {
        return NamesEqualIgnoringCase(wanted.substr(0, wanted.size() - 4), exe);
    }
    return false;
}

// The real user id of a process, -1 when it is gone or cannot be read.
long RealUidOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 4, "Uid:") == 0)
            return std::strtol(line.c_str() + 4, nullptr, 10);
    }
    return -1;
}

std::string ExecutableNameOf(pid_t pid) {
    char target[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    std::string path(target, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path.substr(path.rfind('/') + 1);
}

unsigned long long StartTimeOf(pid_t pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Field 22 is the start time; the text after ')' begins with field 3.
    const char* p = text.c_str() + close + 1;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    return std::strtoull(p, nullptr, 10);
}

struct ChildReport {
    char tag;  // 'P' pid of the started program, 'F' fork failed, 'E' exec failed
    int value;
};

void Report(int fd, char tag, int value) {
    ChildReport report{tag, value};
    ssize_t ignored = write(fd, &report, sizeof report);
    (void)ignored;
}

// What the children reported through the pipe until it closed (at the program's exec).
struct ChildReports {
    pid_t started = -1;
    int forkError = 0;
    int execError = 0;
};

ChildReports ReadReports(int fd) {
    ChildReports out;
    ChildReport report{};
    for (;;) {
        ssize_t n = read(fd, &report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof report))
            break;
        if (report.tag == 'P')
            out.started = report.value;
        if (report.tag == 'F')
            out.forkError = report.value;
        if (report.tag == 'E')
            out.execError = report.value;
    }
    close(fd);
    return out;
}

// In a forked child: default signals, no descriptors beyond the standard three and the report
// pipe (closed by a successful exec), then the program; a failure is reported and ends the child.
[[noreturn]] void ExecProgram(const std::vector<std::string>& candidates, const std::vector<char*>& args,
                              int reportFd, char** envp = environ) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            signal(s, SIG_DFL);
    }
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // A folder of PATH that this user cannot search fails with EACCES as well: the program is
    // then not "not permitted" but simply not found there, unlike a file that is there and cannot
    // be run. A path given whole keeps what execve said.
    const bool searched = std::strchr(args[0], '/') == nullptr;
    int reason = ENOENT;
    for (const std::string& candidate : candidates) {
        execve(candidate.c_str(), args.data(), envp);
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            continue;
        if (code == EACCES && searched && access(candidate.c_str(), F_OK) != 0)
            continue;
        reason = code;
    }
    Report(reportFd, 'E', reason);
    _exit(127);
}

// argv as execve takes it; the strings stay argv's.
std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// The files argv0 may name: itself when it holds a '/', else its name in every folder of PATH.
std::vector<std::string> ProgramCandidates(const std::string& argv0, std::string* error) {
    std::vector<std::string> candidates;
    if (argv0.find('/') != std::string::npos) {
        candidates.push_back(argv0);
        return candidates;
    }
    const char* pathEnv = std::getenv("PATH");
    std::string_view path = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    while (!path.empty()) {
        size_t colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        if (!dir.empty())
            candidates.push_back(std::string(dir) + "/" + argv0);
        path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
    }
    if (candidates.empty() && error)
        *error = argv0 + ": not found in PATH";
    return candidates;
}

}  // namespace

std::vector<ProcessEntry> ListProcessesByName(std::string_view name) {
    struct Found {
        unsigned long long started;
        ProcessEntry entry;
    };
    std::vector<Found> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    const long me = static_cast<long>(getuid());
    while (dirent* d = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(d->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::string exe = ExecutableNameOf(static_cast<pid_t>(pid));
        if (exe.empty() || !NameMatches(name, exe) || RealUidOf(static_cast<pid_t>(pid)) != me)
            continue;
        found.push_back(
            Found{StartTimeOf(static_cast<pid_t>(pid)), ProcessEntry{static_cast<pid_t>(pid), exe}});
    }
    closedir(proc);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.started != b.started ? a.started < b.started : a.entry.pid < b.entry.pid;
    });
    std::vector<ProcessEntry> result;
    for (Found& f : found)
        result.push_back(std::move(f.entry));
    return result;
}

int TerminateProcess(pid_t pid, bool force, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return 0;
    };
    if (pid <= 0)
        return fail("no process " + std::to_string(pid));
    const int signal = force ? SIGKILL : SIGTERM;
    // A pidfd holds the process, so the owner checked below is the owner of what gets the signal.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno != ENOSYS)
        return fail("process " + std::to_string(pid) + ": " + std::strerror(errno));
    if (RealUidOf(pid) != static_cast<long>(getuid())) {
        if (pidfd >= 0)
            close(pidfd);
        return fail("process " + std::to_string(pid) + " belongs to another user");
    }
    long rc = pidfd >= 0 ? syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) : kill(pid, signal);
    int code = errno;
    if (pidfd >= 0)
        close(pidfd);
    if (rc != 0)
        return fail("process " + std::to_string(pid) + ": " + std::strerror(code));
    return 1;
}

pid_t StartDetached(const std::vector<std::string>& argv, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return static_cast<pid_t>(-1);
    };
    if (argv.empty() || argv[0].empty())
        return fail("no program given");

    // Everything the child needs is prepared here: after fork only plain system calls are safe.
    std::string searchError;
    std::vector<std::string> candidates = ProgramCandidates(argv[0], &searchError);
    if (candidates.empty())
        return fail(searchError);
    std::vector<char*> args = ArgPointers(argv);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(std::string("cannot start: ") + std::strerror(errno));

    pid_t middle = fork();
    if (middle < 0) {
        int code = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return fail(std::string("cannot start: ") + std::strerror(code));
    }
    if (middle == 0) {
        close(pipeFds[0]);
        pid_t program = fork();
        if (program < 0) {
            Report(pipeFds[1], 'F', errno);
            _exit(1);
        }
        if (program == 0) {
            setsid();
            ExecProgram(candidates, args, pipeFds[1]);
        }
        Report(pipeFds[1], 'P', program);
        _exit(0);
    }

    close(pipeFds[1]);
    const ChildReports reports = ReadReports(pipeFds[0]);
    const pid_t started = reports.started;
    const int forkError = reports.forkError, execError = reports.execError;
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (forkError)
        return fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(forkError));
    if (execError)
        return fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(execError));
    if (started <= 0)
        return fail(std::string("cannot start ") + argv[0]);
    return started;
}

namespace {
// Where argv[0] may be found; empty with the reason when nowhere.
std::vector<std::string> RunCandidates(const std::vector<std::string>& argv, std::string* reason) {
    if (argv.empty() || argv[0].empty()) {
        *reason = "no program given";
        return {};
    }
    return ProgramCandidates(argv[0], reason);
}

int FailWith(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return -1;
}

// Closes the descriptors that were opened; -1 stands for one that was not.
void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

// A file holding text, read from its start.
int TextFile(std::string_view text) {
    // An anonymous file, so the program reads its input at its own pace and a program that stops
    // reading can never leave this one blocked on a pipe.
    int fd = memfd_create("input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int code = errno;
            close(fd);
            errno = code;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Our environment with the added variables in place of ours of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& addedEnvironment) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& added : addedEnvironment) {
            const size_t eq = added.find('=');
            if (eq != std::string::npos && entry.size() > eq && entry.compare(0, eq + 1, added, 0, eq + 1) == 0)
                replaced = true;
        }
        if (!replaced)
            environment.emplace_back(entry);
    }
    for (const std::string& added : addedEnvironment)
        environment.push_back(added);
    return environment;
}

// The one fork, exec and wait of RunWithInput and RunAndWait. The program reads input when given,
// else /dev/null; with captureOutput its output and errors go to output, else where ours go.
int Run(const std::vector<std::string>& argv, const std::string_view* input, bool captureOutput,
        const RunOptions& options, std::string* output, std::string* error) {
    std::string searchError;
    std::vector<std::string> candidates = RunCandidates(argv, &searchError);
    if (candidates.empty())
        return FailWith(error, searchError);
    std::vector<char*> args = ArgPointers(argv);
    // Everything the child needs is prepared here: after fork it only wires and execs.
    const std::vector<std::string> environment = EnvironmentWith(options.addedEnvironment);
    std::vector<char*> envp = ArgPointers(environment);

    int inFd = input ? TextFile(*input) : open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (inFd < 0)
        return FailWith(error, std::string("cannot start: ") + std::strerror(errno));
    int outFd = captureOutput ? memfd_create("output", MFD_CLOEXEC) : -1;
    int pipeFds[2] = {-1, -1};
    if ((captureOutput && outFd < 0) || pipe2(pipeFds, O_CLOEXEC) != 0) {
        int code = errno;
        CloseAll({inFd, outFd, pipeFds[0], pipeFds[1]});
        return FailWith(error, std::string("cannot start: ") + std::strerror(code));
    }
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        int code = errno;
        CloseAll({inFd, outFd, pipeFds[0], pipeFds[1]});
        return FailWith(error, std::string("cannot start: ") + std::strerror(code));
    }
    if (child == 0) {
        // A program we wait for ends with us: a restore left running would finish unseen and
        // overwrite what the user saves after a restart. The signal comes when the forking thread
        // ends; that thread waits below until the program is done, so only our death sends it.
        // A parent that died before the signal was armed is caught by the check after it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        close(pipeFds[0]);
        dup2(inFd, STDIN_FILENO);
        if (outFd >= 0) {
            dup2(outFd, STDOUT_FILENO);
            dup2(outFd, STDERR_FILENO);
        }
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
            Report(pipeFds[1], 'E', errno);
            _exit(127);
        }
        ExecProgram(candidates, args, pipeFds[1], envp.data());
    }
    close(inFd);
    close(pipeFds[1]);
    const int execError = ReadReports(pipeFds[0]).execError;
    int status = 0;
    if (options.whileWaiting) {
        for (;;) {
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR))
                break;
            options.whileWaiting();
            struct timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    } else {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (outFd >= 0) {
        if (output) {
            output->clear();
            lseek(outFd, 0, SEEK_SET);
            char buffer[4096];
            ssize_t n;
            while ((n = read(outFd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
                if (n > 0)
                    output->append(buffer, static_cast<size_t>(n));
            }
        }
        close(outFd);
    }
    if (execError)
        return FailWith(error, std::string("cannot start ") + argv[0] + ": " + std::strerror(execError));
    if (!WIFEXITED(status))
        return FailWith(error, argv[0] + ": ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
}
}  // namespace

int RunWithInput(const std::vector<std::string>& argv, std::string_view input, std::string* error) {
    return Run(argv, &input, false, RunOptions{}, nullptr, error);
}

int RunAndWait(const std::vector<std::string>& argv, const RunOptions& options, std::string* output,
               std::string* error) {
    return Run(argv, nullptr, true, options, output, error);
}

std::string ComputerName() {
    utsname names{};
    if (uname(&names) != 0)
        return std::string();
    return names.nodename;
}

namespace {
SleepFn g_sleepHook = nullptr;
}  // namespace

void SleepSetHook(SleepFn hook) {
    g_sleepHook = hook;
}

SleepFn SleepHook() {
    return g_sleepHook;
}

void SleepMs(int milliseconds) {
    if (g_sleepHook != nullptr) {
        g_sleepHook(milliseconds);
        return;
    }
    if (milliseconds <= 0)
        return;
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void KeepFreedHeap() {
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
}
