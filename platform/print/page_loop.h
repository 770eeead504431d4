#pragma once
// The page loop of a print job: what the report program's view does with a report's pages.

#include <functional>
#include <string>

#include "platform/print/surface.h"

namespace platform::print {

// The last page a job prints until the drawing code sets its own.
inline constexpr int kDefaultMaxPage = 0xFFFF;

// The state of a print job that the page-drawing code reads and sets.
struct PrintInfo {
    int currentPage = 1;
    int maxPage = kDefaultMaxPage;
    bool preview = false;
    bool continuePrinting = true;
};

// Draws the page info.currentPage. It ends the job by clearing info.continuePrinting or by setting
// info.maxPage to the page it draws.
using PageDrawer = std::function<void(Surface&, PrintInfo&)>;

// Draws pages 1, 2, ... each between StartPage and EndPage, as long as info.continuePrinting
// holds and the page does not pass info.maxPage, then ends the document. 1 on success; 0 with the
// reason in error when the output failed.
int PrintDocument(Surface& surface, PrintInfo& info, const PageDrawer& draw, std::string& error);

}  // namespace platform::print
