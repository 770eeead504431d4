#include "devices/backup_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(RotateZipBackups, KeepsTheFourNewestOfTheSamePrefixInBothFolders) {
    char pattern[] = "/tmp/brovan_rotate_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path source = fs::path(pattern) / "bkp", target = fs::path(pattern) / "sbackup";
    fs::create_directories(source);
    fs::create_directories(target);
    const auto now = fs::file_time_type::clock::now();
    auto make = [&](const fs::path& folder, const std::string& name, int ageMinutes) {
        std::ofstream(folder / name) << name;
        fs::last_write_time(folder / name, now - std::chrono::minutes(ageMinutes));
    };
    for (const fs::path& folder : {source, target}) {
        // Names sort one way, write times the other: the times decide.
        for (int i = 1; i <= 5; ++i)
            make(folder, "SRV_kolmar_20261214100" + std::to_string(i) + ".ZIP", i);
        make(folder, "SRV_other_202601010000.ZIP", 100);
        make(folder, "SRV_kolmar_202501010000.ZIP.txt", 100);
    }
    make(target, "SRV_kolmar_202401010000.ZIP", 200);
    fs::permissions(target / "SRV_kolmar_202401010000.ZIP", fs::perms::owner_read);
    make(source, ".SRV_kolmar_202401010000.ZIP", 200);

    const std::string name = "SRV_kolmar_202612141001.ZIP";
    RotateZipBackups((source / name).string(), (target / name).string());

    const std::set<std::string> kept = {"SRV_kolmar_202612141001.ZIP", "SRV_kolmar_202612141002.ZIP",
                                        "SRV_kolmar_202612141003.ZIP", "SRV_kolmar_202612141004.ZIP",
                                        "SRV_other_202601010000.ZIP", "SRV_kolmar_202501010000.ZIP.txt"};
    std::set<std::string> inTarget = kept, inSource = kept;
    inTarget.insert("SRV_kolmar_202401010000.ZIP");
    inSource.insert(".SRV_kolmar_202401010000.ZIP");
    EXPECT_EQ(Names(target), inTarget);
    EXPECT_EQ(Names(source), inSource);

    // Exactly four: nothing goes.
    RotateZipBackups((source / name).string(), (target / name).string());
    EXPECT_EQ(Names(source), inSource);
    fs::permissions(target / "SRV_kolmar_202401010000.ZIP", fs::perms::owner_all);
    fs::remove_all(pattern);
}

}  // namespace
