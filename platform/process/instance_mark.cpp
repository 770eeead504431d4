#include "platform/process/instance_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/paths/paths.h"

namespace {

std::string gFallbackFolder;

// The marks are per user, not per root folder: the look through the processes ends instances of
// this user whatever their root.
std::string MarkFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return runtime;
    }
    std::string folder =
        gFallbackFolder.empty() ? "/tmp/brovan-" + std::to_string(getuid()) : gFallbackFolder;
    return EnsurePrivateFolder(folder, nullptr) ? folder : std::string();
}

bool Lock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Another start holds the exclusive lock only for the moment between taking it and turning it into
// a shared one; a start that gave up there would run unmarked, and a later start would then think
// itself alone. The wait is bounded for an instance stuck with its lock still exclusive.
bool WaitForSharedLock(int fd) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    for (;;) {
        if (Lock(fd, F_RDLCK))
            return true;
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

}  // namespace

std::string InstanceMarkFallbackOverride() {
    return gFallbackFolder;
}

void InstanceMarkSetFallbackFolder(std::string folder) {
    gFallbackFolder = std::move(folder);
}

bool MarkInstance(std::string_view name) {
    const std::string_view suffix = ".lock";
    if (!IsPlainName(name, 255 - suffix.size()))
        return true;
    const std::string folder = MarkFolder();
    if (folder.empty())
        return true;
    // The file is never deleted: a start that deleted it could race with another start that has
    // just opened it, and both would think themselves alone.
    const std::string path = folder + "/" + std::string(name) + std::string(suffix);
    // O_NONBLOCK: whatever lies there, the open does not wait. O_CLOEXEC: a program started later
    // must not hold the mark after this instance has ended.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return true;
    // The sticky bit keeps the cleaners of temporary and runtime folders off a file that has not
    // been touched for days while its instance still runs.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 07777) != (S_ISVTX | 0600) && fchmod(fd, S_ISVTX | 0600) != 0)) {
        close(fd);
        return true;
    }
    // An exclusive lock is granted only where no instance holds one; turning it into a shared lock
    // is atomic for an open-file-description lock, so a start in between never finds it unlocked.
    if (Lock(fd, F_WRLCK)) {
        // Still exclusive when the change fails: the descriptor stays open so others see the mark.
        return !Lock(fd, F_RDLCK);
    }
    if (!WaitForSharedLock(fd))
        close(fd);
    return true;
}
