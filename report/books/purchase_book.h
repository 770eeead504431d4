#pragma once
// The purchase inventory book of a cost centre printed as a book: 40 numbered book rows a page
// between a brought-forward line and a carry-forward line with the running sums of the charges and
// discharges, and the difference of the two under every page. 101 prints the whole year, 102 the
// rows posted in a period (numbered within the year, the earlier rows carried in as opening sums).
//
// Prepare puts every carry row with its sums into the printed list, so each page is printed from
// the list alone: page p holds the entries (p - 1) x 42 + 1 onwards up to its carry-forward row.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "report/page/report_base.h"
#include "report/page/report_catalog.h"

inline constexpr int kBookRowsPerPage = 40;
inline constexpr int kBookEntriesPerPage = kBookRowsPerPage + 2;
// The posting numbers of the carry rows; book rows have 0 or more.
inline constexpr int32_t kBroughtForwardRow = -1;
inline constexpr int32_t kCarryForwardRow = -2;

// Puts the carry rows into a list of InventoryBookRec book rows, the running sums starting at the
// opening sums; renumber numbers the book rows 1, 2, ... Nothing is inserted into an empty list.
void InsertCarryRows(ListAnchor* list, double charges, double discharges, bool renumber);

class CRptPurchaseBook : public CReportBase {
public:
    explicit CRptPurchaseBook(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double difference = 0;        // charge - discharge of the last carry-forward row printed

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    // The book rows of the year into the list: by register in the joint mode, else by cost centre.
    bool LoadBook(ListAnchor* list, char* errorText, size_t errorSize);
    void Finish();
    virtual void FormatTitle(char* text, size_t size, int& font) const;
};

class CRptPurchaseBookPartial : public CRptPurchaseBook {
public:
    explicit CRptPurchaseBookPartial(const char* date) : CRptPurchaseBook(date) {}

    bool Prepare(char* errorText, size_t errorSize) override;

protected:
    void FormatTitle(char* text, size_t size, int& font) const override;
};

// The catalogue rows of the two reports (program "002").
ReportCatalog PurchaseBookCatalog();
