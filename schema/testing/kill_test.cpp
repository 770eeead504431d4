#include "schema/testing/kill_test.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>

#include "common/db_core.h"
#include "common/number.h"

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

constexpr int kSeqsPerRound = 100000;

// The median of three bookings run in this process on a session of its own (let go of again
// before any fork); negative when one of them fails.
std::chrono::microseconds TimeOfABooking(const KillTestSpec& spec, int firstSeq) {
    std::shared_ptr<sql::Session> own = spec.open();
    if (!own) {
        return std::chrono::microseconds(-1);
    }
    DbConnection conn{};
    SqlAttachSession(&conn, own);
    std::vector<std::chrono::microseconds> times;
    for (int seq = firstSeq; seq < firstSeq + 3; ++seq) {
        if (spec.prepare && !spec.prepare(&conn, seq)) {
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!spec.book(&conn, seq)) {
            break;
        }
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }
    SqlDisconnect(&conn);
    if (times.size() < 3) {
        return std::chrono::microseconds(-1);
    }
    std::sort(times.begin(), times.end());
    return times[1];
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
    // Kills spread over one and a half times what a booking takes, so that they land in every
    // step of a booking, its commit too, and most of them inside one. The time starts as the
    // median of three bookings here; a child's bookings (the first after the fork above all) take
    // longer, so it grows by a tenth after every round in which no booking ended, and falls back
    // to the median of what the children reported after one in which a booking did.
    std::vector<long> durations;
    const std::chrono::microseconds first = TimeOfABooking(spec, spec.maxRounds * kSeqsPerRound);
    if (first.count() < 0) {
        result.failed = 1;
        return result;
    }
    long typical = first.count();
    std::mt19937 random{std::random_device{}()};

    for (int round = 0; round < spec.maxRounds && result.landed < spec.wantedKills; ++round) {
        const int firstSeq = round * kSeqsPerRound;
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
                    const auto start = std::chrono::steady_clock::now();
                    const bool ok = spec.book(conn, seq);
                    const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                            std::chrono::steady_clock::now() - start)
                                                            .count());
                    const std::string end = ok ? kEnd + NumberText(took) + ";" : std::string(1, kFailed);
                    for (char c : end) {
                        Put(out, c);
                    }
                }
            },
            &fd);
        if (pid < 0) {
            ++result.failed;
            break;
        }
        ++result.rounds;
        std::uniform_int_distribution<long> delay(0, 3 * typical / 2 + 100);
        // The delay counts from the first booking's begin: starting a child and preparing take
        // longer than a booking, and a kill before the first begin tests nothing.
        char ready = 0;
        char begun = 0;
        if (read(fd, &ready, 1) == 1 && ready == kReady && read(fd, &begun, 1) == 1 && begun == kBegin) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        kill(pid, SIGKILL);
        ExitStatusOf(pid);
        std::string reports = begun != 0 ? std::string(1, begun) : std::string();
        reports += ReadAll(fd);
        close(fd);
        if (ready != kReady) {
            ++result.failed;  // the child could not open its session
            continue;
        }
        // Reports: B, then E<microseconds>; or F, per booking.
        char last = 0;
        for (size_t i = 0; i < reports.size(); ++i) {
            const char c = reports[i];
            if (c == kEnd) {
                const size_t stop = reports.find(';', i);
                if (stop == std::string::npos) {
                    break;  // killed while reporting: the booking had ended
                }
                durations.push_back(std::stol(reports.substr(i + 1, stop - i - 1)));
                ++result.completed;
                i = stop;
            } else if (c == kFailed) {
                ++result.failed;
            }
            last = c;
        }
        if (last == kBegin) {
            ++result.landed;
        }
        // A booking cut off while it reported its time ended, but may leave no time to go by yet.
        if (reports.find(kEnd) == std::string::npos || durations.empty()) {
            typical += typical / 10 + 1;
        } else {
            std::nth_element(durations.begin(), durations.begin() + durations.size() / 2, durations.end());
            typical = durations[durations.size() / 2];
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
