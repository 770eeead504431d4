#include "platform/process/instance_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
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
    // is atomic for an open-file-description lock, so a start in between is refused both.
    if (Lock(fd, F_WRLCK)) {
        // Still exclusive when the change fails: the descriptor stays open so others see the mark.
        return !Lock(fd, F_RDLCK);
    }
    if (!Lock(fd, F_RDLCK))
        close(fd);
    return true;
}
