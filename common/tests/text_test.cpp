/*
 * Table-driven checks of the text helpers, from trimming and searching to number texts, word
 * lists, hex bytes, paths and files. Helpers that edit their argument mostly go through
 * RunInPlace, which copies the input into a writable buffer, passes on its capacity and compares
 * both the return value and the text left behind. Several that write elsewhere get a destination
 * holding old text, so an empty result must really be written. Positions and widths count letters,
 * while capacities count bytes including the terminator.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Runs an in-place helper on a copy of the input in a buffer of the given capacity.
struct InPlaceCase {
    const char* name;
    const char* input;
    // Takes the buffer and its capacity. Helpers without a result are wrapped to return 0, so one
    // table serves them all.
    std::function<int(char*, size_t)> run;
    const char* wantText;
    int wantResult;
};

void RunInPlace(const InPlaceCase& c, size_t cap = 64) {
    SCOPED_TRACE(c.name);
    // The fill leaves no zero byte within the capacity, so the text ends there only where the copy
    // or the helper wrote a terminator.
    std::string buffer(cap, '#');
    StrCopyBounded(buffer.data(), cap, c.input);
    EXPECT_EQ(c.run(buffer.data(), cap), c.wantResult);
    EXPECT_STREQ(buffer.c_str(), c.wantText);
}

auto Trim(int mode) {
    return [mode](char* t, size_t) {
        StrTrim(t, mode);
        return 0;
    };
}
auto TrimBy(const char* mode) {
    return [mode](char* t, size_t) { return StrTrimBy(t, mode) == t ? 0 : -1; };
}

// In StrTrim, mode 0 clears blanks and tabs on both sides, 2 only in front, and 5 does nothing;
// mode 1 leaves one blank of three. StrTrimBy goes by letter, and its R also cuts line ends but
// stops at a tab.
TEST(TextTest, TrimsAndBlankTests) {
    const InPlaceCase cases[] = {
        {"mode 1 keeps one of three blanks", "   ", Trim(1), " ", 0},
        {"mode 0 empties blanks", "   ", Trim(0), "", 0},
        {"mode 1 on a lone tab", "\t", Trim(1), "", 0},
        {"mode 0 blanks and tabs", " \tab c\t ", Trim(0), "ab c", 0},
        {"mode 2 leading only", " \tab ", Trim(2), "ab ", 0},
        {"other mode", " ab ", Trim(5), " ab ", 0},
        {"R cuts line end and blanks", "abc \r\n", TrimBy("R"), "abc", 0},
        {"R keeps tabs", "ab\t", TrimBy("R"), "ab\t", 0},
        {"R down to empty", "   ", TrimBy("R"), "", 0},
        {"L keeps leading tabs", "\t ab", TrimBy("L"), "\t ab", 0},
        {"L blanks", "  ab ", TrimBy("L"), "ab ", 0},
        {"A both sides", "  Čaša \n", TrimBy("A"), "Čaša", 0},
        {"other letter", " ab ", TrimBy("X"), " ab ", 0},
        {"cut CR LF", "ab\r\n",
         [](char* t, size_t) {
             StrCutCrLf(t);
             return 0;
         },
         "ab", 0},
        {"cut CR before last", "ab\rx",
         [](char* t, size_t) {
             // A CR in the next-to-last place ends the text there and takes the x with it, while a
             // CR in last place stays.
             StrCutCrLf(t);
             return 0;
         },
         "ab", 0},
        {"cut lone LF", "ab\n",
         [](char* t, size_t) {
             StrCutCrLf(t);
             return 0;
         },
         "ab", 0},
        {"final CR stays", "ab\r",
         [](char* t, size_t) {
             StrCutCrLf(t);
             return 0;
         },
         "ab\r", 0},
        {"rtrim length in bytes", " žir  \r\n", [](char* t, size_t) { return StrRTrimLen(t); }, " žir", 5},
        {"rtrim length of blanks", "   ", [](char* t, size_t) { return StrRTrimLen(t); }, "", 0},
        {"blank with line end", " \t\r\n", [](char* t, size_t) { return StrIsBlank(t); }, "", 1},
        {"not blank, left trimmed", " a \t", [](char* t, size_t) { return StrIsBlank(t); }, "a", 0},
    };
    // StrIsBlank also trims the buffer it tests. StrRTrimLen returns bytes: a blank, the two-byte
    // ž, i and r make 5.
    for (const InPlaceCase& c : cases) {
        RunInPlace(c);
    }
    // Null gives 1, unlike a text of blanks, whose trimmed length is 0.
    EXPECT_EQ(StrRTrimLen(nullptr), 1);
    EXPECT_EQ(StrIsBlank(nullptr), 1);
    EXPECT_EQ(StrIsSpaces("   "), 1);
    EXPECT_EQ(StrIsSpaces(""), 1);
    EXPECT_EQ(StrIsSpaces(" \t"), 0);

    char dest[6];
    StrCopyRTrim(dest, "ČŠŽ  ");  // 8 bytes: cut to whole letters, then trimmed
    EXPECT_STREQ(dest, "ČŠ");
    StrCopyRTrim(dest, "ab \n");
    EXPECT_STREQ(dest, "ab");
}

// Positions start at 1. In StrMid a length of 0 means up to the end, while start 0, a start past
// the end or a negative length gives an empty text. StrLeft returns a short text whole, but
// StrRight returns nothing when asked for more than there is.
TEST(TextTest, SubstringsCountCharacters) {
    struct Case {
        const char* name;
        std::function<char*(char*, size_t)> run;
        const char* want;
    };
    const Case cases[] = {
        {"mid", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 2, 3); }, "bcd"},
        {"mid to end", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 2, 0); }, "bcdef"},
        {"mid past end", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 5, 10); }, "ef"},
        {"mid start beyond", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 7, 1); }, ""},
        {"mid start 0", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 0, 2); }, ""},
        {"mid negative length", [](char* d, size_t n) { return StrMid(d, n, "abcdef", 2, -1); }, ""},
        {"mid letters", [](char* d, size_t n) { return StrMid(d, n, "čćžšđ", 2, 2); }, "ćž"},
        {"left", [](char* d, size_t n) { return StrLeft(d, n, "Đurđa", 2); }, "Đu"},
        {"left all", [](char* d, size_t n) { return StrLeft(d, n, "abc", 5); }, "abc"},
        {"left 0", [](char* d, size_t n) { return StrLeft(d, n, "abc", 0); }, ""},
        {"right", [](char* d, size_t n) { return StrRight(d, n, "kuća", 2); }, "ća"},
        {"right longer than text", [](char* d, size_t n) { return StrRight(d, n, "5", 2); }, ""},
        {"right 0", [](char* d, size_t n) { return StrRight(d, n, "abc", 0); }, ""},
        {"cut to capacity", [](char* d, size_t) { return StrMid(d, 4, "žžž", 1, 0); }, "ž"},
    };
    // The last case has 4 bytes, 3 of them usable: one ž takes 2 and a second would be split, so
    // one remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dest[32] = "stale";
        EXPECT_EQ(c.run(dest, sizeof dest), dest);
        EXPECT_STREQ(dest, c.want);
    }
    char same[16] = "abcdef";
    StrMid(same, same, 3, 2);  // the source may be the destination
    EXPECT_STREQ(same, "cd");
}

// The needle comes first. Results are letter positions from 1, so b in ćb is at 2 although it is
// the third byte; 0 stands for not found and for an empty needle.
TEST(TextTest, SearchingGivesCharacterPositions) {
    EXPECT_EQ(StrPos("ab", "xxab"), 3);
    EXPECT_EQ(StrPos("", "xx"), 0);
    EXPECT_EQ(StrPos("abc", "ab"), 0);
    EXPECT_EQ(StrPos("b", "ćb"), 2);
    EXPECT_EQ(StrPos("B", "ab"), 0);
    EXPECT_EQ(StrRPos("ab", "abxab"), 4);
    EXPECT_EQ(StrContainsBoth("a", "x", "abxab"), 1);
    EXPECT_EQ(StrContainsBoth("a", "y", "abxab"), 0);

    struct Case {
        const char* tag;
        const char* text;
        int want;
        const char* value;
    };
    const Case cases[] = {
        {"<name>", "<r><name>Ana Šarić</name></r>", 1, "Ana Šarić"},
        {"name", "<r><name>Ana</name></r>", 1, "Ana"},
        {"<a>", "<a></a>", 1, ""},
        {"<b>", "<a>x</a>", 0, ""},
        {"<a>", "<a>open only", 0, ""},
        {"<a>", "", 0, ""},
    };
    // The tag may come with or without brackets. A missing closing tag gives 0 and an empty value,
    // while an empty element gives 1 with the same value, so only the result tells them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char value[16] = "stale";
        EXPECT_EQ(XmlTagValue(c.tag, value, c.text), c.want);
        EXPECT_STREQ(value, c.value);
    }

    const InPlaceCase edits[] = {
        {"drop left", "abc \tdef",
         [](char* t, size_t) {
             // Blanks and tabs that the cut brings to the front go too, so only def remains.
             StrDropLeft(t, 3);
             return 0;
         },
         "def", 0},
        {"drop letters", "čaj x",
         [](char* t, size_t) {
             StrDropLeft(t, 3);
             return 0;
         },
         "x", 0},
        {"drop beyond length", "abc",
         [](char* t, size_t) {
             StrDropLeft(t, 4);
             return 0;
         },
         "abc", 0},
        {"keep left", "  abcd",
         [](char* t, size_t) {
             // The count comes before the trim: the first four characters are two blanks and ab.
             // Trimming first would have left abcd.
             StrKeepLeft(t, 4);
             return 0;
         },
         "ab", 0},
        {"keep letters", "šđčć",
         [](char* t, size_t) {
             StrKeepLeft(t, 2);
             return 0;
         },
         "šđ", 0},
        {"cut at dot", " 12.50 ",
         [](char* t, size_t) {
             StrCutAtDot(t);
             return 0;
         },
         "12", 0},
    };
    for (const InPlaceCase& c : edits) {
        RunInPlace(c);
    }
}

TEST(TextTest, NumberTexts) {
    auto normalize = [](int decimals) {
        // Returns 1 for an accepted text. A refusal can still have changed the buffer: in 1,2.3
        // the comma is already a point when the text is turned down. An empty text and a lone
        // minus pass, so the caller has to test for those.
        return [decimals](char* t, size_t) { return NumTextNormalize(t, decimals); };
    };
    auto pad = [](int n) { return [n](char* t, size_t cap) { return NumTextPadDecimals(t, cap, n); }; };
    const InPlaceCase cases[] = {
        {"comma becomes point", "12,5", normalize(1), "12.5", 1},
        {"comma after point", "1.2,3", normalize(1), "1.2,3", 0},
        {"second point", "1,2.3", normalize(1), "1.2.3", 0},
        {"no decimals allowed", "12,5", normalize(0), "12,5", 0},
        {"minus inside", "1-2", normalize(1), "1-2", 0},
        {"leading minus", "-3.5", normalize(1), "-3.5", 1},
        {"letter", "1a", normalize(1), "1a", 0},
        {"empty", "", normalize(0), "", 1},
        {"lone minus", "-", normalize(0), "-", 1},
        {"pad adds point", "12", pad(2), "12.00", 1},
        {"pad cuts without rounding", "1.2345", pad(2), "1.23", 1},
        {"pad fills", "1.2", pad(3), "1.200", 1},
        {"pad 0 does nothing", "5", pad(0), "5", 1},
    };
    for (const InPlaceCase& c : cases) {
        RunInPlace(c);
    }
    // Three decimals make 12.000, which needs 7 bytes with the terminator, so a buffer of 6 is
    // refused and keeps its text. Two decimals need exactly 6.
    RunInPlace({"pad beyond capacity", "12", pad(3), "12", 0}, 6);
    RunInPlace({"pad fills capacity", "12", pad(2), "12.00", 1}, 6);

    EXPECT_EQ(StrIsDigits(""), 1);
    EXPECT_EQ(StrIsDigits("0123"), 1);
    EXPECT_EQ(StrIsDigits("12a"), 0);
    EXPECT_EQ(IsTenDigitText(" 0123456789\t"), 1);
    EXPECT_EQ(IsTenDigitText("012345678"), 0);
    EXPECT_EQ(IsTenDigitText("01234567890"), 0);
    EXPECT_EQ(IsTenDigitText("01234 6789"), 0);
}

// StrRepeat stops at 127 characters and adds only whole copies: ab fits 63 times, giving 126. The
// line-drawing sign takes three bytes, so the limit is not in bytes.
TEST(TextTest, PaddingAndCentringCountCharacters) {
    EXPECT_EQ(StrRepeat(200, "-"), std::string(127, '-'));
    EXPECT_EQ(StrRepeat(40, "."), std::string(40, '.'));
    EXPECT_EQ(Utf8Length(StrRepeat(200, "─")), 127u);
    EXPECT_EQ(StrRepeat(100, "ab").size(), 126u);
    EXPECT_EQ(StrRepeat(-1, "-"), "");
    EXPECT_EQ(StrSpaces(200), std::string(127, ' '));
    EXPECT_EQ(StrSpaces(-3), "");

    // Of five spare places 2 go left and 3 right. The text is trimmed before it is measured.
    EXPECT_EQ(StrCenter("ab", 7), "  ab   ");
    EXPECT_EQ(StrCenter(" \tab ", 7), "  ab   ");
    EXPECT_EQ(StrCenter("čć", 6), "  čć  ");
    EXPECT_EQ(StrCenter("abcdef", 3), "abc");
    EXPECT_EQ(StrCenter("šđč", 2), "šđ");
    EXPECT_EQ(StrCenter("x", 300).size(), 255u);

    auto center = [](int width) {
        return [width](char* t, size_t cap) { return StrCenterInPlace(t, cap, width); };
    };
    RunInPlace({"centred, nothing on the right", " ab ", center(7), "  ab", 1});
    RunInPlace({"longer text is cut", "čćžšđ", center(3), "čćž", 1});
    // Two blanks and ab need 5 bytes with the terminator, so a capacity of 4 is refused.
    RunInPlace({"result beyond capacity", "ab", center(7), "ab", 0}, 4);
}

TEST(TextTest, QuotingAndPrefixesRefuseWhatDoesNotFit) {
    auto quote = [](char* t, size_t cap) { return SqlQuote(t, cap); };
    RunInPlace({"quotes doubled", "it's 'x'", quote, "it''s ''x''", 1});
    // Doubling makes 4 bytes plus the terminator, which 5 just holds. With 4 the input must stay
    // as it was and not end up half quoted.
    RunInPlace({"exact fit", "a'b", quote, "a''b", 1}, 5);
    RunInPlace({"too long", "a'b", quote, "a'b", 0}, 4);

    auto prefix3 = [](const char* prefix) {
        // Source and destination are the same buffer, which the helper has to support. Only the
        // first three letters of the prefix are used, so NALOG acts as NAL.
        return [prefix](char* t, size_t cap) { return StrSetPrefix3(t, cap, t, prefix); };
    };
    RunInPlace({"kind replaced", "ZAK240000001", prefix3("NAL"), "NAL240000001", 1});
    RunInPlace({"long prefix", "ZAK24", prefix3("NALOG"), "NAL24", 1});
    RunInPlace({"short text", "Z", prefix3("NAL"), "NAL", 1});
    RunInPlace({"refused", "Z", prefix3("NAL"), "Z", 0}, 3);

    struct Case {
        int number;
        const char* kind;
        const char* want;
    };
    for (const Case& c : {Case{2024, "DRP", "DRP24"}, Case{5, "DRP", "DRP"}, Case{2026, "ZAK", "ZAK26"}}) {
        SCOPED_TRACE(c.number);
        char prefix[6] = "stale";
        // The last two digits of the year follow the kind, and 5 adds none. DRP24 and its
        // terminator fill the 6 bytes exactly; the 5-byte array below is refused and keeps its old
        // text.
        EXPECT_EQ(MakeDocPrefix(c.number, c.kind, prefix), 1);
        EXPECT_STREQ(prefix, c.want);
    }
    char small[5] = "old";
    EXPECT_EQ(MakeDocPrefix(2024, "DRP", small), 0);
    EXPECT_STREQ(small, "old");
}

// Mode 0 tests, 1 toggles, 2 removes and 3 adds. The result is the position where the word stood
// before the edit, or 0 if it was absent, so a successful add returns 0. Only whole words match,
// and a blank word changes nothing.
TEST(TextTest, WordListEdits) {
    struct Case {
        const char* name;
        const char* list;
        const char* word;
        int mode;
        int want;
        const char* wantList;
    };
    const Case cases[] = {
        {"test present", "AB CD", "CD", 0, 4, "AB CD"},
        {"test part of a word", "AB CD", "C", 0, 0, "AB CD"},
        {"test is case-sensitive", "AB CD", "cd", 0, 0, "AB CD"},
        {"remove last", "AB CD", "CD", 2, 4, "AB"},
        {"remove first", "AB CD", "AB", 2, 1, "CD"},
        {"remove absent", "AB CD", "EF", 2, 0, "AB CD"},
        {"add", "AB CD", "EF", 3, 0, "AB CD EF"},
        {"add present", "AB CD", "AB", 3, 1, "AB CD"},
        {"add to empty", "", "AB", 3, 0, "AB"},
        {"toggle off", "AB CD EF", "CD", 1, 4, "AB EF"},
        {"toggle on", "AB", "CD", 1, 0, "AB CD"},
        {"both trimmed first", "  AB CD ", " CD ", 0, 4, "AB CD"},
        {"empty word", "AB", "  ", 3, 0, "AB"},
        {"letters count as characters", "ČŠ DŽ", "DŽ", 2, 4, "ČŠ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char list[32];
        char word[16];
        StrCopyBounded(list, c.list);
        StrCopyBounded(word, c.word);
        EXPECT_EQ(WordListEdit(list, word, c.mode), c.want);
        EXPECT_STREQ(list, c.wantList);
    }
    char word[16] = " EF";
    char full[6] = "AB CD";
    // Adding EF would need 9 bytes in a 6-byte array: the list stays as it was, but the word has
    // been trimmed already.
    EXPECT_EQ(WordListEdit(full, word, 3), -1);
    EXPECT_STREQ(full, "AB CD");
    EXPECT_STREQ(word, "EF");
}

TEST(TextTest, NamesWordsAndBarcodes) {
    struct Case {
        const char* input;
        std::function<std::string(char*)> run;
        const char* want;
        const char* trimmed;
    };
    auto shortForm = [](char* t) { return NameShortForm(t); };
    auto firstWord = [](int n) { return [n](char* t) { return FirstWordCut(t, n); }; };
    // Has to outlive cases, which keeps only its c_str pointer.
    const std::string name64(64, 'a');
    const Case cases[] = {
        {"  Ivan Horvat ", shortForm, "Ivan H.", "Ivan Horvat"},
        {"Đuro Šimić", shortForm, "Đuro Š.", "Đuro Šimić"},
        {"Ivan H", shortForm, "Ivan H", "Ivan H"},
        {"Ivan", shortForm, "Ivan", "Ivan"},
        {name64.c_str(), shortForm, "Error - max 64 char", name64.c_str()},
        {" Ivan Horvat", firstWord(10), "Ivan", "Ivan Horvat"},
        {"Ivanković", firstWord(5), "Ivank", "Ivanković"},
        {"Ana Marija", firstWord(2), "An", "Ana Marija"},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", firstWord(4), "Error - max 32 char",
         "abcdefghijklmnopqrstuvwxyzabcdefg"},
    };
    // Both helpers trim the buffer they are given. A text that is too long yields the error
    // message as an ordinary return value, so the caller has to compare for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        char buffer[80];
        StrCopyBounded(buffer, c.input);
        EXPECT_EQ(c.run(buffer), c.want);
        EXPECT_STREQ(buffer, c.trimmed);
    }

    struct Barcode {
        const char* scanned;
        const char* want;
    };
    const Barcode codes[] = {
        {"FF1234567890\n", "12345678"},
        {"F38512345678901234", "3851234567890"},
        {"A123", "123"},
        {"*123*", "123*"},
        {"E0123", "123"},
        {"3850001\r", "3850001"},
        {"F", ""},
    };
    // The prefix decides what is kept: FF leaves 8 digits here, F leaves 13, E0 loses both
    // characters, and only the leading star goes. A lone F gives an empty code and still returns
    // 1.
    for (const Barcode& c : codes) {
        SCOPED_TRACE(c.scanned);
        char code[20];
        EXPECT_EQ(BarcodeStripPrefix(c.scanned, code), 1);
        EXPECT_STREQ(code, c.want);
    }
}

TEST(TextTest, CommandBytes) {
    const unsigned char init[] = {0x1B, 0x40, 0x00, 0x00};
    const unsigned char shortCmd[] = {0x1B, 0x00, 0x00};
    unsigned char noPair[27];
    for (unsigned char& b : noPair) {
        b = 'x';
    }
    noPair[5] = 0;  // a single NUL does not end the command
    EXPECT_EQ(EscSeqLen(init), 2);
    EXPECT_EQ(EscSeqLen(shortCmd), 1);
    EXPECT_EQ(EscSeqLen(noPair), 25);
    EXPECT_EQ(DoubleNulLen("ab\0\0", 4), 2u);
    // Only one NUL lies within the 3 bytes allowed, so no pair is seen and the full size comes
    // back.
    EXPECT_EQ(DoubleNulLen("ab\0\0", 3), 3u);
    EXPECT_EQ(DoubleNulLen("abc", 3), 3u);

    EXPECT_EQ(HexToCString("1B40"), std::string("\x1B\x40"));
    // The explicit length keeps the leading NUL, at which a plain literal would end.
    EXPECT_EQ(HexToCString("00fF"), std::string("\0\xFF", 2));
    // A digit without a partner is dropped, while a non-hex character empties the result.
    EXPECT_EQ(HexToCString("1b4"), std::string("\x1B"));
    EXPECT_EQ(HexToCString("1G"), "");
    EXPECT_EQ(BytesToHexString(std::string("\0\x1B\xFF", 3)), "001BFF");
    EXPECT_EQ(BytesToHexString(""), "");
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) {
            s += static_cast<char>(i);
        }
        return s;
    }();
    EXPECT_EQ(HexToCString(BytesToHexString(all)), all);
}

TEST(TextTest, PathsAndProgramFolder) {
    auto strip = [](char* t, size_t) {
        PathStripFileName(t);
        return 0;
    };
    auto title = [](char* t, size_t) { return PathFileTitle(t) == t ? 0 : -1; };
    const std::string longName = "/data/" + std::string(70, 'n') + ".txt";
    const std::string longTitle(63, 'n');
    const InPlaceCase cases[] = {
        {"backslashes", "C:\\1ORBELAN\\kelmo.exe", strip, "C:\\1ORBELAN\\", 0},
        {"slashes", " /opt/Brovan/kelmo ", strip, "/opt/Brovan/", 0},
        {"no folder", "kelmo", strip, "kelmo", 0},
        {"blank", "   ", strip, "", 0},
        {"title", "/opt/Brovan/Kelmo.ini", title, "Kelmo", 0},
        {"title after backslash", "C:\\a.b\\file", title, "file", 0},
        {"title without folder", "report.2024.txt", title, "report.2024", 0},
        {"title cut to 63", longName.c_str(), title, longTitle.c_str(), 0},
    };
    for (const InPlaceCase& c : cases) {
        // The long path has 6 + 70 + 4 = 80 characters, more than the default 64 bytes could hold.
        RunInPlace(c, 128);
    }

    struct Case {
        const char* path;
        int want;
        const char* folder;
    };
    const Case folders[] = {
        {"/opt/Brovan/bin/kelmo", 1, "/opt/Brovan/bin"},
        {"C:\\Program Files\\Brovan\\kelmo.exe", 1, "C:/Program Files/Brovan"},
        {"/kelmo", 1, "/"},
        {"kelmo", 0, ""},
    };
    for (const Case& c : folders) {
        SCOPED_TRACE(c.path);
        // Writes the global ProgramFolder with forward slashes. A bare file name returns 0 and
        // clears the folder that the case before had stored.
        EXPECT_EQ(StoreProgramFolder(c.path), c.want);
        EXPECT_EQ(ProgramFolder, c.folder);
    }
}

TEST(TextTest, FileTests) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "brovan_text_test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "nine.txt").string();
    // The temporary stream closes at the end of the statement, so all 9 bytes are written before
    // the size is read.
    std::ofstream(file) << "123456789";

    int64_t size = 0;
    EXPECT_EQ(FileCanRead(file.c_str()), 1);
    EXPECT_EQ(FileGetSize(file.c_str(), &size), 1);
    EXPECT_EQ(size, 9);

    const std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(FileCanRead(missing.c_str()), 0);
    EXPECT_EQ(FileGetSize(missing.c_str(), &size), 0);
    // A failure replaces the earlier 9 with -1 instead of leaving it.
    EXPECT_EQ(size, -1);
    EXPECT_EQ(FileCanRead(dir.c_str()), 0);
    EXPECT_EQ(FileGetSize(dir.c_str(), &size), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
