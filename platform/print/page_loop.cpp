/*
 * Runs a print job page by page and stops at the first failing step.
 */
#include "platform/print/page_loop.h"

namespace platform::print {

int PrintDocument(Surface& surface, PrintInfo& info, const PageDrawer& draw, std::string& error) {
    // Both limits are read again after each page, since draw may change them.
    for (int page = 1; info.continuePrinting && page <= info.maxPage; ++page) {
        info.currentPage = page;
        if (!surface.StartPage(error)) return 0;
        draw(surface, info);
        if (!surface.EndPage(error)) return 0;
    }
    return surface.EndDocument(error) ? 1 : 0;
}

}  // namespace platform::print
