#pragma once
// The takings of one day closing by cost centre and payment method (501), and also by operator
// (502). The registers keep payment lines without a cost centre while the items carry one, so every
// receipt's payment lines are split over the cost centres of its items, each line in proportion to
// the cost centres' item amounts.

#include <cstddef>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

class CRptPaymentsByCostCentre : public CReportPage {
  public:
    explicit CRptPaymentsByCostCentre(const char* date) : CRptPaymentsByCostCentre(date, false) {}

    bool Prepare(char* errorText, size_t errorSize) override;

    // One receipt: adds each item's value to its cost centre in centres, gives every payment line
    // its cost centre (split into one line per cost centre when there are several) and merges them
    // into sums. 0, after a message box, for a receipt without items or without payment lines.
    int SpreadPayments(ListAnchor* items, ListAnchor* payments, ListAnchor* sums, ListAnchor* centres);
    // Adds each payment line to the row of sums of its method and cost centre (and operator).
    void MergePaymentSums(ListAnchor* payments, ListAnchor* sums);

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    double total = 0;

  protected:
    CRptPaymentsByCostCentre(const char* date, bool byOperator);

    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top) override;

  private:
    bool ReadReceipts(char* errorText, size_t errorSize);
    void StartCostCentre(const char* code);
    void GroupByCostCentre();
    void GroupByOperator();

    bool byOperator_;
};

class CRptPaymentsOperByCostCentre : public CRptPaymentsByCostCentre {
  public:
    explicit CRptPaymentsOperByCostCentre(const char* date) : CRptPaymentsByCostCentre(date, true) {}
};

// The catalogue rows of the two reports (program "002").
ReportCatalog PaymentsByCostCentreCatalog();
