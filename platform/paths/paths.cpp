/*
 * Turns Windows path names into paths on this machine and makes the private folders some of them
 * need. MapPath turns the separators, takes off a drive letter, splits the rest into parts and
 * joins these below the root, the help folder or a drive folder. The root and the program folder
 * come from an override when one is set; otherwise they are worked out afresh on each call, from
 * the environment or from /proc/self/exe. The two overrides are the shared state here. One mutex
 * guards both, and it is not recursive, so no function may call another that locks it while
 * holding it.
 */
#include "platform/paths/paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards both strings below; an empty string means that no override is set.
std::mutex g_overrideLock;
std::string g_rootOverride;
std::string g_programOverride;

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string StripTrailingSlashes(std::string path) {
    // The size check keeps a lone "/" whole: "/r/brovan/" becomes "/r/brovan", and "///" becomes
    // "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Splits on '/' and drops empty and "." parts; false when a part is "..".
bool SplitParts(std::string_view text, std::vector<std::string_view>* parts) {
    size_t pos = 0;
    // With "a/" the loop runs once more at pos 2 and finds an empty part, which is dropped; pos
    // then becomes 3 and ends it.
    while (pos <= text.size()) {
        size_t end = text.find('/', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = text.substr(pos, end - pos);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts->push_back(part);
        pos = end + 1;
    }
    return true;
}

std::string JoinBelow(std::string base, const std::vector<std::string_view>& parts, size_t from) {
    for (size_t i = from; i < parts.size(); ++i) {
        base += '/';
        base += parts[i];
    }
    return base;
}

}  // namespace

std::string RootFolder() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_rootOverride.empty())
            return g_rootOverride;
    }
    std::string root = EnvOrEmpty("BROVAN_ROOT");
    if (!root.empty())
        return StripTrailingSlashes(root);
    std::string dataHome = EnvOrEmpty("XDG_DATA_HOME");
    if (dataHome.empty())
        dataHome = EnvOrEmpty("HOME") + "/.local/share";
    return StripTrailingSlashes(dataHome) + "/brovan";
}

void PathsSetRoot(std::string folder) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_rootOverride = folder.empty() ? folder : StripTrailingSlashes(std::move(folder));
}

std::string PathsRootOverride() {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    return g_rootOverride;
}

std::string ExecutableFolder() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_programOverride.empty())
            return g_programOverride;
    }
    std::vector<char> buffer(4096);
    // readlink cuts a long target without an error and adds no terminator. A result that fills all
    // 4095 bytes offered is therefore taken as cut and refused.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1)
        return std::string();
    std::string path(buffer.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void PathsSetProgramFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_programOverride = folder.empty() ? folder : StripTrailingSlashes(std::move(folder));
}

std::string PathsProgramFolderOverride() {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    return g_programOverride;
}

std::string HelpFolder() {
    return ExecutableFolder() + "/help";
}

bool IsPlainName(std::string_view name, size_t maxLength) {
    // A leading '-' would be read as an option where the name reaches a program's command line.
    if (name.empty() || name.size() > maxLength || name[0] == '.' || name[0] == '-' ||
        name.find("..") != std::string_view::npos || name.find_first_not_of(' ') == std::string_view::npos)
        return false;
    for (char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

std::string MapPath(std::string_view path) {
    if (path.empty())
        return std::string();
    std::string text(path);
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    // Tested after the separators are turned, so "\srv\x" also counts as absolute and comes back
    // as "/srv/x".
    if (text[0] == '/')
        return text;

    std::string_view rest = text;
    char drive = 0;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        drive = static_cast<char>(rest[0] | 0x20);
        rest.remove_prefix(2);
    }
    // The parts are views into text, which must stay alive and unchanged until JoinBelow has
    // copied them.
    std::vector<std::string_view> parts;
    if (!SplitParts(rest, &parts))
        return std::string();

    if (drive == 0)
        return JoinBelow(RootFolder(), parts, 0);
    // Only drive C holds the root: "D:\1ORBELAN\X" goes to "<root>/drive_d/1ORBELAN/X". The last
    // argument of JoinBelow skips the parts already matched.
    if (drive == 'c' && !parts.empty() && NamesEqualIgnoringCase(parts[0], "1ORBELAN")) {
        if (parts.size() >= 2 && NamesEqualIgnoringCase(parts[1], "HELP"))
            return JoinBelow(HelpFolder(), parts, 2);
        return JoinBelow(RootFolder(), parts, 1);
    }
    return JoinBelow(RootFolder() + "/drive_" + drive, parts, 0);
}

std::string RequestFolder() {
    return RootFolder();
}

int EnsurePrivateFolder(const std::string& folder, std::string* error) {
    auto fail = [&](const std::string& what, int code) {
        if (error)
            *error = what + " " + folder + ": " + std::strerror(code);
        return 0;
    };
    if (folder.empty()) {
        if (error)
            *error = "no folder given";
        return 0;
    }
    // Missing parents first, each private as well: they are ours when we create them.
    for (size_t pos = folder.find('/', 1); pos != std::string::npos; pos = folder.find('/', pos + 1)) {
        std::string parent = folder.substr(0, pos);
        // For "/a/b/c" the loop makes "/a" and "/a/b". It starts searching at 1 so that the
        // leading '/' gives no empty name. Parents that exist keep their mode.
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("cannot create", errno);
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create", errno);

    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the folder test below.
    if (lstat(folder.c_str(), &st) != 0)
        return fail("cannot look at", errno);
    if (!S_ISDIR(st.st_mode))
        return fail("not a folder:", ENOTDIR);
    if (st.st_uid != geteuid())
        return fail("folder of another user:", EPERM);
    // Mode 0755 leaves 055 under the mask and is tightened; 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return fail("cannot protect", errno);
    return 1;
}
