#include "platform/settings/testing/settings_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/testing/program_state.h"

namespace settings_testing {

std::string MakeTempFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

namespace {

namespace fs = std::filesystem;

std::string g_home;

class SettingsHome : public ::testing::Environment {
public:
    void SetUp() override {
        g_home = MakeTempFolder("brovan-config-");
        ::setenv("BROVAN_CONFIG_HOME", g_home.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(g_home, ignored);
        g_home.clear();
    }
};

[[maybe_unused]] const auto* const kHome = ::testing::AddGlobalTestEnvironment(new SettingsHome);

// One folder or file below the settings folder; a folder has no content.
struct Entry {
    bool folder = false;
    fs::perms perms = fs::perms::none;
    std::string content;
};

std::map<fs::path, Entry> Entries(const fs::path& home) {
    std::map<fs::path, Entry> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(home, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        Entry entry{fs::is_directory(status), status.permissions(), {}};
        if (fs::is_regular_file(status)) {
            std::ifstream in(it->path(), std::ios::binary);
            entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries.emplace(it->path(), std::move(entry));
    }
    return entries;
}

// The program-wide settings file lies in the one folder of the test program: what a test wrote
// there is taken away before the next one, as a program of its own would never have seen it. A file
// is written anew under a new name and renamed, so that a store reading it sees it changed.
program_state::Restore SaveSettingsFiles() {
    if (g_home.empty()) {
        return [] {};
    }
    return [home = g_home, saved = Entries(g_home)] {
        const std::map<fs::path, Entry> now = Entries(home);
        std::error_code ignored;
        for (const auto& [path, entry] : now) {
            const auto was = saved.find(path);
            if (was == saved.end() || was->second.folder != entry.folder) {
                fs::remove_all(path, ignored);
            }
        }
        for (const auto& [path, entry] : saved) {
            const auto is = now.find(path);
            const bool same = is != now.end() && is->second.folder == entry.folder;
            if (entry.folder) {
                fs::create_directory(path, ignored);
            } else if (!same || is->second.content != entry.content) {
                const fs::path temp = path.string() + ".restored";
                std::ofstream(temp, std::ios::binary | std::ios::trunc) << entry.content;
                fs::rename(temp, path, ignored);
            }
            if (!same || is->second.perms != entry.perms) {
                fs::permissions(path, entry.perms, ignored);
            }
        }
    };
}

[[maybe_unused]] const bool kRegistered = program_state::RegisterProgramState(&SaveSettingsFiles);

}  // namespace

}  // namespace settings_testing
