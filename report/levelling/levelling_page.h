#pragma once
// What the landscape levelling and yearly stock reports share: the page settings, the header with
// the title, the document date, the operator box and the column band, the row of a levelling item or
// stock article, and the lines of the recapitulation per rate and cost centre.

#include <cstddef>
#include <span>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "report/page/report_page.h"

class CLevellingPage : public CReportPage {
  public:
    explicit CLevellingPage(const char* date);

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};

  protected:
    // The common header, the register line when registerCode is given, the title and the band; the
    // rows then follow at pitch B.
    void DrawHeader(platform::print::Surface& surface, platform::print::PrintInfo& info,
                    const char* registerCode, const char* title);
    // The heading "Mt Stopa Osnovica PDV Iznos" and one line per recapitulation record (its
    // consumption tax on a line of its own, the deposits summed on the last) on the five tab stops,
    // from top on; gives the y below them.
    int DrawRecapitulation(platform::print::Surface& surface, int top, ListAnchor* recap,
                           std::span<const ReportTabStop> recapTabs);
    // The page number and the signature line at the foot of the last page; y = 0.
    void DrawSignature(platform::print::Surface& surface, platform::print::PrintInfo& info);
    // The row of a yearly run: its levelling number, the purchase price to five decimals.
    void FormatYearRow(const ReportItemRec& r);

    // The columns of the yearly runs.
    static const ReportTabStop kYearTabs[13];
};
