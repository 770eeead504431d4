// The shared trim, printf and number readers: one idea of blank, no fixed buffer, and the same
// result under a locale with a decimal comma as under the C locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <string>

#include "common/cp1250.h"
#include "common/number.h"
#include "common/text.h"

namespace {

// LC_NUMERIC set to a comma locale for the scope, as Qt leaves it on a Croatian desktop.
class CommaNumerics {
public:
    CommaNumerics() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        // Copied because a later setlocale call may overwrite the string that old points to.
        saved_ = old != nullptr ? old : "C";
        // A failed setlocale returns null and changes nothing, so the German locale is tried only
        // when the Croatian one is missing, and false means that neither could be set.
        active_ = std::setlocale(LC_NUMERIC, "hr_HR.UTF-8") != nullptr ||
                  std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // Puts the process-wide setting back even when a test skips or stops at an ASSERT.
    ~CommaNumerics() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// Declared separately because GCC does not take the attribute in this place on a definition; it
// lets the compiler check the arguments against the format.
std::string Cp1250Of(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Cp1250Of(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Cp1250Format(format, args);
    va_end(args);
    return text;
}

TEST(Trim, OneIdeaOfBlankInEveryForm) {
    struct Case {
        const char* text;
        const char* both;
        const char* right;
        bool blank;
    };
    const Case cases[] = {
        {"", "", "", true},
        {" \t\r\n\v\f", "", "", true},
        {"  a b \t", "a b", "  a b", false},
        {"\tčć\n", "čć", "\tčć", false},
        {"x", "x", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimmedText(c.text), c.both) << c.text;
        EXPECT_EQ(RightTrimmedText(c.text), c.right) << c.text;
        EXPECT_EQ(IsBlankText(c.text), c.blank) << c.text;
        char buffer[32];
        // The in-place forms must agree with the returning ones. The text is copied again before
        // the second call because the first has already trimmed it.
        std::strcpy(buffer, c.text);
        TrimTextInPlace(buffer);
        EXPECT_STREQ(buffer, c.both);
        std::strcpy(buffer, c.text);
        RightTrimTextInPlace(buffer);
        EXPECT_STREQ(buffer, c.right);
    }
    EXPECT_TRUE(IsBlankText(static_cast<const char*>(nullptr)));
}

TEST(StrPrintf, HasNoFixedBufferAndCutsArraysAtACharacter) {
    const std::string longText(5000, 'a');
    EXPECT_EQ(StrPrintf("%s|%d", longText.c_str(), 7), longText + "|7");
    char small[6];
    // "abcč" is five bytes; a sixth would split "š".
    EXPECT_EQ(StrPrintfTo(small, sizeof small, "abcčš"), 5u);
    EXPECT_STREQ(small, "abcč");
    // There is room for five bytes: ab and č take four, and š would need two more. The d after it
    // would fit but is dropped too, since the text ends at the cut. The result counts bytes
    // written, not bytes wanted.
    EXPECT_EQ(StrPrintfTo(small, sizeof small, "ab%sd", "čš"), 4u);
    EXPECT_STREQ(small, "abč");
    EXPECT_EQ(StrPrintfTo(small, sizeof small, "%d", 42), 2u);
    EXPECT_STREQ(small, "42");
}

TEST(Numbers, ReadAndWrittenInTheCFormUnderACommaLocale) {
    CommaNumerics comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    char check[16];
    // Plain snprintf serves as the control: it shows the comma that the functions below have to
    // avoid.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the locale in force must write a comma for this test to mean anything";

    EXPECT_EQ(StrPrintf("#%.2f=%.2f", 25.0, 12.51), "#25.00=12.51");
    char row[32];
    StrPrintfTo(row, sizeof row, "%10.3f", 10.0);
    EXPECT_STREQ(row, "    10.000");
    EXPECT_EQ(Cp1250Of("%5.2f|%s", 5.0, "x"), " 5.00|x");
    EXPECT_EQ(FormatFixed(5.5, 2, 0), "5.50");

    // TypedNumber takes a comma as the decimal mark, whereas ParseDecimal refuses 1,5 in the next
    // test.
    EXPECT_DOUBLE_EQ(TypedNumber("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(LeadingDecimal("5.5 kg"), 5.5);
    double value = 0;
    EXPECT_TRUE(ParseDecimal(" 5.5 ", &value));
    EXPECT_DOUBLE_EQ(value, 5.5);
}

TEST(Numbers, WholeTextReaders) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case decimals[] = {{"1.25", true, 1.25}, {" -3 ", true, -3},  {"+2", true, 2},
                             {"1,5", false, 0},   {"", false, 0},      {"-", false, 0},
                             {"+-1", false, 0},   {"1e999", false, 0}, {"nan", false, 0},
                             {"5x", false, 0}};
    for (const Case& c : decimals) {
        // A refused text must leave the target alone, so -99 has to survive each failure.
        double value = -99;
        EXPECT_EQ(ParseDecimal(c.text, &value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99) << c.text;
    }
    int64_t whole = 0;
    EXPECT_TRUE(ParseInteger(" 2026 ", &whole));
    EXPECT_EQ(whole, 2026);
    EXPECT_FALSE(ParseInteger("12.5", &whole));
    // Twenty digits exceed the int64_t maximum of about 9.2e18; the text is refused, not clamped
    // as in LeadingInt.
    EXPECT_FALSE(ParseInteger("99999999999999999999", &whole));
}

// Skips leading blanks, takes a sign and stops at the first character that is no digit, so a tab
// and 12 13 give 12. Values out of range clamp to the int32_t limits, where atoi has undefined
// behaviour.
TEST(Numbers, LeadingIntIsAtoiWithoutItsOverflow) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"2026", 2026},      {"  -15abc", -15},          {"+7", 7},
                          {"abc", 0},         {"", 0},                    {"99999999999", INT32_MAX},
                          {"-99999999999", INT32_MIN}, {"\t12 13", 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
    }
    EXPECT_EQ(LeadingInt(static_cast<const char*>(nullptr)), 0);
}

}  // namespace
