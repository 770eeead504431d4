#include "platform/print/measuring_surface.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/print/recording_surface.h"

namespace platform::print {
namespace {

// Texts are measured in the measuring surface's font by the other surface, which keeps its own
// font and draws nothing; the leftmost text's edge is kept, empty texts aside.
TEST(MeasuringSurface, MeasuresAsTheOtherAndKeepsTheLeftmostText) {
    RecordingSurface page;
    std::string error;
    ASSERT_TRUE(page.StartPage(error));
    page.SelectFont({"Arial", 100});
    page.SetTextAlign({HAlign::Right, VAlign::Top});
    MeasuringSurface measure(page);
    EXPECT_EQ(measure.CurrentFont(), (Font{"Arial", 100}));
    EXPECT_EQ(measure.CurrentTextAlign(), (TextAlign{HAlign::Right, VAlign::Top}));
    EXPECT_EQ(measure.LeftmostText(), 2300);
    measure.DrawText(2000, 100, "ABCD");  // 4 * 21 wide in Arial 10 pt
    EXPECT_EQ(measure.LeftmostText(), 2000 - 84);
    measure.SelectFont({"Arial", 200});
    EXPECT_EQ(measure.TextExtent("AB").cx, RecordingSurface::WidthOf({"Arial", 200}, "AB"));
    measure.DrawText(1900, 100, "ABCD");
    EXPECT_EQ(measure.LeftmostText(), 1900 - RecordingSurface::WidthOf({"Arial", 200}, "ABCD"));
    measure.SetTextAlign({HAlign::Left, VAlign::Top});
    measure.DrawText(100, 100, "");
    measure.DrawLine(0, 0, 10, 10);
    EXPECT_EQ(measure.LeftmostText(), 1900 - RecordingSurface::WidthOf({"Arial", 200}, "ABCD"));
    ASSERT_TRUE(page.EndPage(error));
    EXPECT_TRUE(page.Pages().back().ops.empty());
    EXPECT_EQ(page.CurrentFont(), (Font{"Arial", 100}));
}

}  // namespace
}  // namespace platform::print
