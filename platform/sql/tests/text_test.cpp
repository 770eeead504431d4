#include "platform/sql/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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

TEST(TextTest, GraphemePrefixKeepsALetterWithItsMarks) {
    struct Case {
        const char* text;
        size_t maxBytes;
        size_t maxChars;
        const char* expected;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKL\u00e9", 14, 14, "ABCDEFGHIJKL\u00e9"},   // é as one code point fits whole
        {"ABCDEFGHIJKLe\u0301", 14, 14, "ABCDEFGHIJKL"},         // e + U+0301: the e goes with its mark
        {"ABCDEFGHIJKLe\u0301", 15, 13, "ABCDEFGHIJKL"},         // 13 code points end inside the letter
        {"ABCDEFGHIJKLe\u0301", 15, 15, "ABCDEFGHIJKLe\u0301"},
        {"e\u0301\u0323x", 4, 4, ""},                            // two marks on one letter: none cut off
        {"ab\u010d", 3, 10, "ab"},                               // no code point split
        {"abc", 10, 10, "abc"},
        {"abc", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(text.substr(0, GraphemePrefixBytes(text, c.maxBytes, c.maxChars)), c.expected) << c.text;
    }
}

TEST(TextTest, VisibleTextSpellsOutWhatPrintDoesNotShow) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Eab", "Eab"},
        {"Ea\u00adb", "Ea<U+00AD>b"},             // soft hyphen
        {"E\u00e91", "E\u00e91"},                  // é as one code point
        {"Ee\u03011", "Ee<U+0301>1"},              // e + combining acute
        {"A\u200b1", "A<U+200B>1"},                // zero width space
        {"A\u00a01", "A<U+00A0>1"},                // no-break space
        {"A 1", "A 1"},
        {"A1 ", "A1<U+0020>"},                      // a blank at the end
        {"\u0161\u0110\u017e", "\u0161\u0110\u017e"},  // Croatian letters as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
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

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(TextTest, CollationOrdersGroupsOfEqualTextsInAlphabetOrder) {
    // Ascending; the texts of one group are equal to each other.
    const std::vector<std::vector<std::string>> groups = {
        {"", " ", "   "},
        {"\t"},
        {" a", " A  "},
        {"-"},
        {"!", "!  "},
        {"~"},
        {"$"},
        {"€"},
        {"0"},
        {"09"},
        {"9"},
        {"a", "A", "a "},
        {"ä", "Ä"},
        {"a b"},
        {"ab", "AB", "aB  "},
        {"abc"},
        {"c", "C"},
        {"cz"},
        {"č", "Č"},
        {"čaj", "ČAJ", "Čaj "},
        {"ć", "Ć"},
        {"d", "D"},
        {"dz"},
        {"dzz"},
        {"dŽ"},  // no digraph: a d and a Ž
        {"dž", "DŽ", "Dž", "ǆ"},
        {"dža", "DŽA"},
        {"đ", "Đ"},
        {"e", "E"},
        {"é", "É"},
        {"f"},
        {"l", "L"},
        {"l j"},
        {"lJ"},  // no digraph: an l and a J
        {"lz"},
        {"lj", "LJ", "Lj", "ǉ", "Ǉ"},
        {"lja"},
        {"ljz"},
        {"m"},
        {"n"},
        {"nJ"},
        {"nz"},
        {"nj", "NJ", "Nj"},
        {"o"},
        {"s"},
        {"ss", "SS"},
        {"ß"},
        {"st"},
        {"sz"},
        {"š", "Š"},
        {"šifra", "ŠIFRA", "Šifra   "},
        {"t"},
        {"z"},
        {"zz"},
        {"ž", "Ž"},
        {"žz"},
    };
    std::vector<std::pair<const std::string*, size_t>> all;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const std::string& t : groups[g]) {
            all.emplace_back(&t, g);
        }
    }
    for (const auto& [a, ga] : all) {
        for (const auto& [b, gb] : all) {
            const int expected = ga < gb ? -1 : ga > gb ? 1 : 0;
            EXPECT_EQ(CollateCompare(*a, *b), expected) << '"' << *a << "\" vs \"" << *b << '"';
            const int byKey = CollationKey(*a) < CollationKey(*b) ? -1 : (CollationKey(*a) > CollationKey(*b) ? 1 : 0);
            EXPECT_EQ(byKey, expected) << "keys of \"" << *a << "\" and \"" << *b << '"';
        }
    }
}

// Random texts out of pieces that meet every rule of the order: capitals, Croatian letters and
// digraphs split or whole (also of mixed case, and ž as z with a combining caron), accents,
// blanks inside and behind, digits, other letters, and broken UTF-8 (a stray byte, a cut sequence,
// over-long forms, a NUL). Pairs share a prefix of random length, so that texts differ at every
// kind of place. Grouping keys must give the comparison's answer for each pair.
TEST(TextTest, CollationKeysOrderAndGroupAsTheComparisonForRandomTexts) {
    // clang-format off
    const std::vector<std::string> pieces = {
        "a", "A", "b", "c", "C", "č", "Č", "ć", "Ć", "d", "D", "ž", "Ž", "dž", "Dž", "DŽ", "dŽ", "đ", "Đ",
        "l", "L", "j", "J", "lj", "Lj", "lJ", "LJ", "n", "N", "nj", "NJ", "nJ", "s", "š", "Š", "z", "Z",
        "e", "E", "0", "5", "9", " ", "  ", "é", "É", "e\u0301", "ß", "ǉ", "z\u030C", "\u030C", ".", "-",
        "~", "\x7f", "ä", "Ä", "ÿ", "Ÿ", "€", "😀", "\xC4", "\x80", "\xFF", "\xE0" "a", "\xC1\x8C",
        "\xC1\xAA", "\xC0\x80", std::string(1, '\0'), "\t", "\xC1", "\xE0", "\xF0", "\xF0@A", "@", "$",
        "æ", "ĳ", "ǆ", "Ǌ", "ŉ", "\x01", "\u0323", "c\u0323\u030C", "·",
    };
    // clang-format on
    std::mt19937 random(20261215);
    auto piece = [&] { return pieces[random() % pieces.size()]; };
    auto text = [&](size_t maxPieces) {
        std::string t;
        for (size_t n = random() % (maxPieces + 1); n > 0; --n) {
            t += piece();
        }
        return t;
    };
    for (int round = 0; round < 60000; ++round) {
        const std::string prefix = text(round % 3 == 0 ? 0 : 6);
        std::string a = prefix + text(4);
        std::string b = prefix + text(4);
        if (round % 5 == 0) {
            // The same text with other ASCII capitals: equal unless a digraph splits (lj into lJ).
            b = a;
            for (char& ch : b) {
                const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
                if (letter && random() % 2 == 0) {
                    ch = static_cast<char>(ch ^ 0x20);
                }
            }
        }
        if (round % 7 == 0) {
            b += std::string(random() % 3, ' ');
        }
        const int expected = Sign(CollateCompare(a, b));
        ASSERT_EQ(Sign(CollateCompare(b, a)), -expected) << testing::PrintToString(b) << " vs "
                                                          << testing::PrintToString(a);
        ASSERT_EQ(Sign(CollationKey(a).compare(CollationKey(b))), expected)
            << "keys of " << testing::PrintToString(a) << " and " << testing::PrintToString(b);
    }
}

// Every pair of Latin code points (ASCII up to Latin Extended-B, and the IPA letters after them
// that share their first UTF-8 byte) in the place where two texts differ, behind a shared part
// that may begin a digraph and before what may end one or follow as a combining mark: the
// comparison agrees with ICU's keys.
TEST(TextTest, CollationAgreesWithTheKeysForEveryPairOfLatinLetters) {
    struct Context {
        const char* prefix;
        const char* suffixA;
        const char* suffixB;
    };
    const Context contexts[] = {
        {"", "", ""},        {"l", "a", "b"}, {"d", "ž", "j"}, {"dz", "\u030C", "a"},
        {"a", "\u0301", ""}, {"", "j", "J"},  {"", "ž", "·"},  {"ll", "j", "a"},
    };
    constexpr char32_t kEnd = 0x280;  // the last two-byte form with lead byte C9
    for (const Context& context : contexts) {
        std::vector<std::string> textsA;
        std::vector<std::string> textsB;
        std::vector<std::string> keysA;
        std::vector<std::string> keysB;
        for (char32_t c = 0; c < kEnd; ++c) {
            std::string a = context.prefix;
            AppendUtf8(a, c);
            std::string b = a + context.suffixB;
            a += context.suffixA;
            keysA.push_back(CollationKey(a));
            keysB.push_back(CollationKey(b));
            textsA.push_back(std::move(a));
            textsB.push_back(std::move(b));
        }
        for (size_t i = 0; i < kEnd; ++i) {
            for (size_t j = 0; j < kEnd; ++j) {
                ASSERT_EQ(Sign(CollateCompare(textsA[i], textsB[j])), Sign(keysA[i].compare(keysB[j])))
                    << testing::PrintToString(textsA[i]) << " vs " << testing::PrintToString(textsB[j]);
            }
        }
    }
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
