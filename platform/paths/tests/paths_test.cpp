/*
 * Checks the path mapping, the sources of the root and program folders, the making of private
 * folders and the rule for plain names. The mapping tests run on fixed override folders that need
 * not exist, since mapping only builds strings. The private folder tests work on real folders
 * below a temporary one, because modes and links have to come from the file system.
 */
#include "platform/paths/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sets both overrides before each test and clears them after it, so the expected paths do not
// depend on the machine and no override reaches the next test.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PathsSetRoot("/data/brovan");
        PathsSetProgramFolder("/opt/brovan/bin");
    }
    void TearDown() override {
        PathsSetRoot("");
        PathsSetProgramFolder("");
    }
};

struct MapCase {
    const char* windowsPath;
    const char* expected;
};

TEST_F(PathsTest, MapsEveryKindOfSystemPath) {
    // Absolute paths return before the split into parts, which is why "/srv/backup/../zuk" keeps
    // its ".." while the same part after a drive or in a relative name empties the result.
    const MapCase cases[] = {
        {"C:\\1ORBELAN", "/data/brovan"},
        {"C:\\1ORBELAN\\", "/data/brovan"},
        {"C:\\1ORBELAN\\DATA_ZUK", "/data/brovan/DATA_ZUK"},
        {"c:\\1orbelan\\DATA_ZUK\\202403.log", "/data/brovan/DATA_ZUK/202403.log"},
        {"C:\\1ORBELAN\\TRACE_MKOLMAR.INI", "/data/brovan/TRACE_MKOLMAR.INI"},
        {"C:\\1ORBELAN\\QP07.PRN", "/data/brovan/QP07.PRN"},
        {"C:\\1ORBELAN\\MIRVEXzuk  220240305090700.PRN", "/data/brovan/MIRVEXzuk  220240305090700.PRN"},
        {"C:\\1ORBELAN\\HELP", "/opt/brovan/bin/help"},
        {"C:\\1ORBELAN\\help\\Temeljnice.doc", "/opt/brovan/bin/help/Temeljnice.doc"},
        {"C:\\1ORBELAN\\rvncsvr\\ChgVNCFile.log", "/data/brovan/rvncsvr/ChgVNCFile.log"},
        {"C:\\1ORBELAN\\.\\DATA_ZUK\\\\x.txt", "/data/brovan/DATA_ZUK/x.txt"},
        {"C:\\Program Files\\x97viewer\\WordView.exe",
         "/data/brovan/drive_c/Program Files/x97viewer/WordView.exe"},
        {"D:\\Backup\\ZUK.7z", "/data/brovan/drive_d/Backup/ZUK.7z"},
        {"QP01.PRN", "/data/brovan/QP01.PRN"},
        {"/opt/brovan/bin\\help\\mirvex002", "/opt/brovan/bin/help/mirvex002"},
        {"/srv/backup/../zuk", "/srv/backup/../zuk"},
        {"C:\\1ORBELAN\\..\\etc\\passwd", ""},
        {"..\\x", ""},
        {"", ""},
    };
    for (const MapCase& c : cases) {
        // The path is printed because a failed EXPECT does not stop the loop, and the line number
        // alone would not tell which row failed.
        EXPECT_EQ(MapPath(c.windowsPath), c.expected) << "path: " << c.windowsPath;
    }
}

TEST_F(PathsTest, RootComesFromEnvironmentWhenNotOverridden) {
    // The override from SetUp would win over the environment, so it has to go first.
    PathsSetRoot("");
    const char* oldRoot = std::getenv("BROVAN_ROOT");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned.
    // Afterwards the old pointers only tell whether a variable was set.
    std::string keepRoot = oldRoot ? oldRoot : "", keepData = oldData ? oldData : "";

    setenv("BROVAN_ROOT", "/r/brovan/", 1);
    EXPECT_EQ(RootFolder(), "/r/brovan");
    // Each variable hides the ones after it, so it must be unset before the next source can be
    // seen.
    unsetenv("BROVAN_ROOT");
    setenv("XDG_DATA_HOME", "/x/share", 1);
    EXPECT_EQ(RootFolder(), "/x/share/brovan");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RootFolder(), std::string(std::getenv("HOME")) + "/.local/share/brovan");

    // Both variables are unset by now, so one that was not set at the start simply stays that way.
    if (oldRoot)
        setenv("BROVAN_ROOT", keepRoot.c_str(), 1);
    if (oldData)
        setenv("XDG_DATA_HOME", keepData.c_str(), 1);
}

TEST(ExecutableFolder, IsTheFolderOfThisTestProgram) {
    PathsSetProgramFolder("");
    fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ExecutableFolder(), self.parent_path().string());
    EXPECT_EQ(HelpFolder(), self.parent_path().string() + "/help");
}

class PrivateFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and is copied to base only afterwards.
        char pattern[] = "/tmp/brovan_paths_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
    }
    void TearDown() override { fs::remove_all(base); }
    static unsigned Mode(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(lstat(p.c_str(), &st), 0);
        // The mask keeps the set-id and sticky bits too, so comparing with 0700 also shows that
        // none of them is set.
        return st.st_mode & 07777;
    }
    fs::path base;
};

TEST_F(PrivateFolderTest, CreatesMissingFoldersOnlyForTheUser) {
    std::string error;
    fs::path folder = base / "a" / "b";
    ASSERT_EQ(EnsurePrivateFolder(folder.string(), &error), 1) << error;
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(base / "a"), 0700u);
}

TEST_F(PrivateFolderTest, TightensAnOpenFolder) {
    fs::path folder = base / "open";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask, for example to 0755 with 022; chmod sets the full 0777.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    std::string error;
    ASSERT_EQ(EnsurePrivateFolder(folder.string(), &error), 1) << error;
    EXPECT_EQ(Mode(folder), 0700u);
}

TEST_F(PrivateFolderTest, RefusesWhatIsNoRealFolder) {
    fs::path file = base / "file";
    std::ofstream(file) << "x";
    fs::path link = base / "link";
    // The link leads to a real folder of the same user, so only a check of the link itself can
    // refuse it.
    fs::create_directory(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", link);

    for (const fs::path& p : {file, link}) {
        std::string error;
        EXPECT_EQ(EnsurePrivateFolder(p.string(), &error), 0) << p;
        EXPECT_FALSE(error.empty()) << p;
    }
}

// A plain name stands alone in its folder and on a program's command line.
TEST(PlainNames, RefuseWhatLeavesTheFolderHidesOrReadsAsAnOption) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Lengths 255 and 256 stand on either side of the default bound. "x.." is refused because ".."
    // may not occur anywhere in a name.
    const Case cases[] = {
        {"01", true},
        {"SRV-1", true},
        {"DKOLMAR2026", true},
        {"srv.local", true},
        {"a b", true},
        {" x", true},
        {std::string(255, 'n'), true},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"..", false},
        {"x..", false},
        {"", false},
        {" ", false},
        {"   ", false},
        {".", false},
        {".srv", false},
        {"-", false},
        {"-x", false},
        {"--dbname=other", false},
        {"a\nb", false},
        {"a\tb", false},
        {"\t", false},
        {"a\x7f", false},
        {std::string(256, 'n'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainName(c.name), c.plain) << "[" << c.name << "]";
    // The name has 11 characters, one more than allowed here.
    EXPECT_FALSE(IsPlainName("DKOLMAR2026", 10)) << "longer than the bound given";
}

}  // namespace
