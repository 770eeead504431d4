#pragma once
// Report 451, landscape: for every component of a cost centre the opening stock, the entries and
// the usage of the printed period and the closing stock, valued at the moving average price, in
// groups by VAT rate with a sum line after each group and a grand total.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "report/page/report_page.h"

namespace cards {

enum class RecapKind : int32_t { Open = 0, Article = -5, Group = -6, Total = -7 };

struct RecapLine {
    RecapKind kind;
    char code[17];
    char name[26];
    char unit[6];
    double vat;  // of the last entry row (0 without entries); the group's rate
    double openingStock;
    double openingValue;
    double periodEntries;
    double periodEntryValue;
    double entriesSinceStart;  // since the first journal of the query
    double usage;
    double usageAverage;
    double usageValue;
    double lastAverage;
    double closingStock;
    double closingValue;
};

// One article line per component of the source rows (ReportItemRec ordered by component and
// journal): the rows before firstPrinted give the opening state, rows after last are passed over.
// The last component is left out when none of its rows lay in the printed period.
std::vector<RecapLine> RecapArticles(ListAnchor* source, int32_t firstPrinted, int32_t last);

// The lines in groups by VAT rate, the passes ordered as the rates are met (the first group is the
// rate 0, with zero sums when no line has it), a group line after each and the total at the end.
std::vector<RecapLine> RecapGroups(std::vector<RecapLine> articles);

class CRptComponentUsageRecap : public CReportPage {
  public:
    explicit CRptComponentUsageRecap(const char* date);
    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top) override;
};

}  // namespace cards
