/*
 * Tests how PickerSearchOf turns typed text into a picker's search: by code or not, with the text
 * kept as prefix or emptied.
 */
#include <gtest/gtest.h>

#include <string>

#include "stock/stock_list.h"

namespace {

TEST(StockListHelpers, PickerSearchByFirstCharacterAndTheLengthLimit) {
    const struct {
        std::string typed;
        bool byCode;
        bool emptied;
    } cases[] = {
        {"7", true, false},
        {"m", false, false},
        {"", false, false},
        {std::string(25, 'a'), false, false},
        {std::string(26, 'a'), false, true},
        {"Č" + std::string(24, 'a'), false, false},  // 25 characters in 26 bytes
        {"1234567890123456789012345X", false, true},
    };
    for (const auto& c : cases) {
        const PickerSearch s = PickerSearchOf(c.typed);
        EXPECT_EQ(s.byCode, c.byCode) << c.typed;
        EXPECT_EQ(s.emptied, c.emptied) << c.typed;
        // Up to 25 characters the prefix is the text unchanged; past that it is empty, and byCode
        // is false even after a leading digit.
        EXPECT_EQ(s.prefix, c.emptied ? "" : c.typed) << c.typed;
    }
}

}  // namespace
