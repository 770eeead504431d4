#pragma once
// The wholesale output invoices (IRP, IRI) of one register over a period of a year: the book of
// output invoices with its VAT columns (120), the same for one customer (1201), and the services of
// those invoices per cost centre and VAT rate (1202). A period holding an unfinished invoice is not
// printed. "Rbk" of 120 and 1201 is the invoice's place among the year's invoices of the selection.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptOutputInvoiceBook : public CReportPage {
public:
    CRptOutputInvoiceBook(const char* date, int code);
    explicit CRptOutputInvoiceBook(const char* date) : CRptOutputInvoiceBook(date, 120) {}

    bool Prepare(char* errorText, size_t errorSize) override;

    // The book totals: net ("Osnovica"), VAT, total, the current row's total and VAT, deposit ("Pov")
    // and "PDV=0".
    enum Total { kNet, kVat, kSum, kRowSum, kRowVat, kDeposit, kZeroRated, kTotalCount };

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char invoiceSerial[16] = {};
    int32_t invoiceSerialNumber = 0;
    double bookTotals[kTotalCount] = {};

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

private:
    bool Services() const { return code_ == 1202; }
    // The headers of the period into rows[0]; false with the text of a failed call or an unfinished
    // invoice.
    bool SelectPeriod(char* errorText, size_t errorSize);

    int code_;
};

class CRptOutputInvoicesByCustomer : public CRptOutputInvoiceBook {
public:
    explicit CRptOutputInvoicesByCustomer(const char* date) : CRptOutputInvoiceBook(date, 1201) {}
};
class CRptOutputInvoiceServices : public CRptOutputInvoiceBook {
public:
    explicit CRptOutputInvoiceServices(const char* date) : CRptOutputInvoiceBook(date, 1202) {}
};

// The catalogue rows of the three reports (program "002").
ReportCatalog OutputInvoiceBookCatalog();
