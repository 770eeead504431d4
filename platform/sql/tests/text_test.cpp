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

// The collation in its plainest form, the reference its faster comparison is held to: the whole
// weight sequence of each text built first, then compared.
int ReferenceCompare(std::string_view a, std::string_view b) {
    auto weights = [](std::string_view text) {
        text = RightTrimBlanks(text);
        std::vector<char32_t> cps;
        for (size_t pos = 0; pos < text.size();) {
            cps.push_back(FoldCase(DecodeUtf8(text, pos)));
        }
        auto letter = [](char l, int variant) { return 0x2000 + static_cast<char32_t>(l - 'a') * 8 + variant; };
        std::vector<char32_t> w;
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            const char32_t next = i + 1 < cps.size() ? cps[i + 1] : 0;
            if (c == U'd' && next == U'\u017E') {
                w.push_back(letter('d', 2));
                ++i;
            } else if ((c == U'l' || c == U'n') && next == U'j') {
                w.push_back(letter(static_cast<char>(c), 2));
                ++i;
            } else if (c >= U'a' && c <= U'z') {
                w.push_back(letter(static_cast<char>(c), 0));
            } else if (c == U'\u010D') {
                w.push_back(letter('c', 2));
            } else if (c == U'\u0107') {
                w.push_back(letter('c', 4));
            } else if (c == U'\u0111') {
                w.push_back(letter('d', 4));
            } else if (c == U'\u0161') {
                w.push_back(letter('s', 2));
            } else if (c == U'\u017E') {
                w.push_back(letter('z', 2));
            } else if (c >= U'0' && c <= U'9') {
                w.push_back(0x1000 + (c - U'0'));
            } else if (c < 0x80) {
                w.push_back(0x100 + c);
            } else {
                w.push_back(0x10000 + c);
            }
        }
        return w;
    };
    const std::vector<char32_t> wa = weights(a);
    const std::vector<char32_t> wb = weights(b);
    if (wa == wb) {
        return 0;
    }
    return std::lexicographical_compare(wa.begin(), wa.end(), wb.begin(), wb.end()) ? -1 : 1;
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
        {"!", "!  "},
        {"0"},
        {"09"},
        {"9"},
        {"a", "A", "a "},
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
        {"dž", "DŽ", "Dž", "dŽ"},
        {"dža", "DŽA"},
        {"đ", "Đ"},
        {"e"},
        {"l", "L"},
        {"lz"},
        {"lj", "LJ", "Lj", "lJ"},
        {"lja"},
        {"ljz"},
        {"m"},
        {"n"},
        {"nz"},
        {"nj", "NJ", "Nj"},
        {"o"},
        {"s"},
        {"sz"},
        {"š", "Š"},
        {"šifra", "ŠIFRA", "Šifra   "},
        {"t"},
        {"z"},
        {"zz"},
        {"ž", "Ž"},
        {"žz"},
        {"ß"},
        {"ä", "Ä"},
        {"€"},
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
        }
    }
}

// Random texts out of pieces that meet every rule of the order: capitals, Croatian letters and
// digraphs split or whole, blanks inside and behind, digits, other Latin letters, and broken UTF-8
// (a stray byte, a cut sequence, over-long forms of letters that begin digraphs, a NUL). Pairs share a prefix of
// random length, so that the comparison starts to differ at every kind of place.
TEST(TextTest, CollationOrderIsTheReferenceOrderForRandomTexts) {
    const std::vector<std::string> pieces = {
        "a", "A", "b", "c", "C", "č", "Č", "ć", "Ć", "d", "D", "ž", "Ž", "dž", "Dž", "DŽ", "đ", "Đ",
        "l", "L", "j", "J", "lj", "Lj", "n", "N", "nj", "NJ", "s", "š", "Š", "z", "Z", "e", "E",
        "0", "5", "9", " ", "  ", ".", "-", "~", "\x7f", "ä", "Ä", "ÿ", "Ÿ", "ß", "€", "😀",
        "\xC4", "\x80", "\xFF", "\xE0" "a", "\xC1\x8C", "\xC1\xAA", "\xC0\x80", std::string(1, '\0'), "\t",
        "\xC1", "\xE0", "\xF0", "\xF0@A", "\xF0@A$", "\xF0@A,", "@", "$",
    };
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
            // The same text with other ASCII capitals: equal unless a folded letter differs.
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
        const int expected = ReferenceCompare(a, b);
        ASSERT_EQ(Sign(CollateCompare(a, b)), expected) << testing::PrintToString(a) << " vs "
                                                         << testing::PrintToString(b);
        ASSERT_EQ(Sign(CollateCompare(b, a)), -expected) << testing::PrintToString(b) << " vs "
                                                          << testing::PrintToString(a);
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
