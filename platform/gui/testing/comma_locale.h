#pragma once
// What a test on a Croatian desktop checks first: the desktop's locale is in force for texts, and
// the program start kept numbers in the C form.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace gui::testing {

inline void ExpectCroatianDesktopWithCNumbers() {
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == nullptr || std::string(ctype).rfind("hr_HR", 0) != 0) {
        GTEST_SKIP() << "the hr_HR.UTF-8 locale is not installed (scripts/install-deps makes it)";
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", 12.5);
    EXPECT_STREQ(number, "12.50");
}

}  // namespace gui::testing
