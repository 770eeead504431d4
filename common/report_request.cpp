#include "common/report_request.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/text.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

ReportRequest g_reportRequest{};

namespace {

constexpr int kLineCount = 31;

struct Field {
    char* text;
    size_t size;
};

// A line's value ends at its first CR or LF.
std::string_view ValueOf(std::string_view line) {
    return line.substr(0, line.find_first_of("\r\n"));
}

// Lines 4 and 5 go into the connection whole or not at all: the host fits its field without a control
// character; the database is a plain name, which the connect takes in the data folder (a path, or a
// name cut to its field, would open another database). An empty line changes nothing.
bool ConnectionLineFits(int line, std::string_view value, const DbConnection& connection) {
    if (value.empty())
        return true;
    if (line == 4)
        return value.size() < sizeof connection.host &&
               std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (line == 5)
        return IsPlainName(value, sizeof connection.database - 1);
    return true;
}

// The field of a file line; lines 4 and 5 belong to the connection and have none.
Field FieldOfLine(ReportRequest& r, int line) {
    switch (line) {
        case 1:
            return {r.programCode, sizeof r.programCode};
        case 2:
            return {r.reportCode, sizeof r.reportCode};
        case 3:
            return {r.filePath, sizeof r.filePath};
        case 6:
            return {r.dateFrom, sizeof r.dateFrom};
        case 7:
            return {r.dateTo, sizeof r.dateTo};
        case 8:
            return {r.key1, sizeof r.key1};
        case 9:
            return {r.key2, sizeof r.key2};
        case 10:
            return {r.title, sizeof r.title};
        case 22:
            return {r.operatorName, sizeof r.operatorName};
        case 23:
            return {r.operatorId, sizeof r.operatorId};
        case 24:
            return {r.serverDate, sizeof r.serverDate};
        case 25:
            return {r.costCentre, sizeof r.costCentre};
        case 26:
            return {r.costCentreName, sizeof r.costCentreName};
        case 27:
            return {r.firmCode, sizeof r.firmCode};
        case 28:
            return {r.firmName, sizeof r.firmName};
        case 29:
            return {r.firmLine2, sizeof r.firmLine2};
        case 30:
            return {r.finalFlag, sizeof r.finalFlag};
        case 31:
            return {r.printMode, sizeof r.printMode};
        default:
            if (line >= 11 && line <= 21)
                return {r.param[line - 11], sizeof r.param[0]};
            return {nullptr, 0};
    }
}

}  // namespace

char* ReportRequestLine(int number) {
    static char none[1];
    none[0] = '\0';
    // Only the lines of the request's own fields (6 to 24); the others are the file's frame.
    char* text = number >= 6 && number <= 24 ? FieldOfLine(g_reportRequest, number).text : nullptr;
    return text != nullptr ? text : none;
}

namespace {

// A field's text as a line holds it: within the field, and never past a line end of its own.
std::string LineText(const char* text, size_t size) {
    size_t length = strnlen(text, size);
    std::string_view view(text, length);
    return std::string(view.substr(0, view.find_first_of("\r\n")));
}

// Codes name files and programs: letters and digits only, so nothing can reach another folder.
bool IsPlainCode(const char* code, size_t maxLength) {
    size_t length = code ? strnlen(code, maxLength + 1) : 0;
    if (length == 0 || length > maxLength)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = code[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

std::string Padded3(const char* code) {
    char text[32];
    std::snprintf(text, sizeof text, "%3s", code);
    return text;
}

constexpr int kMaxSameNameRequests = 999;
constexpr std::string_view kExtension = ".PRN";
constexpr std::string_view kClaimMark = ".run";

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name without its ".PRN" and counter.
std::string_view NameStem(std::string_view name) {
    name.remove_suffix(std::min(name.size(), kExtension.size()));
    const size_t counter = name.rfind('_');
    if (counter != std::string_view::npos && name.size() - counter == 4 && AllDigits(name.substr(counter + 1)))
        name = name.substr(0, counter);
    return name;
}

// Writes the request under a name the report program does not look for, then gives it the first
// free name of path without replacing another request. The name taken; empty when nothing could be
// written.
std::string WriteRequestFile(const std::string& path, const std::string& text) {
    std::string temp = path.substr(0, path.rfind('/') + 1) + "." + path.substr(path.rfind('/') + 1) + ".new";
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt)
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {};
    bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    whole = close(fd) == 0 && whole;
    std::string name = whole ? MoveToFreeReportRequestName(temp, path) : std::string();
    if (name.empty())
        unlink(temp.c_str());
    return name;
}

}  // namespace

std::string ReportRequestFileName(const char* programCode, const char* reportCode, const LocalTime& t) {
    char name[96];
    std::snprintf(name, sizeof name, "MIRVEX%3s%3s%04d%02d%02d%02d%02d%02d.PRN", programCode, reportCode,
                  t.year, t.month, t.day, t.hour, t.minute, t.second);
    return name;
}

// A second request of the same codes and second takes the name with "_NNN" before ".PRN", which the
// mask still matches and which sorts after the first, so both are served in the order written.
std::string ReportRequestNameWithCounter(const std::string& name, int counter) {
    if (counter == 0)
        return name;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%03d", counter);
    return std::string(NameStem(name)) + suffix + name.substr(name.size() - kExtension.size());
}

std::string_view ReportRequestNameTime(std::string_view name) {
    constexpr size_t kDigits = 14;
    name = NameStem(name);
    return name.size() >= kDigits && AllDigits(name.substr(name.size() - kDigits)) ? name.substr(name.size() - kDigits)
                                                                                   : std::string_view();
}

std::string MoveToFreeReportRequestName(const std::string& from, const std::string& name) {
    for (int counter = 0; counter <= kMaxSameNameRequests; ++counter) {
        const std::string free = counter == 0 ? name : ReportRequestNameWithCounter(name, counter);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, free.c_str(), RENAME_NOREPLACE) == 0)
            return free;
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::string ReportRequestClaimSuffix(long pid, long long seconds, long nanoseconds) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%s%ld-%lld%09ld", std::string(kClaimMark).c_str(), pid, seconds,
                  nanoseconds);
    return suffix;
}

bool ParseReportRequestClaim(std::string_view claimed, std::string* name, long* pid, long long* seconds) {
    const size_t mark = claimed.rfind(kClaimMark);
    if (mark == std::string_view::npos || mark < kExtension.size() ||
        !NamesEqualIgnoringCase(claimed.substr(mark - kExtension.size(), kExtension.size()), kExtension))
        return false;
    const std::string_view claim = claimed.substr(mark + kClaimMark.size());
    const size_t dash = claim.find('-');
    if (dash == std::string_view::npos || !AllDigits(claim.substr(0, dash)) || !AllDigits(claim.substr(dash + 1)) ||
        dash > 9)
        return false;
    const std::string_view moment = claim.substr(dash + 1);
    if (moment.size() <= 9)
        return false;
    *name = std::string(claimed.substr(0, mark));
    *pid = std::strtol(std::string(claim.substr(0, dash)).c_str(), nullptr, 10);
    if (seconds != nullptr)
        *seconds = std::strtoll(std::string(moment.substr(0, moment.size() - 9)).c_str(), nullptr, 10);
    return *pid > 0;
}

std::string ReportRequestText(const ReportRequest& request, const DbConnection& connection) {
    ReportRequest& r = const_cast<ReportRequest&>(request);
    std::string text;
    for (int line = 1; line <= kLineCount; ++line) {
        if (line == 4)
            text += LineText(connection.host, sizeof connection.host);
        else if (line == 5)
            text += LineText(connection.database, sizeof connection.database);
        else
            text += LineText(FieldOfLine(r, line).text, FieldOfLine(r, line).size);
        text += "\r\n";
    }
    return text;
}

int WriteReportRequest(ReportRequest& request, const DbConnection& connection,
                       const std::string& helpFolder, std::string* message) {
    auto fail = [&](const std::string& text) {
        TraceWrite("WriteReportRequest: %s", text.c_str());
        if (message)
            *message = text;
        return 0;
    };
    if (!IsPlainCode(request.programCode, 3) ||
        !IsPlainCode(request.reportCode, sizeof request.reportCode - 1)) {
        return fail("Neispravan zahtjev za ispis: kod programa \"" + LineText(request.programCode, 11) +
                    "\", kod izvještaja \"" + LineText(request.reportCode, 11) + "\"");
    }
    std::string folderError;
    std::string folder = RequestFolder();
    std::string path =
        folder + "/" + ReportRequestFileName(request.programCode, request.reportCode, LocalNow());
    StrCopyBounded(request.filePath, sizeof request.filePath, path);
    std::string written;
    if (EnsurePrivateFolder(folder, &folderError)) {
        // The name with a counter is known only once the file has it; line 3 of such a file keeps the
        // name without it, and the readers take the name from the folder.
        written = WriteRequestFile(path, ReportRequestText(request, connection));
        if (!written.empty() && written != path) {
            StrCopyBounded(request.filePath, sizeof request.filePath, written);
        }
    }

    std::string program = helpFolder + "/mirvex" + Padded3(request.programCode);
    std::string startError;
    bool started = StartDetached({program}, &startError) > 0;
    if (written.empty()) {
        return fail("Zahtjev za ispis nije zapisan: " + path +
                    (folderError.empty() ? "" : " (" + folderError + ")"));
    }
    if (!started) {
        return fail("Program za ispis se ne može pokrenuti: " + startError +
                    "\nZahtjev ostaje spremljen za sljedeće pokretanje programa.");
    }
    TraceWrite("WriteReportRequest: %s", request.filePath);
    return 1;
}

int WriteReportRequest(std::string* message) {
    return WriteReportRequest(g_reportRequest, g_dbConnection, HelpFolder(), message);
}

int ReadReportFile(const char* prefix, const char* programCode, const char* extension, ReportRequest& request,
                   DbConnection& connection, std::string* message) {
    std::memset(&request, 0, sizeof request);
    const std::string head = std::string(prefix ? prefix : "") + Padded3(programCode ? programCode : "");
    const std::string tail = extension ? extension : "";

    std::string folder = RequestFolder();
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name.size() < head.size() + tail.size() ||
                !NamesEqualIgnoringCase(name.substr(0, head.size()), head) ||
                !NamesEqualIgnoringCase(name.substr(name.size() - tail.size()), tail)) {
                continue;
            }
            struct stat st {};
            std::string full = folder + "/" + std::string(name);
            if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names.emplace_back(name);
        }
        closedir(dir);
    }
    if (names.empty())
        return 0;
    std::string path = folder + "/" + *std::min_element(names.begin(), names.end());
    StrCopyBounded(request.filePath, sizeof request.filePath, path);

    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!file) {
        if (fd >= 0)
            close(fd);
        return 1;
    }
    // Lines are read whole, however long, so a long line never shifts the lines after it.
    std::vector<std::string> lines;
    char* buffer = nullptr;
    size_t capacity = 0;
    for (ssize_t length; (length = getline(&buffer, &capacity, file)) >= 0;) {
        if (lines.size() < static_cast<size_t>(kLineCount))
            lines.emplace_back(buffer, static_cast<size_t>(length));
    }
    std::free(buffer);
    std::fclose(file);
    // A damaged file is not used at all: a field cut from it could reach the connection.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!Utf8Valid(lines[i]) || lines[i].find('\0') != std::string::npos ||
            !ConnectionLineFits(static_cast<int>(i + 1), ValueOf(lines[i]), connection)) {
            const std::string text =
                "Datoteka " + path + " je oštećena (redak " + std::to_string(i + 1) + ") i nije upotrijebljena !!!";
            TraceWrite("ReadReportFile: %s", text.c_str());
            if (message)
                *message = text;
            return 1;
        }
    }
    for (int line = 1; line <= static_cast<int>(lines.size()); ++line) {
        const std::string_view text = ValueOf(lines[static_cast<size_t>(line - 1)]);
        if (text.empty() || line == 3)
            continue;
        if (line == 4)
            StrCopyBounded(connection.host, sizeof connection.host, text);
        else if (line == 5)
            StrCopyBounded(connection.database, sizeof connection.database, text);
        else
            StrCopyBounded(FieldOfLine(request, line).text, FieldOfLine(request, line).size, text);
    }
    return 1;
}

int ReadReplyFile(const char* programCode, std::string* message) {
    return ReadReportFile("DATA", programCode, ".DAT", g_reportRequest, g_dbConnection, message);
}
