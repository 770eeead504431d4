#pragma once
// What the register reports of the stock family share in their page header: the register and
// document lines under the common header, the centred title and the framed column band, with the
// rows at pitch A in Arial 8 pt below it.

#include "platform/print/page_loop.h"
#include "platform/print/surface.h"
#include "report/page/report_page.h"

namespace stockrpt {

// The common header from x 300, then in Arial 10 pt "Blagajna (MKD)" with the register and
// "Dokument" with request line 16 (each ":" at x 600, the value at x 620, y advancing by h + 5).
// top is left below the two lines.
void PrintRegisterLines(CReportPage& page, platform::print::Surface& surface, platform::print::PrintInfo& info,
                        const char* registerCode, int& top);

// The band of column captions in Arial 10 pt framed with the pen of width 4 from (300, top) to the
// page width, h + 10 high, captions at top + 5; then y (the first row) at top + h + 15 and the
// pitch A of the row font.
void PrintBandAndPitch(CReportPage& page, platform::print::Surface& surface, const char* captions, int top);

}  // namespace stockrpt
