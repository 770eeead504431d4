/*
 * Runs the numeric edit behaviour on a fake edit and compares what the field holds after typing,
 * setting a text, converting and leaving. Typing tests put a marked text in place, send keys and
 * compare text and caret as one string. Leaving tests set flags and a text and then call Leave,
 * which trims, pads, corrects or reports. The pattern test switches the locale for each case; the
 * others rely on a decimal comma and a group point.
 */
#include "ui/numeric_behavior.h"

#include <gtest/gtest.h>

#include <limits>

#include "ui/tests/fake_edit.h"

namespace {

using Num = CNumericBehavior;

// The numbers are the limits for whole and decimal digits; before and after are texts with the
// selection marked.
struct NumCase {
    const char* name;
    int whole;
    int decimals;
    unsigned flags;
    const char16_t* before;
    const char16_t* keys;
    const char16_t* after;
};

// Croatian locale: decimal comma, group point.
TEST(NumericBehavior, Keystrokes) {
    // A full part overwrites instead of growing: with three whole digits, 9 typed at "1|23"
    // replaces the 2 and gives "19|3". In the last case Delete removes the 2 behind the point; the
    // remaining 134 needs no separator, so the caret ends up behind the 1.
    const NumCase cases[] = {
        {"digits", 9, 2, 0, u"|", u"12,5", u"12,5|"},
        {"surplus decimal dropped at the end of a full decimal part", 3, 2, 0, u"1,23|", u"4", u"1,23|"},
        {"digit inside a full decimal part replaces", 3, 2, 0, u"1,|23", u"9", u"1,9|3"},
        {"digit inside a full whole part replaces", 3, 2, 0, u"1|23", u"9", u"19|3"},
        {"digit behind a full whole part is dropped", 3, 2, 0, u"123|", u"4", u"123|"},
        {"automatic decimal point", 3, 2, Num::NumAutoDecimalPoint, u"123|", u"4", u"123,4|"},
        {"automatic point over an existing one", 3, 2, Num::NumAutoDecimalPoint, u"123|,45", u"9", u"123,9|5"},
        {"second point moves behind the first", 9, 2, 0, u"1|2,5", u",", u"12,|5"},
        {"point over a selected point", 9, 2, 0, u"1[2,]5", u",", u"1,|5"},
        {"integer field drops the point", 9, 0, 0, u"12|", u",", u"12|"},
        {"letters dropped", 9, 2, 0, u"12|", u"a%", u"12|"},
        {"sign typed inside goes in front", 9, 2, 0, u"12|3", u"-", u"-12|3"},
        {"sign typed again is taken away", 9, 2, 0, u"-12|3", u"-", u"12|3"},
        {"sign refused", 9, 2, Num::NumNoNegative, u"12|3", u"-", u"12|3"},
        {"backspace", 9, 2, 0, u"12,5|", u"\b", u"12,|"},
        {"delete steps over the group separator", 9, 2, 0, u"1.|234", u"\uE000", u"1|34"},
    };
    for (const NumCase& c : cases) {
        Edit<CNumericBehavior> edit(c.whole, c.decimals);
        edit.ModifyFlags(c.flags, 0);
        // Grouping is switched on only for cases whose starting text already has a group point;
        // the others expect plain digits.
        if (QString::fromUtf16(c.before).contains(u'.')) {
            edit.SetGroupSize(3);
        }
        edit.Put(c.before);
        edit.Type(c.keys);
        EXPECT_EQ(edit.Marked().toStdString(), QString::fromUtf16(c.after).toStdString()) << c.name;
    }
}

TEST(NumericBehavior, GroupingFollowsTypingAndKeepsTheCaret) {
    Edit<CNumericBehavior> edit(9, 2);
    edit.SetGroupSize(3);
    edit.Put(u"|");
    edit.Type(u"1234567");
    EXPECT_EQ(edit.Marked().toStdString(), "1.234.567|");
    edit.Put(u"1.2|34");
    // The digits become 12534 and are grouped anew as "12.534". The caret stays behind the typed 5
    // although the point has moved.
    edit.Type(u"5");
    EXPECT_EQ(edit.Marked().toStdString(), "12.5|34");
    edit.Put(u"-1.2|34");
    // Deleting the 2 leaves 134, which loses its point; the sign does not count as a digit of the
    // group.
    edit.Type(u"\b");
    EXPECT_EQ(edit.Marked().toStdString(), "-1|34");
}

TEST(NumericBehavior, SetTextAndConversions) {
    Edit<CNumericBehavior> edit(3, 2);
    edit.SetText("12345,678");
    EXPECT_EQ(edit.GetText(), "123,67");  // whole digits dropped, decimals cut, not rounded
    edit.AllowNegative(false);
    edit.SetText("-5");
    EXPECT_EQ(edit.GetText(), "5");

    edit.SetPrecision(9, 4);
    // With true the decimals end at the last one needed, "2,5"; with false they are filled up to
    // the four allowed places.
    edit.SetDouble(2.5, true);
    EXPECT_EQ(edit.GetText(), "2,5");
    edit.SetDouble(2.5, false);
    EXPECT_EQ(edit.GetText(), "2,5000");
    edit.SetPrecision(9, 2);
    EXPECT_EQ(edit.GetMaxDecimalPlaces(), 2);
    edit.SetDouble(1.23456, false);
    EXPECT_EQ(edit.GetText(), "1,23");

    edit.SetText("-12,5");
    EXPECT_EQ(edit.GetDouble(), -12.5);
    edit.SetText("");
    EXPECT_EQ(edit.GetDouble(), 0.0);
    // The decimals are cut towards zero, so -7,9 reads as -7 and not -8.
    edit.SetText("-7,9");
    EXPECT_EQ(edit.GetInt(), -7);
    edit.SetInt(-42);
    EXPECT_EQ(edit.GetText(), "-42");
    edit.SetText("99999999999");  // nine whole digits, read without overflow
    EXPECT_EQ(edit.GetInt(), 999999999);

    edit.ModifyFlags(Num::NumPadDecimalsOnSet, 0);
    edit.SetText("7");
    EXPECT_EQ(edit.GetText(), "7,00");
}

TEST(NumericBehavior, SetMaxWholeDigitsCarriesTheSignRule) {
    // A negative digit count means nine digits with no sign allowed. The positive 5 set below
    // allows the sign again, and the sign does not use up one of the five digits.
    Edit<CNumericBehavior> edit(-9, 2);
    EXPECT_FALSE(edit.IsNegativeAllowed());
    edit.SetMaxWholeDigits(5);
    EXPECT_TRUE(edit.IsNegativeAllowed());
    edit.SetText("-1234567");
    EXPECT_EQ(edit.GetText(), "-12345");
}

TEST(NumericBehavior, LeavingPadsAndTrims) {
    struct Case {
        const char* name;
        unsigned flags;
        const char* text;
        const char* shown;
    };
    // The field has three whole digits and two decimals, so "-5" is padded to "-005" and an empty
    // field to "0,00". Trimming leaves one zero before the comma, and the flag that keeps an empty
    // field wins over padding.
    const Case cases[] = {
        {"trim and pad decimals", Num::NumLeaveTrimZeros | Num::NumLeavePadDecimals, "007,5", "7,50"},
        {"trim to a single zero", Num::NumLeaveTrimZeros, "000", "0"},
        {"trim before the point", Num::NumLeaveTrimZeros, "00,5", "0,5"},
        {"pad an empty field", Num::NumLeavePadDecimals, "", "0,00"},
        {"keep an empty field", Num::NumLeavePadDecimals | Num::NumLeaveKeepEmpty, "", ""},
        {"pad whole digits behind the sign", Num::NumLeavePadWhole, "-5", "-005"},
        {"no leave flags", 0, "007", "007"},
    };
    for (const Case& c : cases) {
        Edit<CNumericBehavior> edit(3, 2);
        edit.ModifyFlags(c.flags, 0);
        edit.SetText(c.text);
        edit.Leave();
        EXPECT_EQ(edit.GetText(), c.shown) << c.name;
    }
}

TEST(NumericBehavior, LeaveSchemeOrderAndRangeMessages) {
    Edit<CNumericBehavior> edit(9, 2);
    edit.SetRange(1, 10);
    edit.ModifyFlags(Num::LeaveBeepInvalid | Num::LeaveFixInvalid | Num::LeaveRefocusInvalid |
                         Num::LeaveMessageInvalid,
                     0);
    edit.SetText("20");
    // Drops what setting the text has logged, so that the log holds only what leaving does.
    edit.log.clear();
    edit.Leave();
    // The value 20 is corrected to the nearer limit 10 after the beep and before the message, and
    // the focus request comes last.
    const std::vector<std::string> order = {"beep", "set:10", "message:Please specify a numeric value between 1 and 10.",
                                            "focus"};
    EXPECT_EQ(edit.log, order);

    struct Case {
        double min, max;
        const char* message;
    };
    // These two stand for an open end of the range, which the message then leaves out. It has to
    // be lowest(), since min() of a double is the smallest positive normal value.
    const double lo = std::numeric_limits<double>::lowest();
    const double hi = std::numeric_limits<double>::max();
    const Case cases[] = {
        {0.5, hi, "Please specify a numeric value greater than or equal to 0,5."},
        {lo, 2, "Please specify a numeric value less than or equal to 2."},
        {lo, hi, "Please specify a valid numeric value."},
    };
    for (const Case& c : cases) {
        edit.SetRange(c.min, c.max);
        edit.messages.clear();
        edit.ShowErrorMessage();
        ASSERT_EQ(edit.messages.size(), 1u);
        EXPECT_EQ(edit.messages[0].toStdString(), c.message);
    }
}

TEST(NumericBehavior, EmptyFieldWithRefocusAndRangeFilledOnlyOutsideIt) {
    Edit<CNumericBehavior> edit(9, 2);
    edit.ModifyFlags(Num::LeaveFixEmpty | Num::LeaveBeepEmpty, 0);
    // An empty field is judged as 0, which lies outside 5 to 10, so leaving beeps once and fills
    // in the lower limit 5.
    edit.SetRange(5, 10);
    edit.SetText("");
    edit.Leave();
    EXPECT_EQ(edit.GetText(), "5");
    EXPECT_EQ(edit.beeps, 1);

    edit.SetRange(-1, 10);  // 0 lies inside: the empty field stays
    edit.SetText("");
    edit.Leave();
    EXPECT_EQ(edit.GetText(), "");
}

TEST(NumericBehavior, Patterns) {
    struct Case {
        const char* pattern;
        int whole, decimals, group;
        const char* prefix;
        const char* back;
        bool pointLocale;  // else the Croatian one, whose decimal point is the comma
    };
    // The same sign means different things by locale: the comma in "#,###" groups four whole
    // digits, while in "###,##" under the Croatian locale it starts two decimals.
    const Case cases[] = {
        {"###.##", 3, 2, 0, "", "###.##", true},
        {"#,###", 4, 0, 3, "", "#,###", true},
        {"$###,###.##", 6, 2, 3, "$", "$###,###.##", true},
        {"###,##", 3, 2, 0, "", "###,##", false},
        {"#.###,##", 4, 2, 3, "", "#.###,##", false},
    };
    for (const Case& c : cases) {
        // Declared before the edit and alive for one case, so the pattern is read and written back
        // under the same locale.
        const gui::ScopedLocale locale(c.pointLocale ? MonthFirstLocale() : gui::LocaleInfo());
        Edit<CNumericBehavior> edit(9, 4);
        edit.SetMask(c.pattern);
        EXPECT_EQ(edit.GetMaxWholeDigits(), c.whole) << c.pattern;
        EXPECT_EQ(edit.GetMaxDecimalPlaces(), c.decimals) << c.pattern;
        EXPECT_EQ(edit.GetGroupSize(), c.group) << c.pattern;
        EXPECT_EQ(edit.GetPrefix().toStdString(), c.prefix) << c.pattern;
        EXPECT_EQ(edit.GetMask().toStdString(), c.back) << c.pattern;
    }
}

TEST(NumericBehavior, PrefixIsWrittenBeforeTheFirstDigit) {
    Edit<CNumericBehavior> edit(9, 2);
    // The prefix becomes part of the text but not of the number: "kn 12" still reads as 12.
    edit.SetPrefix(QStringLiteral("kn "));
    edit.Put(u"|");
    edit.Type(u"5");
    EXPECT_EQ(edit.Marked().toStdString(), "kn 5|");
    edit.SetText("12");
    EXPECT_EQ(edit.GetText(), "kn 12");
    EXPECT_EQ(edit.GetDouble(), 12.0);
}

}  // namespace
