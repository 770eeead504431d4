/*
 * Checks SettingsStore through the one file it reads and writes, in a new temporary config home
 * for each test. A test prepares the file by hand with WriteFile or through one store, then looks
 * at the result through another store or at the raw bytes with ReadAll. Stores are built inside
 * the test bodies, after SetUp has pointed BROVAN_CONFIG_HOME at the new folder. Expected files
 * are compared byte for byte, so a change in quoting, order or blank lines of the written format
 * shows up here.
 */
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CRLF and control bytes as they are on disk. A file that cannot be opened gives
// an empty text, so comparing it with expected content fails.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. When stat
// fails, the test is marked failed and the zeroed struct gives 0.
unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; afterwards it
        // holds the name of the created folder.
        char pattern[] = "/tmp/brovan_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // The old value is copied into oldHome before setenv, which may invalidate the pointer
        // getenv returned. TearDown needs it to give later tests in the same program their own
        // settings folder back.
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        hadOld = old != nullptr;
        if (old)
            oldHome = old;
        // Only the temporary folder exists at this point; config and the folders below it are left
        // for the store or WriteFile to create.
        setenv("BROVAN_CONFIG_HOME", (home / "config").c_str(), 1);
        // Follows <config home>/<root>/<program>.ini, so a test must build its stores with these
        // same two names for file to be the one they use.
        file = home / "config" / "Talvek_ZUK" / "Brovan.ini";
    }
    void TearDown() override {
        if (hadOld)
            setenv("BROVAN_CONFIG_HOME", oldHome.c_str(), 1);
        else
            unsetenv("BROVAN_CONFIG_HOME");
        fs::remove_all(home);
    }
    // Writes the bytes unchanged, including NULs, since the string carries its length. The
    // temporary stream closes at the end of the statement, so the content is in the file before a
    // store reads it.
    void WriteFile(const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    fs::path home, file;
    bool hadOld = false;
    std::string oldHome;
};

TEST_F(SettingsStoreTest, TextsAndIntegersSurviveTheRoundTrip) {
    // Each text would change if written bare or unescaped: 01 would become a number, the padding
    // would be trimmed, and a line feed would end the line.
    const std::string texts[] = {"",
                                 "01",
                                 "  padded  ",
                                 "quote \" and back\\slash",
                                 "tab\tcr\rlf\n",
                                 "bell\x07",
                                 "Upiši šifru operatera",
                                 "[not a section]",
                                 "a=b ; c"};
    const int32_t numbers[] = {0, 1, -1, 99, INT32_MAX, INT32_MIN};
    {
        // This store is gone before the second one is built, so the values read below can only
        // have come from the file.
        SettingsStore store("Talvek_ZUK", "Brovan");
        std::string error;
        for (size_t i = 0; i < std::size(texts); ++i) {
            ASSERT_EQ(store.SetString("Params", "t" + std::to_string(i), texts[i], &error), 1) << error;
        }
        for (size_t i = 0; i < std::size(numbers); ++i) {
            ASSERT_EQ(store.SetInt("Bool", "n" + std::to_string(i), numbers[i], &error), 1) << error;
        }
    }
    SettingsStore again("Talvek_ZUK", "Brovan");
    // The defaults here and in the next loop differ from every value written, so a lost value
    // cannot pass; the empty text must come back as empty, not as the default.
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(again.GetString("Params", "t" + std::to_string(i), "default"), texts[i]) << i;
    }
    for (size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(again.GetInt("Bool", "n" + std::to_string(i), 12345), numbers[i]) << i;
    }
    EXPECT_EQ(again.Problem(), "");
}

TEST_F(SettingsStoreTest, MissingValuesAndValuesOfTheOtherTypeGiveTheDefault) {
    SettingsStore store("Talvek_ZUK", "Brovan");
    ASSERT_EQ(store.SetString("Params", "Blagajna", "7"), 1);
    ASSERT_EQ(store.SetInt("Params", "BarCut", 3), 1);

    EXPECT_EQ(store.GetInt("Params", "Blagajna", 99), 99);           // a text is no integer
    EXPECT_EQ(store.GetString("Params", "BarCut", "dflt"), "dflt");  // nor an integer a text
    EXPECT_EQ(store.GetString("Params", "Missing", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("Nowhere", "Blagajna"), "");
    EXPECT_EQ(store.GetString("params", "BLAGAJNA"), "7");  // names ignore case
    // Only a text is found as one: a number or a missing value is not there, whatever default asked.
    EXPECT_EQ(store.FindString("params", "BLAGAJNA"), std::optional<std::string>("7"));
    EXPECT_EQ(store.FindString("Params", "BarCut"), std::nullopt);
    EXPECT_EQ(store.FindString("Params", "Missing"), std::nullopt);
    ASSERT_EQ(store.SetString("Params", "Empty", ""), 1);
    EXPECT_EQ(store.FindString("Params", "Empty"), std::optional<std::string>(""));
    // A write in other case replaces the existing value: section and name keep their first
    // spelling and their place in the file.
    ASSERT_EQ(store.SetString("PARAMS", "blagajna", "8"), 1);
    EXPECT_EQ(ReadAll(file), "[Params]\nBlagajna=\"8\"\nBarCut=3\nEmpty=\"\"\n");
}

TEST_F(SettingsStoreTest, FileIsTheUsersAloneAndNoTemporaryFileStays) {
    SettingsStore store("Talvek_ZUK", "Brovan");
    ASSERT_EQ(store.SetString("Params", "password", "secret"), 1);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    // Besides the settings only the lock file may remain; the new file that is renamed into place
    // must not be left under another name.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Brovan.ini" || name == "Brovan.ini.lock") << name;
    }

    // A copy that someone opened up is narrowed again when it is read.
    chmod(file.c_str(), 0644);
    SettingsStore reader("Talvek_ZUK", "Brovan");
    EXPECT_EQ(reader.GetString("Params", "password"), "secret");
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST_F(SettingsStoreTest, WritesOfTwoProgramsDoNotLoseEachOther) {
    SettingsStore mainProgram("Talvek_ZUK", "Brovan");
    SettingsStore reportProgram("Talvek_ZUK", "Brovan");
    // Makes this store read before the file exists, so what it remembers lacks Blagajna. Its later
    // write must read the file again first, or it would drop the 02 written in between.
    EXPECT_EQ(reportProgram.GetString("Params", "Blagajna", "none"), "none");
    ASSERT_EQ(mainProgram.SetString("Params", "Blagajna", "02"), 1);
    ASSERT_EQ(reportProgram.SetString("Params", "PrinterI", "P1"), 1);

    EXPECT_EQ(reportProgram.GetString("Params", "Blagajna"), "02");
    // This store last wrote before PrinterI existed, so it must notice that the file has changed
    // since.
    EXPECT_EQ(mainProgram.GetString("Params", "PrinterI"), "P1");
}

TEST_F(SettingsStoreTest, DamagedFileKeepsItsGoodValuesAndIsKeptBeforeTheFirstWrite) {
    const std::string damaged =
        "\xEF\xBB\xBF; written by hand\r\n"
        "orphan=1\r\n"
        "[Params]\r\n"
        "Blagajna=\"03\"\r\n"
        "BarCut=12abc\r\n"
        "host=\"unterminated\r\n"
        "\x01\x02garbage\r\n"
        "Touch = 1\r\n"
        "Port=99999999999\r\n"
        "[Bool]\r\n"
        "bDblRow2=0\r\n";
    WriteFile(damaged);
    SettingsStore store("Talvek_ZUK", "Brovan");
    EXPECT_NE(store.Problem().find("line 2"), std::string::npos) << store.Problem();
    EXPECT_EQ(store.GetString("Params", "Blagajna"), "03");
    EXPECT_EQ(store.GetInt("Params", "Touch", 0), 1);
    // 12abc is read as a text, not as damage, so the integer default 5 comes back; Port is
    // dropped, so it gives its default 7.
    EXPECT_EQ(store.GetInt("Params", "BarCut", 5), 5);
    EXPECT_EQ(store.GetInt("Params", "Port", 7), 7);
    EXPECT_EQ(store.GetInt("Bool", "bDblRow2", 1), 0);

    std::string error;
    ASSERT_EQ(store.SetInt("Params", "Height", 2, &error), 1) << error;
    EXPECT_EQ(ReadAll(file.string() + ".damaged"), damaged);
    // The number too large for its value was damage too: it stays in the kept copy only.
    EXPECT_EQ(ReadAll(file),
              "[Params]\nBlagajna=\"03\"\nBarCut=\"12abc\"\nTouch=1\nHeight=2\n\n[Bool]\n"
              "bDblRow2=0\n");
    EXPECT_EQ(store.Problem(), "");

    // A second damage never overwrites the copy of the first.
    WriteFile("garbage\n");
    SettingsStore later("Talvek_ZUK", "Brovan");
    ASSERT_EQ(later.SetInt("Params", "Height", 3, &error), 1) << error;
    EXPECT_EQ(ReadAll(file.string() + ".damaged"), damaged);
    EXPECT_EQ(ReadAll(file.string() + ".damaged.2"), "garbage\n");
}

// A bare whole number too large for an integer value is damage, named with its line, not a text.
TEST_F(SettingsStoreTest, BareValuesAreNumbersOrTextsAndANulOrAnOverflowIsDamage) {
    using namespace std::string_literals;
    // The defaults "-" and -1 mark what a getter did not find: a number shows "-" as text, a text
    // shows -1 as number, and a damaged line shows both.
    struct Case {
        std::string line;
        bool damaged;
        const char* text;  // what GetString gives (default "-")
        int number;        // what GetInt gives (default -1)
    };
    // The limits are tried on both sides: 2147483647 is still a number, 2147483648 is damage. The
    // s suffix keeps the NUL inside the string, where a plain literal would end at it; the last
    // case has the NUL as an escape in the file instead.
    const Case cases[] = {
        {"engine=postgresql", false, "postgresql", -1},
        {"engine =  two words  ", false, "two words", -1},
        {"engine=", false, "", -1},
        {"engine=5432", false, "-", 5432},
        {"engine=-7", false, "-", -7},
        {"engine=2147483647", false, "-", 2147483647},
        {"engine=-2147483648", false, "-", -2147483647 - 1},
        {"engine=2147483648", true, "-", -1},
        {"engine=-2147483649", true, "-", -1},
        {"engine=99999999999999999999", true, "-", -1},
        {"engine=12abc", false, "12abc", -1},
        {"engine=\"5432\"", false, "5432", -1},
        {"engine=\"post\0gres\""s, true, "-", -1},
        {"engine=post\0gres"s, true, "-", -1},
        {"engine=\"post\\x00gres\"", true, "-", -1},
    };
    for (const Case& c : cases) {
        WriteFile("[Params]\n" + c.line + "\nkept=\"yes\"\n");
        SettingsStore store("Talvek_ZUK", "Brovan");
        EXPECT_EQ(store.Problem().find("at line 2") != std::string::npos, c.damaged) << c.line << store.Problem();
        EXPECT_EQ(store.GetString("Params", "engine", "-"), c.text) << c.line;
        EXPECT_EQ(store.GetInt("Params", "engine", -1), c.number) << c.line;
        EXPECT_EQ(store.GetString("Params", "kept"), "yes") << c.line;
    }
    // A bare text is written back quoted, as every text is.
    WriteFile("[Params]\nengine=postgresql\n");
    SettingsStore store("Talvek_ZUK", "Brovan");
    ASSERT_EQ(store.SetInt("Params", "port", 5432), 1);
    EXPECT_EQ(ReadAll(file), "[Params]\nengine=\"postgresql\"\nport=5432\n");
}

TEST_F(SettingsStoreTest, UnreadableFileIsReportedAndNeverReplaced) {
    fs::create_directories(file);  // something that is no file stands in its place
    // With a file inside, the test can tell at the end that the folder was neither removed nor
    // moved aside.
    std::ofstream(file / "keep") << "x";
    SettingsStore store("Talvek_ZUK", "Brovan");
    EXPECT_NE(store.Problem(), "");
    EXPECT_EQ(store.GetInt("Params", "Trace", 0), 0);
    std::string error;
    EXPECT_EQ(store.SetInt("Params", "Trace", 1, &error), 0);
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::exists(file / "keep"));
}

TEST_F(SettingsStoreTest, RefusesNamesTheFileCannotHold) {
    SettingsStore store("Talvek_ZUK", "Brovan");
    // Each name is tried as a section and as a value name. Written as a value name, a=b would read
    // back as the name a, [x] as a section header and ;comment as a comment.
    for (const char* bad : {"", " lead", "a=b", "[x]", "new\nline", ";comment"}) {
        std::string error;
        EXPECT_EQ(store.SetInt(bad, "x", 1, &error), 0) << bad;
        EXPECT_EQ(store.SetInt("Params", bad, 1, &error), 0) << bad;
    }
    // A root of .. would put the file above the config home. Construction still succeeds; the
    // refusal shows in the failed write and in Problem.
    SettingsStore escaping("..", "Brovan");
    EXPECT_EQ(escaping.SetInt("Params", "x", 1), 0);
    EXPECT_NE(escaping.Problem(), "");
    // SetUp does not create this folder, so its absence shows that the refused writes left nothing
    // on disk.
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
