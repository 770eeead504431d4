#pragma once
// The wholesale output VAT recapitulations of a register over a period, one report per rate,
// document kind and selection: invoices (140 to 143 at 0, 5, 10, 25 %), internal outputs (145 to
// 148), and the same for one customer (160 to 163, 165 to 168). One row per document with
// merchandise at the rate: purchase value (each item at its newest purchase line up to its date,
// else at its net retail price), margin, tax base, VAT, consumption tax, deposit and retail value,
// and a totals line. A document with an item that has no purchase line notes that item's code.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "report/page/report_catalog.h"
#include "report/page/report_formulas.h"
#include "report/vat/vat_recap_page.h"

class CRptWholesaleVatRecap : public CVatRecapPage {
  public:
    CRptWholesaleVatRecap(const char* date, int code);

    double marginPct = 0;  // of the row being printed

    double totPurchase = 0;
    double totMargin = 0;
    double totBase = 0;
    double totVat = 0;
    double totDeposit = 0;
    double totConsTax = 0;
    double totRetail = 0;

  protected:
    const char* SelectionKey() const override;
    bool LoadMore(const mirvex::HeadSelection& selection) override;
    bool SumDocument(const ReportDocHeaderRec& head, const DocumentLines& lines,
                     ReportDocHeaderRec& row) override;
    void Finish() override;
    void PrintHeadingLines(platform::print::Surface& surface, int& top, int h) override;
    void FormatTitle(char* text, size_t size) const override;
    void PrintUnderTitle(platform::print::Surface& surface, int& top, int h) override;
    const char* ColumnTitles() const override;
    void FormatTotals() override;
    void FormatRow(const void* row, int number) override;

  private:
    const VatRecapKind& kind_;
    CalcRowFormulas calc_;
    // The newest purchase line of each line's cost centre, article and date (mirvex::PurchaseLineKey).
    std::unordered_map<std::string, const ReportItemRec*> purchases_;
};

template <int Code>
class CRptWholesaleVatRecapOf : public CRptWholesaleVatRecap {
  public:
    explicit CRptWholesaleVatRecapOf(const char* date) : CRptWholesaleVatRecap(date, Code) {}
};

using CRptWholesaleVatRecap0 = CRptWholesaleVatRecapOf<140>;
using CRptWholesaleVatRecap5 = CRptWholesaleVatRecapOf<141>;
using CRptWholesaleVatRecap10 = CRptWholesaleVatRecapOf<142>;
using CRptWholesaleVatRecap25 = CRptWholesaleVatRecapOf<143>;
using CRptWholesaleVatRecapInt0 = CRptWholesaleVatRecapOf<145>;
using CRptWholesaleVatRecapInt5 = CRptWholesaleVatRecapOf<146>;
using CRptWholesaleVatRecapInt10 = CRptWholesaleVatRecapOf<147>;
using CRptWholesaleVatRecapInt25 = CRptWholesaleVatRecapOf<148>;
using CRptWholesaleVatRecapCust0 = CRptWholesaleVatRecapOf<160>;
using CRptWholesaleVatRecapCust5 = CRptWholesaleVatRecapOf<161>;
using CRptWholesaleVatRecapCust10 = CRptWholesaleVatRecapOf<162>;
using CRptWholesaleVatRecapCust25 = CRptWholesaleVatRecapOf<163>;
using CRptWholesaleVatRecapIntCust0 = CRptWholesaleVatRecapOf<165>;
using CRptWholesaleVatRecapIntCust5 = CRptWholesaleVatRecapOf<166>;
using CRptWholesaleVatRecapIntCust10 = CRptWholesaleVatRecapOf<167>;
using CRptWholesaleVatRecapIntCust25 = CRptWholesaleVatRecapOf<168>;

// The catalogue rows of the sixteen reports (program "002").
ReportCatalog WholesaleVatRecapCatalog();
