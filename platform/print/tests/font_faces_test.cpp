/*
 * Checks ResolveFace against a table of face names, each with the family, bold, italic and
 * monospace values it must give. The rows cover letter case, extra spaces, bare style words,
 * unknown names and the empty name. One loop runs them all, and PrintTo makes a mismatch readable.
 */
#include "platform/print/font_faces.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform::print {

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace
// below; inside it the lookup would miss it.
void PrintTo(const ResolvedFace& face, std::ostream* out) {
    *out << "{" << face.family << " bold=" << face.bold << " italic=" << face.italic
         << " mono=" << face.monospace << "}";
}

namespace {

TEST(FontFaces, SystemFacesMapToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        ResolvedFace expected;
    };
    // Only style words at the end are split off: "Arial Bold" is Liberation Sans in bold, while
    // "Arial Bold Narrow" ends in another word, so the whole name is unknown and bold stays false.
    const Case cases[] = {
        {"Arial", {"Liberation Sans", false, false, false}},
        {"Arial Bold", {"Liberation Sans", true, false, false}},
        {"arial  bold", {"Liberation Sans", true, false, false}},
        {"Arial Bold Italic", {"Liberation Sans", true, true, false}},
        {"Arial Italic", {"Liberation Sans", false, true, false}},
        {"Arial Narrow", {"Liberation Sans Narrow", false, false, false}},
        {"Courier new", {"Liberation Mono", false, false, true}},
        {"Courier new bold", {"Liberation Mono", true, false, true}},
        {"Courier New Bold", {"Liberation Mono", true, false, true}},
        {"Courier", {"Liberation Mono", false, false, true}},
        {"Times New Roman", {"Liberation Serif", false, false, false}},
        {"Times New Roman Bold Italic", {"Liberation Serif", true, true, false}},
        {"MS Sans Serif", {"Liberation Sans", false, false, false}},
        {"Helvetica Oblique", {"Liberation Sans", false, true, false}},
        {"Arial Regular", {"Liberation Sans", false, false, false}},
        // Unknown faces keep their style words but fall back to DejaVu Sans.
        {"Wingdings", {"DejaVu Sans", false, false, false}},
        {"Tahoma Bold", {"DejaVu Sans", true, false, false}},
        {"Bold", {"DejaVu Sans", true, false, false}},
        {"", {"DejaVu Sans", false, false, false}},
        // A style word inside the name is part of the name.
        {"Arial Bold Narrow", {"DejaVu Sans", false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveFace(c.face), c.expected) << "face \"" << c.face << "\"";
    }
}

}  // namespace
}  // namespace platform::print
