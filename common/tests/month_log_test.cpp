/*
 * Checks the monthly log and the small text file helpers against a temporary directory. The
 * fixture redirects the path root there and freezes the clock, so file names and time stamps are
 * predictable. Results are read back from disk and compared byte for byte.
 */
#include "common/month_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths/paths.h"
#include "platform/process/clock.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MonthLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/brovan_monthlog_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        PathsSetRoot(root.string());
        // With 59.999 seconds the stamp must still say 09:07, so rounding up would show.
        LocalTime fixed{2024, 3, 5, 9, 7, 59, 999};
        ClockSetFixed(&fixed);
    }
    void TearDown() override {
        ClockSetFixed(nullptr);
        PathsSetRoot("");
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(MonthLogTest, LinesGoToTheFileOfTheMonthStampedToTheMinute) {
    fs::create_directory(root / "DATA_ZUK");
    EXPECT_EQ(MonthLog("LogIn: Ulaz u Komponente   - Operater: 47 - Ana"), 1);
    EXPECT_EQ(MonthLog(""), 1);
    EXPECT_EQ(ReadAll(root / "DATA_ZUK" / "202403.log"),
              "202403050907 - LogIn: Ulaz u Komponente   - Operater: 47 - Ana\n"
              "202403050907 - \n");
}

TEST_F(MonthLogTest, FallsBackWhenTheMonthFileCannotBeOpened) {
    fs::create_directories(root / "DATA_ZUK" / "202403.log");  // not a file one can append to
    EXPECT_EQ(MonthLog("device event"), 1);
    EXPECT_EQ(ReadAll(root / "DATA_ZUK" / "202403_l.log"), "202403050907 - device event\n");

    // Without the directory neither the month file nor its fallback can be created, so the result
    // is 0.
    fs::remove_all(root / "DATA_ZUK");
    EXPECT_EQ(MonthLog("nowhere to go"), 0);
}

TEST_F(MonthLogTest, AppendTextReportsWhatHappened) {
    // The drive path maps to notes.txt under the test root, the same file the native path reaches
    // below.
    EXPECT_EQ(FileAppendText("C:\\1ORBELAN\\notes.txt", "one"), 1);
    EXPECT_EQ(FileAppendText("C:\\1ORBELAN\\notes.txt", ""), 1);
    EXPECT_EQ(FileAppendText((root / "notes.txt").c_str(), " two"), 1);
    EXPECT_EQ(ReadAll(root / "notes.txt"), "one two");
    EXPECT_EQ(FileAppendText("C:\\1ORBELAN\\missing\\notes.txt", "x"), 0);
}

// Two limits apply: 119 characters, and the destination size less the terminator. Of 130 two-byte
// letters, 400 bytes take 119 letters (238 bytes), while 120 bytes take 59 (118), since byte 119
// would split a letter.
TEST_F(MonthLogTest, FirstLineIsBoundedAndCutBetweenCharacters) {
    struct Case {
        const char* name;
        std::string content;
        size_t destinationSize;
        std::string expected;
    };
    const std::string longLine(200, 'a');
    std::string wide;
    for (int i = 0; i < 130; ++i)
        wide += "č";
    const Case cases[] = {
        {"two lines", "first\nsecond\n", 120, "first\n"},
        {"crlf kept", "first\r\nsecond", 120, "first\r\n"},
        {"no line end", "only", 120, "only"},
        {"long line", longLine, 120, std::string(119, 'a')},
        {"small destination", "first\n", 4, "fir"},
        {"characters, not bytes", wide, 400, wide.substr(0, 119 * 2)},
        {"cut before a character", wide, 120, wide.substr(0, 59 * 2)},
        {"empty file", "", 120, ""},
    };
    for (const Case& c : cases) {
        fs::path file = root / "first.txt";
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before it is read.
        std::ofstream(file, std::ios::binary) << c.content;
        char destination[400];
        // With the buffer full of '#', a missing terminator would show up as extra characters.
        std::memset(destination, '#', sizeof destination);
        int length = FileReadFirstLine(file.c_str(), destination, c.destinationSize);
        EXPECT_EQ(std::string(destination), c.expected) << c.name;
        EXPECT_EQ(length, static_cast<int>(c.expected.size())) << c.name;
    }
    // The old text shows that a failed read still empties the destination.
    char destination[8] = "old";
    EXPECT_EQ(FileReadFirstLine("C:\\1ORBELAN\\missing.txt", destination, sizeof destination), 0);
    EXPECT_STREQ(destination, "");
}

}  // namespace
