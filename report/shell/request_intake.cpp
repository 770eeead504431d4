#include "report/shell/request_intake.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/paths/paths.h"

namespace {

std::string g_claimedPath;
std::string g_originalPath;
int (*g_remover)(const char*) = nullptr;

int RemoveFile(const std::string& path) { return (g_remover ? g_remover : ::unlink)(path.c_str()); }

std::string Head(const char* programCode) {
    char head[32];
    std::snprintf(head, sizeof head, "MIRVEX%3s", programCode ? programCode : "");
    return head;
}

// The unclaimed request files of the code, oldest first: the report code before the time in the name
// does not decide the order; names decide among requests of one second.
std::vector<std::string> PendingRequests(const char* programCode) {
    const std::string folder = RequestFolder();
    const std::string head = Head(programCode);
    constexpr std::string_view kTail = ".PRN";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        if (name.size() < head.size() + kTail.size() || !entry.is_regular_file(typeError) ||
            entry.is_symlink(typeError) ||
            !NamesEqualIgnoringCase(std::string_view(name).substr(0, head.size()), head) ||
            !NamesEqualIgnoringCase(std::string_view(name).substr(name.size() - kTail.size()), kTail)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::pair(ReportRequestNameTime(a), std::string_view(a)) <
               std::pair(ReportRequestNameTime(b), std::string_view(b));
    });
    return names;
}

// A suffix no other run uses: the process and the moment of the claim.
std::string ClaimSuffix() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ReportRequestClaimSuffix(static_cast<long>(getpid()), static_cast<long long>(now.tv_sec), now.tv_nsec);
}

// The process of a claim is gone when no process has its number, or when the one that has it now
// started after the claim (the number was given again).
bool ClaimantGone(long pid, long long claimSeconds) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return false;
    // After the name: the state (field 3) ... the start in clock ticks since boot (field 22).
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const long long ticks = std::atoll(field.c_str());
    std::ifstream boot("/proc/stat");
    long long bootSeconds = 0;
    for (std::string name; boot >> name;) {
        if (name == "btime") {
            boot >> bootSeconds;
            break;
        }
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (bootSeconds <= 0 || perSecond <= 0 || ticks <= 0)
        return false;
    // Whole seconds on both sides: a second's grace for the boot time's rounding.
    return bootSeconds + ticks / perSecond > claimSeconds + 1;
}

// A claim whose run was killed would keep its request from every later run: the claims of the code
// whose process is gone go back under their own name, or the next free one of it.
void GiveBackAbandonedClaims(const char* programCode) {
    const std::string folder = RequestFolder();
    const std::string head = Head(programCode);
    std::error_code ec;
    std::vector<std::pair<std::string, std::string>> abandoned;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string claimed = entry.path().filename().string();
        std::string name;
        long pid = 0;
        long long seconds = 0;
        std::error_code typeError;
        if (!NamesEqualIgnoringCase(std::string_view(claimed).substr(0, head.size()), head) ||
            !ParseReportRequestClaim(claimed, &name, &pid, &seconds) || !entry.is_regular_file(typeError) ||
            entry.is_symlink(typeError)) {
            continue;
        }
        if (ClaimantGone(pid, seconds))
            abandoned.emplace_back(folder + "/" + claimed, folder + "/" + name);
    }
    for (const auto& [claimed, name] : abandoned)
        MoveToFreeReportRequestName(claimed, name);
}

// Keeps the claimed file under the first free name "<original>.<mark>", ".<mark>.2", ...; the name
// it has then.
std::string KeepAside(const std::string& claimed, const std::string& original, const char* mark) {
    constexpr int kMaxKeptCopies = 99;
    for (int copy = 1; copy <= kMaxKeptCopies; ++copy) {
        const std::string kept = original + "." + mark + (copy > 1 ? StrPrintf(".%d", copy) : std::string());
        if (renameat2(AT_FDCWD, claimed.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
            return kept;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return claimed;  // no run takes its claimed name either
}

}  // namespace

int ReadReportRequest(const char* programCode, std::string* damaged) {
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    g_claimedPath.clear();
    g_originalPath.clear();
    if (damaged != nullptr) {
        damaged->clear();
    }
    const std::string folder = RequestFolder();
    GiveBackAbandonedClaims(programCode);
    for (const std::string& name : PendingRequests(programCode)) {
        const std::string original = folder + "/" + name;
        const std::string suffix = ClaimSuffix();
        const std::string claimed = original + suffix;
        if (std::rename(original.c_str(), claimed.c_str()) != 0) {
            continue;  // another run took it first
        }
        std::string message;
        if (ReadReportFile("MIRVEX", programCode, suffix.c_str(), g_reportRequest, g_dbConnection, &message) == 0) {
            continue;  // the claimed file vanished under us: nothing of it can be served
        }
        if (!message.empty()) {
            std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
            const std::string kept = KeepAside(claimed, original, "damaged");
            // The reader named the file by its claimed name, which is gone now.
            if (const size_t at = message.find(claimed); at != std::string::npos) {
                message.replace(at, claimed.size(), kept);
            }
            if (damaged != nullptr) {
                *damaged = message;
            }
            return 0;
        }
        g_originalPath = original;
        g_claimedPath = claimed;
        return 1;
    }
    return 0;
}

const std::string& ClaimedRequestPath() { return g_claimedPath; }

const std::string& ClaimedRequestOriginalPath() { return g_originalPath; }

int ReleaseReportRequest() {
    if (g_claimedPath.empty()) {
        return 1;
    }
    // Never over a file that took the name meanwhile: then under the next free name of it.
    if (MoveToFreeReportRequestName(g_claimedPath, g_originalPath).empty()) {
        return 0;
    }
    g_claimedPath.clear();
    g_originalPath.clear();
    return 1;
}

std::string SetAsideReportRequest() {
    if (g_claimedPath.empty()) {
        return {};
    }
    const std::string kept = KeepAside(g_claimedPath, g_originalPath, "failed");
    g_claimedPath.clear();
    g_originalPath.clear();
    return kept;
}

int DeleteReportRequest() {
    if (g_claimedPath.empty()) {
        return 1;
    }
    if (RemoveFile(g_claimedPath) != 0 && errno != ENOENT) {
        return 0;
    }
    g_claimedPath.clear();
    g_originalPath.clear();
    return 1;
}

int DeleteFilesByMask(const char* mask) {
    const std::string mapped = MapPath(mask != nullptr ? mask : "");
    if (mapped.empty()) {
        return 0;
    }
    glob_t found{};
    int deleted = 0;
    if (glob(mapped.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            struct stat st {};
            if (lstat(found.gl_pathv[i], &st) == 0 && !S_ISDIR(st.st_mode) && RemoveFile(found.gl_pathv[i]) == 0) {
                ++deleted;
            }
        }
    }
    globfree(&found);
    return deleted;
}

void SetRequestFileRemover(int (*remover)(const char*)) { g_remover = remover; }

RequestFileRemover RequestFileRemoverInUse() { return g_remover; }
