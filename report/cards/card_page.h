#pragma once
// What the card and stock-list reports share on their pages: their tab stops and right-aligned
// texts.

#include <initializer_list>
#include <string>

#include "platform/print/surface.h"
#include "report/page/report_base.h"

namespace cards {

// The text right-aligned at (x, top); the alignment is left again afterwards.
void DrawRight(platform::print::Surface& surface, int x, int top, const std::string& text);

}  // namespace cards
