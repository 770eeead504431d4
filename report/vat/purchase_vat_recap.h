#pragma once
// The retail purchase VAT recapitulations of a cost centre over a period, one report per rate and
// document kind: goods receipts (10, 11, 12, 18, 13 at 0, 5, 10, 13, 25 %) and internal goods
// receipts (14, 15, 16, 19, 17). One row per document with items at the rate: invoice amount,
// discount, the dependent costs of supplier and buyer, purchase value, realised margin, input VAT,
// VAT, deposit and retail value, and a totals line.

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "report/page/report_catalog.h"
#include "report/vat/vat_recap_page.h"

class CRptPurchaseVatRecap : public CVatRecapPage {
  public:
    CRptPurchaseVatRecap(const char* date, int code);

    // Working values of the row being printed.
    int32_t supplierCode = 0;
    double discountPct = 0;
    double invoiceValue = 0;
    double purchaseValue = 0;
    double marginPct = 0;
    double netValue = 0;
    double vatAmount = 0;

    double totAmount = 0;
    double totDiscount = 0;
    double totSupplierCosts = 0;
    double totInputVat = 0;
    double totInvoice = 0;
    double totBuyerCosts = 0;
    double totPurchase = 0;
    double totMargin = 0;
    double totZeroRateNet = 0;  // net retail value of the rate-0 items
    double totVat = 0;          // VAT contained in the retail values
    double totDeposit = 0;
    double totRetail = 0;

  protected:
    const char* SelectionKey() const override;
    bool ReadDocuments(const mirvex::HeadSelection& selection) override;
    Summed SumHead(const ReportDocHeaderRec& head, ReportDocHeaderRec& row) override;
    void Finish() override;
    void FormatTitle(char* text, size_t size) const override;
    const char* ColumnTitles() const override;
    void FormatTotals() override;
    void FormatRow(const void* row, int number) override;

  private:
    const VatRecapKind& kind_;
    std::unordered_map<std::string_view, const mirvex::VatDocumentSumRec*> sumsByNumber_;  // into Lines()
};

template <int Code>
class CRptPurchaseVatRecapOf : public CRptPurchaseVatRecap {
  public:
    explicit CRptPurchaseVatRecapOf(const char* date) : CRptPurchaseVatRecap(date, Code) {}
};

using CRptPurchaseVatRecapDoc0 = CRptPurchaseVatRecapOf<10>;
using CRptPurchaseVatRecapDoc5 = CRptPurchaseVatRecapOf<11>;
using CRptPurchaseVatRecapDoc10 = CRptPurchaseVatRecapOf<12>;
using CRptPurchaseVatRecapDoc13 = CRptPurchaseVatRecapOf<18>;
using CRptPurchaseVatRecapDoc25 = CRptPurchaseVatRecapOf<13>;
using CRptPurchaseVatRecapInt0 = CRptPurchaseVatRecapOf<14>;
using CRptPurchaseVatRecapInt5 = CRptPurchaseVatRecapOf<15>;
using CRptPurchaseVatRecapInt10 = CRptPurchaseVatRecapOf<16>;
using CRptPurchaseVatRecapInt13 = CRptPurchaseVatRecapOf<19>;
using CRptPurchaseVatRecapInt25 = CRptPurchaseVatRecapOf<17>;

// The catalogue rows of the ten reports (program "002").
ReportCatalog PurchaseVatRecapCatalog();
