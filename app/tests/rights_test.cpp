#include "app/rights.h"

#include <gtest/gtest.h>

namespace {

TEST(RightsTest, PassAtOnceOnlyWithVOnBothSides) {
    struct Case {
        const char* own;
        const char* asked;
        int pass;
    };
    const Case cases[] = {
        {"VM", "VMOIEC", 1},  {"VM", "AF", 0},          {"MOIEC", "VMOIEC", 0}, {"", "VMOIEC", 0},
        {"V", "V", 1},        {"AFV", "VM", 1},         {"VM", "", 0},          {nullptr, "VMOIEC", 0},
        {"V", "AMEFxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxV", 0},  // letters past the 31st are not looked at
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RightsPassAtOnce(c.own, c.asked), c.pass) << (c.own ? c.own : "(null)") << " / " << c.asked;
    }
}

TEST(RightsTest, PromptAllowsAnyRequestedLetterOfLettersOrAccessLevel) {
    struct Case {
        const char* asked;
        const char* own;
        const char* tip;
        int allowed;
    };
    const Case cases[] = {
        {"AF", "", "A", 1},          // an administrator matches a request holding "A"
        {"VMOIEC", "", "A", 0},      // ... but nothing else
        {"VMOIEC", "M", "", 1},      // one letter is enough
        {"AF", "VMOIEC", "", 0},
        {"AME", "E", "", 1},
        {"F", "AM", "", 0},
        {"VM", "MV", "", 1},
        {"", "VMOIEC", "A", 0},      // an empty request allows nothing
        {"A", "", "", 0},
        {" ", " ", "", 0},           // blanks are no letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RightsAllowed(c.asked, c.own, c.tip), c.allowed)
            << "asked " << c.asked << ", letters '" << c.own << "', level '" << c.tip << "'";
    }
}

}  // namespace
