/*
 * Checks the conversions between program variables and the text an engine stores, without a
 * database. Dates and times are tested first on their own, then input values on their way to a
 * statement, then stored values on their way into fixed buffers and integers.
 */
#include "platform/sql/host_var.h"

#include <gtest/gtest.h>

namespace sql {
namespace {

TEST(HostVarTest, DatesConvertBetweenTheSystemFormAndIso) {
    struct Case {
        const char* text;
        const char* iso;  // nullptr: no date
    };
    // Days are checked against month and leap year: 29.02 passes in 2024 but not in 2023. Day and
    // month may have one digit, the year needs four, and outer spaces are ignored.
    const Case cases[] = {
        {"05.03.2024", "2024-03-05"}, {"5.3.2024", "2024-03-05"}, {"29.02.2024", "2024-02-29"},
        {"29.02.2023", nullptr},      {"31.04.2024", nullptr},     {"00.01.2024", nullptr},
        {"1.13.2024", nullptr},       {"05.03.24", nullptr},       {"2024-03-05", nullptr},
        {"ab.cd.efgh", nullptr},      {" 05.03.2024 ", "2024-03-05"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> iso = DateToIso(c.text);
        if (c.iso == nullptr) {
            EXPECT_FALSE(iso.has_value()) << c.text;
        } else {
            ASSERT_TRUE(iso.has_value()) << c.text;
            EXPECT_EQ(*iso, c.iso);
        }
    }
    EXPECT_EQ(IsoToDate("2024-03-05").value_or("?"), "05.03.2024");
    EXPECT_EQ(IsoToDate("2024-03-05 10:11:12").value_or("?"), "05.03.2024");
    EXPECT_FALSE(IsoToDate("05.03.2024").has_value());
}

TEST(HostVarTest, TimesAreNormalizedAndTakenFromDateTimes) {
    EXPECT_EQ(NormalizeTime("9:5:7").value_or("?"), "09:05:07");
    EXPECT_FALSE(NormalizeTime("24:00:00").has_value());
    EXPECT_FALSE(NormalizeTime("12:60:00").has_value());
    EXPECT_EQ(TimeOfStored("2024-03-05 10:11:12").value_or("?"), "10:11:12");
    EXPECT_EQ(TimeOfStored("23:59:59").value_or("?"), "23:59:59");
    EXPECT_FALSE(TimeOfStored("2024-03-05").has_value());
}

TEST(HostVarTest, InputTextTrimsTextAndRefusesBadDates) {
    char code[11] = "01   ";
    char date[16] = "";
    char bad[16] = "31.02.2024";
    std::string error;
    EXPECT_EQ(InputText(In(code), &error).value_or("?"), "01");
    // An empty date and a bad one both give no value; the error text alone tells them apart, so it
    // is checked here before the bad date fills it.
    EXPECT_FALSE(InputText(InDate(date), &error).has_value()) << "an empty date is NULL";
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(InputText(InDate(bad), &error).has_value());
    EXPECT_NE(error.find("31.02.2024"), std::string::npos);
}

TEST(HostVarTest, StoredValuesFitTheirTargets) {
    // Five bytes remain beside the terminator and each of these letters takes two in UTF-8, so two
    // fit and a third would be split.
    char text[6];
    std::string error;
    ASSERT_TRUE(StoreText(Out(text), "ČĆĐŠŽ   ", 13, &error));
    EXPECT_STREQ(text, "ČĆ") << "cut to the buffer, between characters";

    char narrow[21];
    ASSERT_TRUE(StoreText(Text(narrow, 4), "abcdef", 6, &error));
    EXPECT_STREQ(narrow, "abc") << "cut to the width less the terminator";

    // Starts at 7 so that the 0 stored for NULL is seen to be written.
    int32_t n = 7;
    EXPECT_TRUE(StoreText(Out(n), nullptr, 0, &error));
    EXPECT_EQ(n, 0) << "NULL gives 0";
    EXPECT_TRUE(StoreText(Out(n), "12.9", 4, &error));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(StoreText(Out(n), "abc", 3, &error));
    // 5000000000 is above the 32-bit maximum of 2147483647, so it is refused instead of wrapped.
    EXPECT_FALSE(StoreInt(Out(n), 5000000000LL, &error));

    char d[16];
    EXPECT_TRUE(StoreText(Date(d), "2024-12-31", 10, &error));
    EXPECT_STREQ(d, "31.12.2024");
}

}  // namespace
}  // namespace sql
