#pragma once
// What the two VAT recapitulation families share: a landscape page of one row per document that
// holds items at the report's rate, the document heads of one period list, their lines at the
// rate read for all heads at once, the column band with the number prefix of the first listed
// document, the stop at an unfinished document, and the footers (a rule, the totals line on the
// last page, M.P. with the responsible person and the page number).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "report/page/report_page.h"
#include "report/queries/head_queries.h"
#include "report/queries/line_queries.h"

// One report of a family of VAT recapitulations: its code, its rate, the documents it lists and its
// title ("%5.2f %s" of the rate and "%", then the period's two dates).
struct VatRecapKind {
    int code;
    double rate;
    mirvex::HeadList heads;
    const char* title;
};

// The report of the code in a family's table; a code the table does not hold throws
// std::invalid_argument (the catalogue builds only the codes of the table).
const VatRecapKind& FindVatRecapKind(std::span<const VatRecapKind> kinds, int code);

class CVatRecapPage : public CReportPage {
  public:
    CVatRecapPage(const char* date, mirvex::HeadList heads, double rate);

    bool Prepare(char* errorText, size_t errorSize) override;
    // As the skeleton's page, but a page finds its first row by index: a year of documents fills
    // hundreds of pages, and walking the list from its start for each would cost more than the rest.
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char docPrefix[16] = {};  // kind and year of the first listed document's number
    char docSerial[16] = {};  // the row's last 7 characters of its number, while it is printed
    double vatRate = 0;

  protected:
    // The lines of one document at the rate, in line order.
    using DocumentLines = std::vector<const mirvex::VatLineRec*>;

    // The cost centre or register whose documents are selected.
    virtual const char* SelectionKey() const = 0;
    // Reads what the rows are summed from, for all documents by one statement: by default their
    // lines at the rate, then LoadMore. False when the report is not to print; a failed read has been
    // shown once.
    virtual bool ReadDocuments(const mirvex::HeadSelection& selection);
    // Reads what the document sums need besides the lines (after the lines were read); false when
    // the report is not to print, the message shown.
    virtual bool LoadMore(const mirvex::HeadSelection&) { return true; }
    enum class Summed { NothingRead, NoRow, Row };
    // The row of a document from its head and what ReadDocuments read of it: by default
    // SumDocument over its lines.
    virtual Summed SumHead(const ReportDocHeaderRec& head, ReportDocHeaderRec& row);
    // The row of a document from its head and lines, or false when no line counts.
    virtual bool SumDocument(const ReportDocHeaderRec&, const DocumentLines&, ReportDocHeaderRec&) {
        return false;
    }
    // Totals from the rows, and the tab stops.
    virtual void Finish() = 0;

    // The family's page header parts.
    virtual void PrintHeadingLines(platform::print::Surface&, int& /*top*/, int /*h*/) {}
    virtual void FormatTitle(char* text, size_t size) const = 0;
    virtual void PrintUnderTitle(platform::print::Surface&, int& /*top*/, int /*h*/) {}
    virtual const char* ColumnTitles() const = 0;
    virtual void FormatTotals() = 0;

    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    // The tab stops: x, right-aligned from the column firstRight (0-based) on.
    void SetTabs(const std::vector<int32_t>& xs, size_t firstRight);
    // Tabbed titles of the columns, a blank after each tab.
    static std::string TabbedTitles(const std::vector<const char*>& titles);

    ListAnchor* Rows() { return rows[0]; }
    ListAnchor* Heads() { return rows[1]; }
    ListAnchor* Lines() { return rows[2]; }
    ListAnchor* Recap() { return rows[3]; }
    ListAnchor* Purchases() { return rows[4]; }

    bool boldCommonHeader = false;  // the common header in Arial Bold 8 pt

  private:
    void Footer(platform::print::Surface& surface, platform::print::PrintInfo& info, bool last);
    bool ReadHeads();

    mirvex::HeadList heads_;
    std::unordered_map<std::string_view, DocumentLines> linesByNumber_;  // into Lines()
    std::vector<const ReportDocHeaderRec*> printed_;  // the rows of List1, indexed
};
