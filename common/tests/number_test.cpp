/*
 * Checks the helpers for rounding, decimal sums, number and text formatting, and code checking
 * against tables of inputs and expected results. The loops stream the inputs into the failure
 * message, so a broken row can be found without a debugger. The tests share no data, but two of
 * them change process-wide state, the numeric locale and the decimal comma setting, and that state
 * has to be put back for whatever runs next.
 */
#include "common/decimal_sum.h"
#include "common/number.h"
#include "common/text.h"
#include "platform/sql/testing/drifting_sums.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

// The value is judged by its text with ten decimals. 2.675 is stored as about 2.67499999999999982,
// prints as 2.6750000000, and the half then goes away from zero to 2.68. Rounding the binary value
// directly would give 2.67.
TEST(RoundDec, HalvesGoAwayFromZeroOnTheTenDecimalText) {
    const RoundCase cases[] = {
        {2.675, 2, 2.68},       // binary value lies below the half; the text decides
        {1.005, 2, 1.01},       {-1.005, 2, -1.01},     {-2.675, 2, -2.68},
        {0.5, 0, 1.0},          {-0.5, 0, -1.0},        {2.4999, 0, 2.0},
        {1.2344, 3, 1.234},     {1.2345, 3, 1.235},     {123.456789, 5, 123.45679},
        {0.123456789012, 10, 0.123456789},   // 10 decimals: the text as printed
        {0.00000000006, 10, 0.0000000001},   // the printed text already rounds up
        {99.995, 2, 100.0},     {-99.995, 2, -100.0},   {1e19, 2, 1e19},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundDec(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    }
}

TEST(RoundDec, OutOfRangeInputsComeBackUnchanged) {
    const double inf = std::numeric_limits<double>::infinity();
    // 11 and -1 lie just outside the accepted 0 to 10 decimals; 10 itself still rounds in the
    // table above.
    EXPECT_EQ(RoundDec(1.23456, 11), 1.23456);
    EXPECT_EQ(RoundDec(1.23456, -1), 1.23456);
    EXPECT_EQ(RoundDec(0.0, 2), 0.0);
    EXPECT_EQ(RoundDec(inf, 2), inf);
    EXPECT_EQ(RoundDec(-inf, 2), -inf);
    EXPECT_TRUE(std::isnan(RoundDec(std::nan(""), 2)));
    // 1.5e20 has 21 digits, and a point with ten decimals makes 32 characters. -1.5e19 reaches 32
    // through its sign, while the 1e19 of the table above stops at 31.
    EXPECT_EQ(RoundDec(1.5e20, 0), 1.5e20);  // text longer than 31 characters
    EXPECT_EQ(RoundDec(-1.5e19, 0), -1.5e19);
}

TEST(RoundDec, TinyNegativeRoundsToPlainZero) {
    // The sign bit is tested because -0.0 == 0.0 holds, so an equality check would miss a negative
    // zero that later prints with a minus.
    EXPECT_FALSE(std::signbit(RoundDec(-0.004, 2)));
    EXPECT_EQ(FormatFixed(-0.004, 2, 0), "0.00");
}

// Totals a sum of doubles drifts off or leaves a residue on, and a term no count of millionths
// holds.
TEST(DecimalSum, TotalsTheDecimalsTheTermsHold) {
    // The shared table is copied into a vector so that one more case can be appended to it.
    std::vector<sql::testing::DriftingSum> cases(std::begin(sql::testing::kDriftingSums),
                                                 std::end(sql::testing::kDriftingSums));
    // 1e13 is 1e19 millionths, past the roughly 9.22e18 a signed 64-bit integer can hold.
    cases.push_back({1, 1e13, 0.5, 1e13 + 0.5, 1e13 + 0.5});
    for (const sql::testing::DriftingSum& c : cases) {
        DecimalSum sum;
        for (int i = 0; i < c.count; ++i) {
            sum += c.line;
        }
        sum += c.last;
        // The comparison is exact on purpose: a tolerance would hide the very drift the sum has to
        // avoid.
        EXPECT_EQ(sum.Value(), c.total) << c.count << " x " << c.line << " + " << c.last;
        EXPECT_EQ(RoundDec(sum.Value(), 2), c.cents) << c.count << " x " << c.line << " + " << c.last;
    }
    DecimalSum cancelled;
    // In plain doubles 0.3 - 0.1 - 0.2 leaves about -2.8e-17, so both the value and its sign are
    // checked.
    cancelled += 0.3;
    cancelled -= 0.1;
    cancelled -= 0.2;
    EXPECT_EQ(cancelled.Value(), 0.0);
    EXPECT_FALSE(std::signbit(cancelled.Value()));
}

TEST(DoubleNear, ComparesAgainstTheToleranceMagnitude) {
    // All three numbers are exact in binary, so the difference equals the tolerance exactly: the
    // boundary itself counts as near.
    EXPECT_EQ(DoubleNear(1.0, 1.25, 0.25), 1);
    EXPECT_EQ(DoubleNear(1.25, 1.0, -0.25), 1);
    EXPECT_EQ(DoubleNear(1.0, 1.5, 0.25), 0);
}

TEST(FormatFixed, RoundsAndKeepsTheLastWidthCharacters) {
    // Width 0 neither pads nor cuts. 1234.5 with two decimals is the seven characters 1234.50, so
    // width 6 drops the leading 1, width 9 adds two blanks and width 40 adds 33. Twelve decimals
    // are accepted here, although RoundDec stops at ten.
    struct Case {
        double value;
        int decimals, width;
        std::string expected;
    } const cases[] = {
        {1234.5, 2, 0, "1234.50"},  {1234.5, 2, 6, "234.50"},   {1234.5, 2, 9, "  1234.50"},
        {2.675, 2, 0, "2.68"},      {-3.5, 0, 0, "-4"},         {1234.5, 2, 40, std::string(33, ' ') + "1234.50"},
        {1234.5, 2, 41, ""},        {1234.5, 2, -1, ""},        {0.1, 12, 0, "0.100000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), c.expected)
            << c.value << " " << c.decimals << " " << c.width;
    }
}

TEST(FormatFixed, DestinationIsBoundedByItsCapacity) {
    char small[5];
    // The fill leaves no zero byte in the buffer, so the terminator has to come from the call.
    // Five bytes hold four characters and the terminator.
    std::memset(small, 'x', sizeof small);
    EXPECT_STREQ(FormatFixed(1234.5, 2, 0, small, sizeof small), "1234");
    // Seven characters and the terminator fill the eight bytes exactly, so nothing may be cut.
    char exact[8];
    EXPECT_STREQ(FormatFixed(1234.5, 2, 0, exact, sizeof exact), "1234.50");
}

TEST(FormatFixed, IgnoresTheUsersNumericLocale) {
    // The program never sets LC_NUMERIC itself, but a library might.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    std::string saved = old != nullptr ? old : "C";
    // The second locale is tried only if the first is not installed. A failed setlocale changes
    // nothing, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "hr_HR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    EXPECT_EQ(FormatFixed(1.25, 2, 0), "1.25");
    EXPECT_DOUBLE_EQ(RoundDec(2.675, 2), 2.68);
    // The checks above are EXPECTs, which let the test go on after a failure, so the locale is
    // restored either way.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatFixedComma, UsesADecimalCommaInAnEighteenCharacterField) {
    EXPECT_EQ(FormatFixedComma(3.14159, 0, 2), "3,14");
    EXPECT_EQ(FormatFixedComma(-1234.5, 10, 1), "   -1234,5");
    EXPECT_EQ(FormatFixedComma(1.0, 18, 2), std::string(14, ' ') + "1,00");
    EXPECT_EQ(FormatFixedComma(1.0, 19, 2), "");
}

// The second argument chooses zeros or blanks. The sign counts towards the width and stays in
// front of the zeros, and a number longer than the width is kept whole; only the capacity of a
// destination cuts it.
TEST(FormatInt, PadsWithZerosOrBlanks) {
    EXPECT_EQ(FormatInt(42, 1, 7), "0000042");
    EXPECT_EQ(FormatInt(42, 0, 7), "     42");
    EXPECT_EQ(FormatInt(-42, 1, 5), "-0042");
    EXPECT_EQ(FormatInt(20240131, 0, 4), "20240131");
    char dest[4];
    EXPECT_STREQ(FormatInt(12345, 0, 0, dest, sizeof dest), "123");
}

class FormatGroupedTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a point setting cannot leak into the next test, which
    // expects the comma.
    void TearDown() override { SetDecimalComma(true); }
};

TEST_F(FormatGroupedTest, GroupsRightAlignsAndCutsByWidth) {
    // 1.234.567,89 has 12 characters. Width 14 adds two blanks, width 9 keeps just the whole part,
    // and width 8 would cut into that part, so stars are printed instead of a wrong amount.
    struct Case {
        double value;
        int decimals, width;
        std::string expected;
    } const cases[] = {
        {1234567.891, 2, 14, "  1.234.567,89"},
        {1234567.891, 2, 9, "1.234.567"},      // the decimals are cut off
        {1234567.891, 2, 8, "********"},       // the whole part does not fit
        {1234567.891, 3, 3, "Error digit"},
        {-1234567.891, 2, 13, "-1.234.567,89"},
        {-123456.0, 2, 12, " -123.456,00"},    // no separator between the sign and a group
        {999.5, 2, 8, "  999,50"},
        {1234567.0, 0, 9, "  1234567"},        // no point: no grouping
        {1234567.0, 0, 6, "******"},           // a whole number never loses its last digit
        {0.005, 2, 5, " 0,01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGrouped(c.value, c.decimals, c.width), c.expected)
            << c.value << " " << c.decimals << " " << c.width;
    }
}

TEST_F(FormatGroupedTest, FollowsTheDecimalCommaSetting) {
    EXPECT_TRUE(DecimalComma());
    SetDecimalComma(false);
    EXPECT_EQ(FormatGrouped(1234567.891, 2, 12), "1,234,567.89");
    // The full text 1,234.50 fills the width of 8, but six bytes keep its first five characters
    // and the terminator.
    char dest[6];
    EXPECT_STREQ(FormatGroupedTo(1234.5, 2, 8, dest, sizeof dest), "1,234");
}

TEST(ClampDigitsText, KeepsDigitsAndClamps) {
    struct Case {
        std::string text;
        std::string expected;
    } const cases[] = {
        {"12a3", "123"}, {"300", "255"}, {"-7", "7"},   {"abc", "0"},
        {"", ""},        {"99999999999999999999999", "255"},
    };
    for (const auto& c : cases) {
        // The call rewrites the text in place, so each case works on its own copy. The 23-digit
        // number has to end at the upper limit rather than overflow.
        std::string text = c.text;
        EXPECT_EQ(ClampDigitsText(text, 0, 255), 1);
        EXPECT_EQ(text, c.expected) << "from " << c.text;
    }
    std::string low = "3";
    ClampDigitsText(low, 10, 20);
    EXPECT_EQ(low, "10");
}

TEST(AvgPrice, WeighsTheEntryAgainstTheStock) {
    // (10 * 5 + 16 * 5) / 10 = 13. With a stock of -2 or 0 the entry price 10 comes back alone,
    // which also avoids dividing by zero when both quantities are 0.
    EXPECT_DOUBLE_EQ(AvgPrice(10, 5, 16, 5), 13);
    EXPECT_DOUBLE_EQ(AvgPrice(10, -5, 16, 5), 13);  // a returned entry still weighs by its size
    EXPECT_DOUBLE_EQ(AvgPrice(10, 5, 16, -2), 10);
    EXPECT_DOUBLE_EQ(AvgPrice(10, 0, 16, 0), 10);
}

TEST(SignTypeIndex, MapsStornoAndKinds) {
    EXPECT_EQ(SignTypeIndex("S", 1), 1);
    EXPECT_EQ(SignTypeIndex("STORNO", 99), 1);
    // Each pair is the kind and its expected index. The storno texts above win over the kind; a
    // null text leaves the decision to the kind, so kind 1 gives 3.
    const int kinds[][2] = {{-1, 2}, {1, 3}, {2, 4}, {4, 5}, {0, 0}, {3, 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(SignTypeIndex("R", k[0]), k[1]) << "kind " << k[0];
    }
    EXPECT_EQ(SignTypeIndex(nullptr, 1), 3);
}

TEST(OibCheck, AcceptsOnlyTheRightCheckDigit) {
    // Each base takes exactly one of the ten possible last digits.
    const struct {
        const char* base;
        char check;
    } valid[] = {{"6975468290", '9'}, {"0000000000", '1'}, {"1234567890", '3'},
                 {"9999999999", '4'}, {"1000000000", '0'}};
    for (const auto& v : valid) {
        for (char d = '0'; d <= '9'; ++d) {
            std::string oib = std::string(v.base) + d;
            EXPECT_EQ(OibCheck(oib.c_str()), d == v.check ? 1 : 0) << oib;
        }
    }
    // These cover a wrong length, a letter inside or in the last place, and a blank at either end;
    // blanks are not trimmed away.
    for (const char* bad : {"", "6975468290", "697546829099", "69754a82909", "6975468290x",
                            " 6975468290", "69754682909 "}) {
        EXPECT_EQ(OibCheck(bad), 0) << "'" << bad << "'";
    }
    EXPECT_EQ(OibCheck(nullptr), 0);
}

TEST(BoundedCopy, NeverCutsInsideACharacter) {
    // Four bytes leave three for text. Ž takes two bytes in UTF-8, so it fits after one letter but
    // not after two, where it is dropped whole.
    char dest[4];
    EXPECT_STREQ(StrCopyBounded(dest, sizeof dest, "aŽb"), "aŽ");
    EXPECT_STREQ(StrCopyBounded(dest, sizeof dest, "abŽ"), "ab");
    EXPECT_STREQ(StrCopyBounded(dest, 1, "abc"), "");
}

}  // namespace
