#pragma once
// Dates travel as "dd.mm.yyyy" texts, date-times as "dd.mm.yyyy hh:mm:ss" and times as "hh:mm:ss".
// They are compared as yyyymmdd integers or as a day number that orders dates but counts nothing.
// A part of a text that does not parse counts as 0.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// A calendar date and time of day. valid is false when the fields do not form a date of the years
// 1..9999 and a time of day; text conversions of an invalid value begin with "-".
struct OleDate {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    bool valid = false;

    static OleDate Make(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                        int32_t minute = 0, int32_t second = 0);
    // Moves by whole days across months, years and leap days; the time of day stays. An invalid
    // value stays as it is; a result outside the years 1..9999 is invalid.
    OleDate AddDays(int32_t days) const;

    auto operator<=>(const OleDate&) const = default;
};

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);

// The local calendar year, also stored through outYear when it is given.
int32_t CurrentYear(int32_t* outYear = nullptr);
// "hh:mm:ss" of the local time.
std::string LocalTimeText();

// yyyymmdd of a "dd.mm.yyyy" text.
int32_t DateToInt(const char* dateText);
// "dd.mm.yyyy" of a yyyymmdd number; "Error" unless the number has exactly 8 digits.
std::string IntToDate(int32_t value);
char* IntToDate(int32_t value, char* dest, size_t capacity);

// A number that orders "dd.mm.yyyy" dates (31 December before 1 January); it counts no days.
int32_t DayNumber(const char* dateText);
// -1, 0 or 1 by year, then month, then day.
int DateCompare(const char* a, const char* b);
// 1 when the date's year is below year.
int DateYearBefore(const char* dateText, int32_t year);
// The date text itself when its year is at least year, else 15 blanks.
std::string DateIfYearFrom(const char* dateText, int32_t year);
// 1 when the day number of second is greater than that of first.
int DateIsAfter(const char* first, const char* second);
// 1 when a is later than b and dayValue is above 6.
int DateAfterCheck(const char* a, int32_t dayValue, const char* b);
// Keeps date only when it lies after from and not after to (result 1); otherwise clears it
// (result 0). With takeTo set, any date not after to becomes the to text. date is the caller's
// array of capacity bytes.
int DateRangeClip(char* date, size_t capacity, const char* from, const char* to, int takeTo);

// The local wall-clock time of a date-time text as calendar time; -1 when the C library rejects it.
time_t DateTimeTextToTime(const char* dateTimeText);
// Part 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second; any other part 0.
int32_t DateTimeTextPart(const char* dateTimeText, int32_t part);

// The parsed date and time (a date text alone gives midnight).
OleDate DateTimeTextToOle(const char* dateTimeText);
// 1 January 1900 at the parsed time.
OleDate TimeTextToOle(const char* timeText);
std::string OleToDateText(const OleDate& date);
char* OleToDateText(const OleDate& date, char* dest, size_t capacity);
std::string OleToTimeText(const OleDate& date);
char* OleToTimeText(const OleDate& date, char* dest, size_t capacity);

// The date text plus days (negative goes back), as "dd.mm.yyyy".
std::string AddDaysToDate(const char* dateText, int32_t days);
char* AddDaysToDate(const char* dateText, int32_t days, char* dest, size_t capacity);
