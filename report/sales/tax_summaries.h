#pragma once
// The tax summaries: the takings split into tax base, VAT, consumption tax and packaging deposit,
// per article group and rate pair, per rate pair, and per VAT rate. 610 reads a run of one
// register's day closings, 701 every day closing of one date; both build and print the same rows.

#include <cstddef>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptTaxSummary : public CReportPage {
  public:
    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};

  protected:
    explicit CRptTaxSummary(const char* date);

    // Fills rows[0] with the sales rows; false with the text to show.
    virtual bool LoadSales(char* errorText, size_t errorSize) = 0;
    // The lines of the header between the title and the operator box.
    virtual void PrintDocumentLines(platform::print::Surface& surface, int& top, int titleHeight) = 0;
    virtual void FormatTitle(char* title, size_t size) const = 0;

    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    bool registerLine = false;  // "Broj blagajne: %s" above the title

  private:
    void BuildRows();
};

class CRptTaxes : public CRptTaxSummary {
  public:
    explicit CRptTaxes(const char* date) : CRptTaxSummary(date) { registerLine = true; }

  protected:
    bool LoadSales(char* errorText, size_t errorSize) override;
    void PrintDocumentLines(platform::print::Surface& surface, int& top, int titleHeight) override;
    void FormatTitle(char* title, size_t size) const override;
};

class CRptDailyTaxes : public CRptTaxSummary {
  public:
    explicit CRptDailyTaxes(const char* date) : CRptTaxSummary(date) {}

  protected:
    bool LoadSales(char* errorText, size_t errorSize) override;
    void PrintDocumentLines(platform::print::Surface& surface, int& top, int titleHeight) override;
    void FormatTitle(char* title, size_t size) const override;
};

// The catalogue rows of the two reports (program "002").
ReportCatalog TaxSummariesCatalog();
