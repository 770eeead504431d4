#include "platform/process/instance_mark.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A process that marks itself as an instance of name and stays until it is ended or killed. With
// startProgram it first starts a program that lives on after it.
class Marker {
  public:
    explicit Marker(const std::string& name, bool startProgram = false) {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        const pid_t test = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // It ends with the test, whatever becomes of the test.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test)
                _exit(1);
            close(report[0]);
            Message message{MarkInstance(name) ? '1' : '0', -1};
            if (startProgram)
                message.program = StartSleep();
            if (write(report[1], &message, sizeof message) != sizeof message)
                _exit(1);
            for (;;)
                pause();
        }
        close(report[1]);
        pollfd wait{report[0], POLLIN, 0};
        Message message{};
        if (pid_ > 0 && poll(&wait, 1, 5000) == 1 &&
            read(report[0], &message, sizeof message) == sizeof message) {
            reported_ = true;
            sawOther_ = message.sawOther == '1';
            program_ = message.program;
        }
        close(report[0]);
    }
    ~Marker() {
        Release();
        if (program_ > 0)
            kill(program_, SIGKILL);
    }
    // The result of its mark; a marker that never reported fails the test.
    bool SawOther() const {
        EXPECT_TRUE(reported_);
        return sawOther_;
    }
    void Release() { End(SIGTERM); }
    void Kill() { End(SIGKILL); }

  private:
    void End(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    struct Message {
        char sawOther;
        pid_t program;
    };
    // Returns once the program runs, so that it has gone through exec.
    static pid_t StartSleep() {
        int started[2];
        if (pipe2(started, O_CLOEXEC) != 0)
            return -1;
        pid_t pid = fork();
        if (pid == 0) {
            execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(started[1]);
        char c;
        (void)!read(started[0], &c, 1);
        close(started[0]);
        return pid;
    }
    pid_t pid_ = -1;
    pid_t program_ = -1;
    bool reported_ = false;
    bool sawOther_ = false;
};

// A folder of another user: as root one made and given away, otherwise the root folder.
std::string OtherUsersFolder(const fs::path& path) {
    if (getuid() != 0)
        return "/";
    fs::create_directory(path);
    EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
    return path.string();
}

class InstanceMarkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_mark_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        UseFolders(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A private runtime folder and a fallback folder that does not exist yet, below base.
    void UseFolders(const fs::path& base) {
        run = base / "run";
        fallback = base / "tmp-mark";
        fs::create_directory(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        InstanceMarkSetFallbackFolder(fallback.string());
    }
    fs::path dir, run, fallback;
};

TEST_F(InstanceMarkTest, AStartSeesTheMarkWhileAnyMarkedInstanceLives) {
    Marker first("kelmo");
    EXPECT_FALSE(first.SawOther());
    Marker second("kelmo");
    EXPECT_TRUE(second.SawOther());
    Marker otherProgram("mirvex");
    EXPECT_FALSE(otherProgram.SawOther());

    first.Kill();
    Marker third("kelmo");  // the second marked itself too
    EXPECT_TRUE(third.SawOther());
    second.Release();
    third.Release();
    Marker fourth("kelmo");
    EXPECT_FALSE(fourth.SawOther());

    // Private, and sticky so that cleaners of runtime and temporary folders leave it alone.
    struct stat st {};
    ASSERT_EQ(lstat((run / "kelmo.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, S_IFREG | S_ISVTX | 0600u);
}

// A lock of its own on a mark file, as another start takes it. The starts tested against it run on
// threads of the test: a process forked from the test would share its locks.
class OtherStart {
  public:
    explicit OtherStart(const fs::path& lock) : fd_(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~OtherStart() { End(); }
    bool Lock(short type) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        return fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    void End() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

TEST_F(InstanceMarkTest, AStartBetweenAnotherStartsTwoLocksWaitsForItsMark) {
    using namespace std::chrono;
    const fs::path lock = run / "kelmo.lock";
    {
        OtherStart other(lock);
        ASSERT_TRUE(other.Lock(F_WRLCK));
        auto waiting = std::async(std::launch::async, [] { return MarkInstance("kelmo"); });
        EXPECT_EQ(waiting.wait_for(milliseconds(500)), std::future_status::timeout);
        ASSERT_TRUE(other.Lock(F_RDLCK));
        EXPECT_TRUE(waiting.get());
        // The other start ends: a third start must still find the mark of the one that waited.
        other.End();
        OtherStart third(lock);
        EXPECT_FALSE(third.Lock(F_WRLCK));
        EXPECT_TRUE(third.Lock(F_RDLCK));
    }
    // An instance whose lock stays exclusive holds a start back only for a bounded time (in a
    // folder of its own: the mark taken above is held for the rest of the test program).
    fs::create_directory(dir / "stuck");
    UseFolders(dir / "stuck");
    OtherStart stuck(run / "kelmo.lock");
    ASSERT_TRUE(stuck.Lock(F_WRLCK));
    auto next = std::async(std::launch::async, [] { return MarkInstance("kelmo"); });
    ASSERT_EQ(next.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_TRUE(next.get());
}

TEST_F(InstanceMarkTest, AProgramStartedByAnInstanceDoesNotKeepItsMark) {
    Marker instance("kelmo", true);
    EXPECT_FALSE(instance.SawOther());
    instance.Kill();
    Marker next("kelmo");
    EXPECT_FALSE(next.SawOther());
}

TEST_F(InstanceMarkTest, TheMarkLiesOnlyInAFolderOfThisUserAlone) {
    enum Runtime { kPrivate, kUnset, kRelative, kGroupWritable, kSymlink, kOtherUser, kLockIsSymlink };
    enum Fallback { kMissing, kFallbackSymlink, kFallbackOtherUser };
    enum Where { kInRuntime, kInFallback, kNowhere };
    struct Case {
        const char* what;
        Runtime runtime;
        Fallback fallbackKind;
        const char* name;
        bool scan;
        Where where;
    };
    const Case cases[] = {
        {"runtime folder of this user", kPrivate, kMissing, "kelmo", false, kInRuntime},
        {"no runtime folder", kUnset, kMissing, "kelmo", false, kInFallback},
        {"relative runtime folder", kRelative, kMissing, "kelmo", false, kInFallback},
        {"runtime folder the group may write", kGroupWritable, kMissing, "kelmo", false, kInFallback},
        {"runtime folder behind a symlink", kSymlink, kMissing, "kelmo", false, kInFallback},
        {"runtime folder of another user", kOtherUser, kMissing, "kelmo", false, kInFallback},
        {"private folder behind a symlink", kUnset, kFallbackSymlink, "kelmo", true, kNowhere},
        {"private folder of another user", kUnset, kFallbackOtherUser, "kelmo", true, kNowhere},
        {"lock file is a symlink", kLockIsSymlink, kMissing, "kelmo", true, kNowhere},
        {"name that climbs out", kPrivate, kMissing, "../kelmo", true, kNowhere},
        {"empty name", kPrivate, kMissing, "", true, kNowhere},
        {"hidden name", kPrivate, kMissing, ".kelmo", true, kNowhere},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = dir / std::to_string(index++);
        fs::create_directory(base);
        UseFolders(base);
        const fs::path elsewhere = base / "elsewhere";
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
        switch (c.runtime) {
            case kPrivate:
                break;
            case kUnset:
                unsetenv("XDG_RUNTIME_DIR");
                break;
            case kRelative:
                ASSERT_EQ(chdir(base.c_str()), 0);
                setenv("XDG_RUNTIME_DIR", "run", 1);
                break;
            case kGroupWritable:
                fs::permissions(run, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
                break;
            case kSymlink:
                fs::create_directory_symlink(elsewhere, base / "link");
                setenv("XDG_RUNTIME_DIR", (base / "link").c_str(), 1);
                break;
            case kOtherUser:
                setenv("XDG_RUNTIME_DIR", OtherUsersFolder(base / "other").c_str(), 1);
                break;
            case kLockIsSymlink:
                fs::create_symlink(elsewhere / "kelmo.lock", run / "kelmo.lock");
                break;
        }
        if (c.fallbackKind == kFallbackSymlink)
            fs::create_directory_symlink(elsewhere, fallback);
        else if (c.fallbackKind == kFallbackOtherUser)
            InstanceMarkSetFallbackFolder(OtherUsersFolder(base / "other"));

        Marker marker(c.name);
        EXPECT_EQ(marker.SawOther(), c.scan);
        marker.Release();
        auto hasLock = [](const fs::path& folder) {
            return fs::is_regular_file(fs::symlink_status(folder / "kelmo.lock"));
        };
        EXPECT_EQ(hasLock(run), c.where == kInRuntime);
        EXPECT_EQ(hasLock(fallback), c.where == kInFallback);
        EXPECT_FALSE(hasLock(elsewhere));
        EXPECT_FALSE(hasLock(base));
        if (c.where == kInFallback) {
            EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
        }
    }
}

}  // namespace
