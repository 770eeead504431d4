#include "schema/testing/kill_test.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "common/db_core.h"

namespace schema::testing {
namespace {

constexpr char kReady = 'R';
constexpr char kBegin = 'B';
constexpr char kEnd = 'E';
constexpr char kFailed = 'F';

void Put(int fd, char c) {
    if (write(fd, &c, 1) != 1) {
        _exit(3);
    }
}

// Forks a child that runs body on its own session; returns its pid and the read end of its pipe.
pid_t StartChild(const SessionOpener& open, const std::function<void(DbConnection*, int)>& body, int* readFd) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::shared_ptr<sql::Session> own = open();
        if (!own) {
            _exit(2);
        }
        DbConnection conn{};
        SqlAttachSession(&conn, own);
        body(&conn, fds[1]);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

int ExitStatusOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<ChildRun> RunChildren(int count, const SessionOpener& open,
                                  const std::function<void(int, DbConnection*, int)>& body) {
    std::vector<pid_t> pids;
    std::vector<int> fds;
    for (int c = 0; c < count; ++c) {
        int fd = -1;
        const pid_t pid = StartChild(open, [&, c](DbConnection* conn, int out) { body(c, conn, out); }, &fd);
        if (pid > 0) {
            pids.push_back(pid);
            fds.push_back(fd);
        }
    }
    std::vector<ChildRun> runs(pids.size());
    for (size_t i = 0; i < pids.size(); ++i) {
        runs[i].output = ReadAll(fds[i]);
        close(fds[i]);
        runs[i].exitStatus = ExitStatusOf(pids[i]);
    }
    return runs;
}

KillTestResult RunKillTest(const KillTestSpec& spec) {
    KillTestResult result;
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<long> delay(0, spec.maxDelay.count());

    for (int round = 0; round < spec.maxRounds && result.landed < spec.wantedKills; ++round) {
        const int firstSeq = round * 100000;
        int fd = -1;
        const pid_t pid = StartChild(
            spec.open,
            [&](DbConnection* conn, int out) {
                Put(out, kReady);
                for (int seq = firstSeq;; ++seq) {
                    if (spec.prepare && !spec.prepare(conn, seq)) {
                        Put(out, kFailed);
                        _exit(1);
                    }
                    Put(out, kBegin);
                    Put(out, spec.book(conn, seq) ? kEnd : kFailed);
                }
            },
            &fd);
        if (pid < 0) {
            ++result.failed;
            break;
        }
        ++result.rounds;
        char first = 0;
        if (read(fd, &first, 1) == 1 && first == kReady) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        kill(pid, SIGKILL);
        ExitStatusOf(pid);
        const std::string reports = ReadAll(fd);
        close(fd);
        if (first != kReady) {
            ++result.failed;  // the child could not open its session
            continue;
        }
        for (char c : reports) {
            result.completed += c == kEnd ? 1 : 0;
            result.failed += c == kFailed ? 1 : 0;
        }
        if (!reports.empty() && reports.back() == kBegin) {
            ++result.landed;
        }

        std::shared_ptr<sql::Session> own = spec.open();
        if (!own) {
            ++result.failed;
            break;
        }
        DbConnection conn{};
        SqlAttachSession(&conn, own);
        spec.check(&conn);
        SqlDisconnect(&conn);
    }
    return result;
}

}  // namespace schema::testing
