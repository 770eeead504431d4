/*
 * Appends lines to log files and reads back a file's first line. MonthLog and FileAppendText both
 * end in AppendToPrivateFile, which opens, writes once and closes on each call, so nothing stays
 * open between calls. Its three-way result steers MonthLog's fallback and is folded to 1 or 0 for
 * callers.
 */
#include "common/month_log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"

int AppendToPrivateFile(const std::string& localPath, std::string_view text) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    int fd = open(localPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    ssize_t written = text.empty() ? 0 : write(fd, text.data(), text.size());
    close(fd);
    return written == static_cast<ssize_t>(text.size()) ? 1 : 0;
}

int MonthLog(const char* text) {
    // One clock reading serves both stamp and file name, so the two agree even at a month's turn.
    LocalTime now = LocalNow();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d - ", now.year, now.month, now.day, now.hour,
                  now.minute);
    char month[16];
    std::snprintf(month, sizeof month, "%04d%02d", now.year, now.month);

    std::string folder = MapPath(std::string(kRootFolderName) + "\\DATA_ZUK");
    std::string line = std::string(stamp) + (text ? text : "") + "\n";
    int result = AppendToPrivateFile(folder + "/" + month + ".log", line);
    // Only a failed open goes to the second file; after a short write part of the line may already
    // stand in the first.
    if (result < 0)
        result = AppendToPrivateFile(folder + "/" + month + "_l.log", line);
    return result == 1 ? 1 : 0;
}

int FileAppendText(const char* path, const char* text) {
    if (!path)
        return 0;
    return AppendToPrivateFile(MapPath(path), text ? text : "") == 1 ? 1 : 0;
}

int FileReadFirstLine(const char* path, char* destination, size_t destinationSize) {
    if (!destination || destinationSize == 0)
        return 0;
    destination[0] = '\0';
    if (!path)
        return 0;
    FILE* file = std::fopen(MapPath(path).c_str(), "r");
    if (!file)
        return 0;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t read = getline(&line, &capacity, file);
    std::fclose(file);
    if (read > 0) {
        std::string_view text(line, static_cast<size_t>(read));
        StrCopyBounded(destination, destinationSize, text.substr(0, Utf8PrefixBytes(text, 119)));
    }
    std::free(line);
    return static_cast<int>(std::strlen(destination));
}
