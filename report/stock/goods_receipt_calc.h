#pragma once
// The printed calculation of one goods document (report 1): a receipt from a partner or an internal
// receipt, or their negative counterparts. Every line with the supplier's invoice part and the
// buyer's calculation part, then the header's invoice totals, the retail charge and the
// recapitulation of the retail value per VAT and consumption-tax rate.

#include <cstddef>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/doc_header.h"
#include "report/page/report_catalog.h"
#include "report/page/report_formulas.h"
#include "report/page/report_page.h"

class CRptGoodsReceiptCalc : public CReportPage, public CalcRowFormulas {
public:
    explicit CRptGoodsReceiptCalc(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    ReportDocHeaderRec header{};

    // The title of the document number (third character 'P': from a partner) and its purchase value.
    static const char* TitleFormat(const char* number, double purchaseValue);

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

private:
    void InvoiceTotals(platform::print::Surface& surface, int top);
    int ChargeAndMargin(platform::print::Surface& surface, int top);
    void Recapitulation(platform::print::Surface& surface, int top);
};

// The catalogue row of the report (program "002").
ReportCatalog GoodsReceiptCalcCatalog();
