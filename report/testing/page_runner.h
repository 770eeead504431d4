#pragma once
// Takes a report through Prepare and its pages on the recording surface (fixed metrics), as the
// report program's view does, and gives back what was drawn.

#include <limits>
#include <string>
#include <vector>

#include "platform/print/recording_surface.h"
#include "report/page/report_base.h"

namespace report::testing {

struct ReportRun {
    bool prepared = false;
    std::string errorText;  // what Prepare gave when it refused
    std::vector<platform::print::RecordedPage> pages;
    int maxPage = 0;  // the job's last page after the run
    int morePages = 0;
};

// Prepare, then pages 1, 2, ... until the report ends the job (at most pageCap pages). preview keeps
// the job a preview, where only the last page set ends it.
ReportRun RunReport(CReportBase& report, bool preview = false, int pageCap = 50);
// The same on the caller's surface (one of another printable size, say).
ReportRun RunReport(CReportBase& report, platform::print::RecordingSurface& surface, bool preview = false,
                    int pageCap = 50);

// The page drawn once more on a surface of its own, with the job's state given (preview pages).
platform::print::RecordedPage DrawPageAgain(CReportBase& report, platform::print::PrintInfo& info);

// The texts of the page, in drawing order.
std::vector<std::string> PageTexts(const platform::print::RecordedPage& page);

// Every pair of non-empty texts of the page whose boxes overlap, and every text reaching past the
// page's width or, when given, its height, one line each ("\"A\" [box] over \"B\" [box]"); empty
// when every text stands clear.
std::vector<std::string> CollidingTexts(const platform::print::RecordedPage& page, int pageWidth,
                                        int pageHeight = std::numeric_limits<int>::max());

}  // namespace report::testing
