/*
 * Checks how a login code is taken from typed or scanned text, first with the cutting function
 * alone and then with the wedge, which watches the field keystroke by keystroke for a scan framed
 * by "#" marks. The wedge keeps state between calls, so the tests feed it the field's text in the
 * order a real edit would.
 */
#include "app/code_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodeEntryTest, LongCodesAreReducedToTheirPart) {
    struct Case {
        std::string text;
        int begin;
        int len;
        std::string code;
    };
    // The begin position counts from 1: ten zeros stand before the part, so 11 hits the "1" of
    // "1234" and 12 gives "2349". A begin past the end gives an empty code.
    const Case cases[] = {
        {"4711", 11, 4, "4711"},
        {std::string(21, '7'), 11, 4, std::string(21, '7')},       // 21 characters stand as they are
        {"0000000000123499999999", 11, 4, "1234"},                   // 22 characters: the part at 11
        {"0000000000123499999999", 12, 4, "2349"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 25, 4, "YZ"},                 // the part ends with the text
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 30, 4, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 40, "ABCDEFGHIJKLMNOPQRSTU"},  // never more than 21
        {"ČĆŽŠĐčćžšđČĆŽŠĐčćžšđČĆ", 3, 3, "ŽŠĐ"},                    // characters, not bytes
        {"ŠŠŠŠŠŠŠŠŠŠŠŠ", 11, 4, "ŠŠŠŠŠŠŠŠŠŠŠŠ"},                       // 12 characters in 24 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginCodeFromText(c.text, c.begin, c.len), c.code) << c.text << " at " << c.begin;
    }
}

// Feeds the field's text after every keystroke, as the edit reports it, and applies the field
// clearing the wedge asks for.
struct Typed {
    std::vector<std::string> delivered;
    int clears = 0;
};

// For "#0000000000123456#" the opening mark clears the field, sixteen digits gather, and the
// closing mark clears it again and delivers "1234".
Typed TypeIntoField(const std::string& keys, int begin, int len) {
    WedgeInput wedge;
    std::string field;
    Typed typed;
    for (char key : keys) {
        field += key;
        const WedgeInput::Outcome outcome = wedge.OnChange(field, begin, len);
        if (outcome.clearField) {
            field.clear();
            ++typed.clears;
            // Emptying an edit is a change too, so the wedge is told of it. The code is read only
            // afterwards and must survive this call.
            wedge.OnChange(field, begin, len);
        }
        if (outcome.deliver) {
            typed.delivered.push_back(wedge.Code());
        }
    }
    return typed;
}

TEST(CodeEntryTest, WedgeDeliversFramedScans) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> delivered;
    };
    // A framed scan is cut at position 11 even when it is shorter than the 22 characters that
    // plain text needs. Fourteen characters between the marks deliver nothing, fifteen do.
    const Case cases[] = {
        {"scan of 16 characters", "#0000000000123456#", {"1234"}},
        {"text before the frame is dropped", "xy#0000000000987654#", {"9876"}},
        {"14 characters are too few", "#00000000001234#", {}},
        {"15 characters are enough", "#000000000012345#", {"1234"}},
        {"two scans in a row", "#0000000000111122#AB#0000000000333344#", {"1111", "3333"}},
        {"typed code without frame", "4711", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeIntoField(c.keys, 11, 4).delivered, c.delivered) << c.name;
    }
}

TEST(CodeEntryTest, WedgeFrameEmptiesTheFieldAtBothMarks) {
    const Typed typed = TypeIntoField("#0000000000123456#", 11, 4);
    EXPECT_EQ(typed.clears, 2);
    // One wedge sees both texts in turn: "4711" alone leaves the field as it is, and the added
    // mark opens a frame.
    WedgeInput wedge;
    EXPECT_FALSE(wedge.OnChange("4711", 11, 4).clearField);
    EXPECT_TRUE(wedge.OnChange("4711#", 11, 4).clearField);
    EXPECT_TRUE(wedge.FrameOpen());
}

}  // namespace
