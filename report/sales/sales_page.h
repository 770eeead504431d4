#pragma once
// What the sales reports of the registers share: the request lines they read by number, and their
// page header (register line, title lines, the date on the right, the operator box and the column
// band).

#include <cstddef>

#include "common/db_connection.h"
#include "platform/print/page_loop.h"
#include "platform/print/surface.h"
#include "report/page/report_page.h"

namespace sales {

// Request line 6 to 24 by its number in the request file; a line the reports never read is "".
// The text is the request's own, so that a report may trim it in place.
char* RequestLine(int number);

// The operator's first and last receipt of the closing (line 8, register line 13, operator line 15)
// within the time of day of lines 17 and 18. None: false with "Ne postoje računi za traženog
// operatera !", whatever the reading said.
struct ReceiptRange {
    char first[24] = "";
    char last[24] = "";
};
bool ReadOperatorReceipts(DbConnection* conn, char* dbError, ReceiptRange& range, char* errorText,
                          size_t errorSize);

struct HeaderLines {
    const char* title;   // Arial Bold 12 pt, centred
    const char* second;  // the same, under it
    const char* date;    // "Datum: %s" right-aligned at x 2000 on the operator box's line
    const char* band;    // the column captions, tab-separated
    int reserve = 200;   // the bottom reserve of the rows per page
};

// "Broj blagajne: %s" with line 13 in Arial 10 pt at (300, top); top advances by h + h / 2.
void PrintRegisterLine(CReportPage& page, platform::print::Surface& surface, int& top);
// "Datum: %s" in Arial 10 pt right-aligned at (2000, top); top stays.
void PrintDateRight(CReportPage& page, platform::print::Surface& surface, int top, const char* date);
// The operator name of line 22 in Arial 8 pt in a frame drawn with the pen of width 2 from
// (495, top); top goes below it.
void PrintOperatorBox(CReportPage& page, platform::print::Surface& surface, int& top);

// The whole header: common header, register line, the two titles, date and operator box, the band
// framed with the pen of width 4 from x 495 to 2005; y below the band, rows at the bare text height.
void PrintSalesHeader(CReportPage& page, platform::print::Surface& surface, platform::print::PrintInfo& info,
                      const HeaderLines& lines);

}  // namespace sales
