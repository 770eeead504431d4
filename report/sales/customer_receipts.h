#pragma once
// The archived receipts of a register that carry a customer over a range of day closings (620),
// those of one customer (621), the payment lines of one payment method (622), and the payment-method
// turnover of every register's day closings of one date (700).

#include <cstddef>

#include "report/page/document_report.h"
#include "report/page/report_catalog.h"

struct ReceiptListKind;

class CReceiptListReport : public CDocumentReport {
  public:
    CReceiptListReport(const char* date, int code);

    bool Prepare(char* errorText, size_t errorSize) override;

  protected:
    void HeadLines(platform::print::Surface& surface, int& top) override;
    void FormatRow(const void* row, int number) override;

    // The closings of the date (list 1) and their payment-method sums (list 0), read at once; sums
    // that cannot be read are told in a message box and left out.
    bool LoadTurnover(char* errorText, size_t errorSize);

    const ReceiptListKind& kind_;
};

class CRptCustomerReceipts : public CReceiptListReport {
  public:
    explicit CRptCustomerReceipts(const char* date) : CReceiptListReport(date, 620) {}
};
class CRptCustomerReceiptsOne : public CReceiptListReport {
  public:
    explicit CRptCustomerReceiptsOne(const char* date) : CReceiptListReport(date, 621) {}
};
class CRptCustomerReceiptsByPayment : public CReceiptListReport {
  public:
    explicit CRptCustomerReceiptsByPayment(const char* date) : CReceiptListReport(date, 622) {}
};
class CRptDailyTurnover : public CReceiptListReport {
  public:
    explicit CRptDailyTurnover(const char* date) : CReceiptListReport(date, 700) {}
};

// The catalogue rows of 620, 621, 622 and 700 (program "002").
ReportCatalog CustomerReceiptsCatalog();
