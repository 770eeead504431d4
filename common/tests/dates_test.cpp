/*
 * Checks the date helpers, mostly with tables of inputs and expected results, on texts in
 * day.month.year order, on integers such as 20140131 and on OleDate values. Bad input is reported
 * in the result itself: 0, the word Error, or a text with -1 in its fields, depending on the
 * helper. Several helpers also write into a caller's buffer, and small buffers show how the text
 * is cut. Only the LocalTimeTest fixture touches process state, the time zone, which it sets
 * before each of its tests and puts back afterwards.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is one. A month
// outside 1 to 12 has 0 days.
TEST(Dates, LeapYearsAndMonthLengths) {
    const struct {
        int32_t year, month, days;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                 {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.month << "/" << c.year;
    }
}

// The result is year * 10000 + month * 100 + day, and a part that could not be read counts as 0:
// "15.07" gives 7 * 100 + 15 = 715.
TEST(Dates, TextsParseLikeTheScanFormats) {
    const struct {
        const char* text;
        int32_t asInt;
    } cases[] = {
        {"31.01.2014", 20140131}, {"1.2.2024", 20240201},   {" 05.06.2023", 20230605},
        {"05.06.2023 12:30:00", 20230605},
        {"", 0},                  {"abc", 0},               {"15.", 15},
        {"15.07", 715},           {"2024-01-31", 20},       // day takes two digits, then '.' fails
        {"05.06.20231", 20230605},                          // the year takes at most four digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToInt(c.text), c.asInt) << "'" << c.text << "'";
    }
    EXPECT_EQ(DateToInt(nullptr), 0);
}

TEST(Dates, IntToDateNeedsExactlyEightDigits) {
    EXPECT_EQ(IntToDate(20140131), "31.01.2014");
    EXPECT_EQ(IntToDate(2014013), "Error");
    EXPECT_EQ(IntToDate(-2014013), "Error");  // eight characters, not eight digits
    EXPECT_EQ(IntToDate(0), "Error");
    // Six bytes hold five characters and the closing zero, so the text is cut, not refused.
    char dest[6];
    EXPECT_STREQ(IntToDate(20140131, dest, sizeof dest), "31.01");
}

// The two helpers look from opposite sides: DateCompare gives -1 when a is the earlier date, and
// DateIsAfter gives 1 when b is the later one. The December and January pairs show that the year
// outweighs day and month; an empty date comes before a real one.
TEST(Dates, ComparisonsByFieldsAndDayNumber) {
    const struct {
        const char *a, *b;
        int compare, bIsAfterA;
    } cases[] = {
        {"01.02.2024", "31.01.2024", 1, 0},  {"31.01.2024", "01.02.2024", -1, 1},
        {"29.02.2024", "29.02.2024", 0, 0},  {"31.12.2023", "01.01.2024", -1, 1},
        {"27.12.2023", "01.01.2024", -1, 1},
        {"", "01.01.1900", -1, 1},           {"1.1.2024", "01.01.2024", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateCompare(c.a, c.b), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(DateIsAfter(c.a, c.b), c.bIsAfterA) << c.a << " vs " << c.b;
    }
    // The middle argument takes part in the result: the same two dates give 1 with 7 and 0 with 6.
    // Equal dates give 0.
    EXPECT_EQ(DateAfterCheck("02.01.2024", 7, "01.01.2024"), 1);
    EXPECT_EQ(DateAfterCheck("02.01.2024", 6, "01.01.2024"), 0);
    EXPECT_EQ(DateAfterCheck("01.01.2024", 7, "01.01.2024"), 0);
}

TEST(Dates, YearTests) {
    EXPECT_EQ(DateYearBefore("31.12.1970", 1971), 1);
    EXPECT_EQ(DateYearBefore("01.01.1971", 1971), 0);
    EXPECT_EQ(DateIfYearFrom("01.01.1971", 1971), "01.01.1971");
    // A date that is too early or empty becomes 15 blanks, not an empty text.
    EXPECT_EQ(DateIfYearFrom("31.12.1970", 1971), std::string(15, ' '));
    EXPECT_EQ(DateIfYearFrom("", 1971), std::string(15, ' '));
}

// With takeTo set, a date inside the range, or an empty one, is replaced by the to date. A date
// beyond the range is still cleared, with result 0.
TEST(Dates, RangeClipKeepsDatesAfterFromUpToTo) {
    const struct {
        const char* date;
        int takeTo;
        int result;
        const char* after;
    } cases[] = {
        {"31.03.2024", 0, 1, "31.03.2024"},  // equal to the to date: kept
        {"01.01.2024", 0, 0, ""},            // equal to the from date: cleared
        {"15.02.2024", 0, 1, "15.02.2024"},  {"01.04.2024", 0, 0, ""},
        {"01.04.2024", 1, 0, ""},            {"", 1, 1, "31.03.2024"},
        {"15.02.2024", 1, 1, "31.03.2024"},  {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The helper changes the text in place, so each case works on a writable copy.
        char date[16];
        std::strcpy(date, c.date);
        EXPECT_EQ(DateRangeClip(date, sizeof date, "01.01.2024", "31.03.2024", c.takeTo), c.result)
            << c.date << " take " << c.takeTo;
        EXPECT_STREQ(date, c.after) << c.date << " take " << c.takeTo;
    }
    // The to date is cut to the three characters that fit, yet the result is still 1.
    char tiny[4] = "";
    EXPECT_EQ(DateRangeClip(tiny, sizeof tiny, "01.01.2024", "31.03.2024", 1), 1);
    EXPECT_STREQ(tiny, "31.");
}

// Parts count from the year down to the second, 1 to 6, unlike the order in the text. The numbers
// 0 and 7 lie outside and give 0.
TEST(Dates, DateTimeParts) {
    const char* text = "05.06.2023 07:08:09";
    const int32_t expected[] = {0, 2023, 6, 5, 7, 8, 9, 0};
    for (int32_t part = 0; part <= 7; ++part) {
        EXPECT_EQ(DateTimeTextPart(text, part), expected[part]) << "part " << part;
    }
    EXPECT_EQ(DateTimeTextPart("05.06.2023", 4), 0);
}

// An invalid value can still be turned into text and then shows -1 in every field, so callers can
// test valid or recognise the text. Hour 24 is refused as well.
TEST(Dates, OleValuesFromTextsAndValidity) {
    const struct {
        const char* text;
        bool valid;
        const char *date, *time;
    } cases[] = {
        {"29.02.2024 23:59:59", true, "29.02.2024", "23:59:59"},
        {"29.02.2024", true, "29.02.2024", "00:00:00"},
        {"29.02.2023", false, "-1.-1.-001", "-1:-1:-1"},
        {"31.04.2024", false, "-1.-1.-001", "-1:-1:-1"},
        {"01.13.2024", false, "-1.-1.-001", "-1:-1:-1"},
        {"01.01.2024 24:00:00", false, "-1.-1.-001", "-1:-1:-1"},
        {"", false, "-1.-1.-001", "-1:-1:-1"},
    };
    for (const auto& c : cases) {
        OleDate d = DateTimeTextToOle(c.text);
        EXPECT_EQ(d.valid, c.valid) << c.text;
        EXPECT_EQ(OleToDateText(d), c.date) << c.text;
        EXPECT_EQ(OleToTimeText(d), c.time) << c.text;
    }
    // A time without a date is placed on 1 January 1900.
    OleDate t = TimeTextToOle("13:14:15");
    EXPECT_EQ(t, OleDate::Make(1900, 1, 1, 13, 14, 15));
    EXPECT_TRUE(t.valid);
}

// From 1900 to 2100 there are 200 years with 49 leap days, 1904 to 2096 with 2000 among them,
// hence 365 * 200 + 49. A day past 31.12.9999 gives the invalid text.
TEST(Dates, AddDaysRollsOverMonthsYearsAndLeapDays) {
    const struct {
        const char* date;
        int32_t days;
        const char* expected;
    } cases[] = {
        {"28.02.2024", 1, "29.02.2024"},   {"28.02.2023", 1, "01.03.2023"},
        {"31.12.2023", 1, "01.01.2024"},   {"01.01.2024", -1, "31.12.2023"},
        {"01.03.2024", -1, "29.02.2024"},  {"31.01.2024", 30, "01.03.2024"},
        {"15.06.2024", 0, "15.06.2024"},   {"01.01.2000", 366, "01.01.2001"},
        {"01.01.1900", 365 * 200 + 49, "01.01.2100"},
        {"31.12.9999", 1, "-1.-1.-001"},   {"garbage", 5, "-1.-1.-001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddDaysToDate(c.date, c.days), c.expected) << c.date << " + " << c.days;
    }
    // Eleven bytes are just enough for ten characters and the closing zero. The time in the input
    // is dropped, while AddDays on an OleDate below keeps it.
    char dest[11];
    EXPECT_STREQ(AddDaysToDate("10.10.2024 12:00:00", 30, dest, sizeof dest), "09.11.2024");
    EXPECT_EQ(OleDate::Make(2024, 2, 28, 6, 7, 8).AddDays(2), OleDate::Make(2024, 3, 1, 6, 7, 8));
}

// Central European time with its summer time, written out so that no zone files are needed.
class LocalTimeTest : public ::testing::Test {
protected:
    // The old value is copied before setenv, which may invalidate the pointer, and a flag keeps an
    // unset TZ apart from an empty one.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_) {
            oldTz_ = old;
        }
        // POSIX counts the offset westwards, so -1 means one hour ahead of UTC. Summer time runs
        // from the last Sunday in March to the last Sunday in October. The C library takes over
        // the change at tzset.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", oldTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

// 12:00 in January is 11:00 UTC and 23:30 in July is 21:30 UTC. A text without a time means local
// midnight, here 22:00 UTC on 14 July.
TEST_F(LocalTimeTest, DateTimeTextIsReadAsWallClockTime) {
    const struct {
        const char* text;
        time_t utc;
    } cases[] = {
        {"15.01.2024 12:00:00", 1705316400},  // winter: UTC+1
        {"15.07.2024 23:30:00", 1721079000},  // summer: UTC+2, must not slip into the next day
        {"15.07.2024", 1720994400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeTextToTime(c.text), c.utc) << c.text;
    }
}

TEST_F(LocalTimeTest, CurrentYearAndTimeText) {
    int32_t year = 0;
    // EXPECT_EQ takes its arguments by reference, so year is compared after the call has stored
    // into it.
    EXPECT_EQ(CurrentYear(&year), year);
    EXPECT_GE(year, 2024);
    std::string now = LocalTimeText();
    // An assertion, as the two lines below index into the text. The clock's value is unknown, so
    // only its shape is checked.
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2], ':');
    EXPECT_EQ(now[5], ':');
}

}  // namespace
