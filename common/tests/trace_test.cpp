/*
 * Runs the trace functions in a fresh temporary folder with the clock held still, so that a whole
 * trace file can be compared byte for byte. SetUp points the paths at that folder before a test
 * starts a trace, and TearDown undoes the steps in reverse order. The tests cover a trace that is
 * off, the line format, the move to the previous file and the closing line.
 */
#include "common/trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths/paths.h"
#include "platform/process/clock.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_trace_XXXXXX";
        // mkdtemp writes the folder name over the X's, so the pattern has to be a writable array
        // and root can be taken from it only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        PathsSetRoot(root.string());
        LocalTime fixed{2024, 3, 5, 9, 7, 5, 42};
        ClockSetFixed(&fixed);
    }
    void TearDown() override {
        // Ended first, while the folder and the fixed clock are still in place.
        TraceEnd();
        ClockSetFixed(nullptr);
        PathsSetRoot("");
        fs::remove_all(root);
    }
    fs::path root;
};

const char kHeader[] = "\n\t TRACE start on Mar 05 in 09:07:05 \n\n";

TEST_F(TraceTest, OffWritesNothingAndLeavesThePreviousFileAlone) {
    std::ofstream(root / "TRCPREV.INI") << "older run";
    TraceStart(0);
    TraceWrite("not written %d", 1);
    EXPECT_FALSE(fs::exists(root / "TRACE_MKOLMAR.INI"));
    EXPECT_EQ(ReadAll(root / "TRCPREV.INI"), "older run");
}

TEST_F(TraceTest, LinesCarryTheTimeToTheMillisecondAndOneLineFeed) {
    TraceStart(1);
    TraceWrite("RegInit, result = %d", 1);
    TraceWrite("ends in a line feed\n");
    TraceWrite("%s", "");
    EXPECT_EQ(ReadAll(root / "TRACE_MKOLMAR.INI"), std::string(kHeader) +
                                                       "09:07:05.042 : RegInit, result = 1\n"
                                                       "09:07:05.042 : ends in a line feed\n"
                                                       "09:07:05.042 : \n");
    struct stat st {};
    ASSERT_EQ(stat((root / "TRACE_MKOLMAR.INI").c_str(), &st), 0);
    // The mask 077 picks the bits of group and others: a mode of 0600 passes, 0640 does not.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(TraceTest, ASecondStartKeepsTheFirstRunAsPrevious) {
    TraceStart(1);
    TraceWrite("first run");
    TraceStart(1);
    TraceWrite("second run");
    EXPECT_EQ(ReadAll(root / "TRCPREV.INI"), std::string(kHeader) + "09:07:05.042 : first run\n");
    EXPECT_EQ(ReadAll(root / "TRACE_MKOLMAR.INI"), std::string(kHeader) + "09:07:05.042 : second run\n");
}

TEST_F(TraceTest, LongTextsAreWrittenWholeAndEndClosesTheTrace) {
    TraceStart(1);
    std::string longText(9000, 'x');
    TraceWrite("%s", longText.c_str());
    TraceEnd();
    // The expected file stops at the end line, so this write must leave no mark.
    TraceWrite("after the end");
    EXPECT_EQ(ReadAll(root / "TRACE_MKOLMAR.INI"), std::string(kHeader) + "09:07:05.042 : " + longText +
                                                       "\n\n\t TRACE end on Mar 05 in 09:07:05 \n\n");
}

}  // namespace
