#include "platform/sql/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sql {
namespace {

TEST(TextTest, CopyTextNeverCutsACharacterNorOverflows) {
    struct Case {
        const char* text;
        size_t destSize;
        size_t maxChars;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 4, 100, "abc"},
        {"ČĆĐŠŽ", 5, 100, "ČĆ"},     // 2 bytes each: a third would need bytes 5 and 6
        {"ČĆĐŠŽ", 20, 3, "ČĆĐ"},    // width in characters
        {"aČ", 3, 100, "a"},          // the Č would be cut in half
        {"", 4, 100, ""},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::memset(buf, 'x', sizeof buf);
        CopyText(buf, c.destSize, c.text, c.maxChars);
        EXPECT_STREQ(buf, c.expected) << c.text;
        EXPECT_EQ(buf[c.destSize], 'x') << "wrote past the buffer for " << c.text;
    }
}

TEST(TextTest, Utf8FixTailDropsAHalfCharacter) {
    char text[] = "ab\xC4";  // first byte of Č
    Utf8FixTail(text);
    EXPECT_STREQ(text, "ab");
}

TEST(TextTest, CollationIgnoresCaseAndTrailingBlanksAndOrdersCroatianLetters) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Šifra", "šIFRA", 0},     {"ČĆĐŠŽ", "čćđšž", 0}, {"abc  ", "ABC", 0},   {"abc", " abc", 1},
        {"c", "č", -1},            {"č", "ć", -1},         {"ć", "d", -1},        {"d", "dž", -1},
        {"dž", "đ", -1},           {"đ", "e", -1},         {"lopta", "ljubav", -1}, {"s", "š", -1},
        {"š", "t", -1},            {"z", "ž", -1},         {"1", "a", -1},        {"ab", "abc", -1},
        {"c", "ć", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollateCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CollateCompare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(TextTest, FoldedTextIsOneForTextsTheCollationTakesForEqual) {
    EXPECT_EQ(FoldedText("ČAJ Šljiva ŽITO Đ"), "čaj šljiva žito đ");
    EXPECT_EQ(FoldedText("čaj"), FoldedText("ČaJ"));
    EXPECT_NE(FoldedText("čaj"), FoldedText("caj"));
}

TEST(TextTest, LikeFoldedMatchesPatternsIgnoringCase) {
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    };
    const Case cases[] = {
        {"Čokolada", "čok%", true}, {"ČOKOLADA", "%lad_", true}, {"Čokolada", "cok%", false},
        {"abc", "a_c", true},       {"abc", "a_", false},        {"", "%", true},
        {"mlijeko", "%IJE%", true}, {"abc", "abcd", false},
        // A '%' or '_' in the text is still matched by the pattern's wildcard.
        {"50% popust", "50%", true}, {"a%b", "_%", true},        {"x%y%z", "x%z", true},
        {"50% popust", "50", false}, {"a_b", "a%", true},
        // A backslash is an ordinary character, never an escape.
        {"A\\BC", "a\\b%", true}, {"ABC normal", "A\\B%", false}, {"Back\\", "back\\", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LikeFolded(c.text, c.pattern), c.expected) << c.text << " LIKE " << c.pattern;
    }
}

}  // namespace
}  // namespace sql
