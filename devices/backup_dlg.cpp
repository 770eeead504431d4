#include "devices/backup_dlg.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kStampAndExtension = 16;  // yyyymmddhhmm.ZIP
constexpr size_t kArchivesKept = 4;

void RotateFolderOf(const std::string& archive) {
    if (archive.size() < kStampAndExtension)
        return;
    const fs::path prefix(archive.substr(0, archive.size() - kStampAndExtension));
    const fs::path folder = prefix.parent_path().empty() ? fs::path(".") : prefix.parent_path();
    const std::string namePrefix = prefix.filename().string();
    struct Entry {
        fs::path path;
        fs::file_time_type written;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.' || name.size() < namePrefix.size() + 4 ||
            name.compare(0, namePrefix.size(), namePrefix) != 0 || name.compare(name.size() - 4, 4, ".ZIP") != 0)
            continue;
        std::error_code fileError;
        if (!fs::is_regular_file(e.symlink_status(fileError)) || access(e.path().c_str(), W_OK) != 0)
            continue;
        if ((fs::status(e.path(), fileError).permissions() & fs::perms::owner_write) == fs::perms::none)
            continue;
        entries.push_back({e.path(), fs::last_write_time(e.path(), fileError)});
    }
    if (entries.size() <= kArchivesKept)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.written < b.written; });
    for (size_t i = 0; i + kArchivesKept < entries.size(); ++i)
        fs::remove(entries[i].path, ec);
}

}  // namespace

void RotateZipBackups(const std::string& sourceArchive, const std::string& targetArchive) {
    RotateFolderOf(targetArchive);
    RotateFolderOf(sourceArchive);
}
