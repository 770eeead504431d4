#pragma once
// A pseudo-terminal for tests: the port under test opens the slave by its path, the test talks to
// it through the master.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

class TestPty {
public:
    TestPty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            if (const char* name = ::ptsname(master_))
                slave_ = name;
        }
        // Keep the slave alive between the opens of the code under test, so that its settings and
        // its input stay put.
        if (!slave_.empty())
            keeper_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~TestPty() {
        CloseMaster();
        if (keeper_ >= 0)
            ::close(keeper_);
    }
    TestPty(const TestPty&) = delete;
    TestPty& operator=(const TestPty&) = delete;

    bool Ok() const { return master_ >= 0 && keeper_ >= 0; }
    const std::string& SlavePath() const { return slave_; }
    int Master() const { return master_; }

    // The line as the slave side sees it (settings made by the code under test).
    termios SlaveSettings() const {
        termios tio{};
        ::tcgetattr(keeper_, &tio);
        return tio;
    }

    bool Send(const std::string& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until want bytes arrived or the time is up.
    std::string Read(size_t want, int timeoutMs = 2000) const {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < want) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
            pollfd pfd{master_, POLLIN, 0};
            if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0)
                break;
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    void CloseMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int keeper_ = -1;
    std::string slave_;
};
