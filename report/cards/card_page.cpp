/*
 * Draws a text flush right, then sets the alignment to left and top, whatever it was before.
 */
#include "report/cards/card_page.h"


namespace print = platform::print;

namespace cards {

void DrawRight(print::Surface& surface, int x, int top, const std::string& text) {
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(x, top, text);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
}

}  // namespace cards
