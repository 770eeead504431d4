#pragma once
// What a wholesale issue (IRP, IRI) does to the retail stock it draws on, one document each:
// 123 discharges the retail stock at the values of the articles' last purchases, 122 reverses the
// retail charge (the same rows with the quantities negated), 121 records the lines whose retail
// price differs from the last purchase. All three are landscape and recapitulate the change of
// retail value by VAT rate, consumption-tax rate and cost centre.
//
// The document header's sifra_mjesta_troska holds the wholesale mark: its first character is the
// price-change record's ("N" changes found, "n" none), its second the discharge's ("T" lines
// discharged, "t" no lines). 121 writes the whole mark; 122 and 123 keep the first character.
//
// The writes of one Prepare (122, 123: the mark and the inventory-book rows "Povrat u
// veleprodaju" of the document; 121: the mark) are one unit: a failed write stores nothing, its
// text is shown and nothing is printed. A document without lines is still marked ("t", "n").

#include <cstddef>
#include <span>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"
#include "report/stock/newest_purchases.h"

// The mark a discharge leaves on a header whose mark reads `read` (trimmed both sides, so a mark
// " T" reads "T"): its first character followed by "T" (lines) or "t" (none); a header without a
// first character gets " T" with lines and keeps its empty mark without.
std::string DischargeMark(const char* read, bool lines);

// The frame of the three: the merchandise lines of the document, their last purchases, the
// landscape header and the recapitulation lines.
class CWholesaleRetailRecord : public CReportPage {
  public:
    explicit CWholesaleRetailRecord(const char* date);

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};

  protected:
    struct HeaderParts {
        const char* registerCode;  // "Naplatni uređaj:" above the title; null: none
        const char* title;
        const char* customer;  // "Kupac:" beside the date; null: none
        const char* dateCaption;
        const char* band;
    };
    void DrawRecordHeader(platform::print::Surface& surface, platform::print::PrintInfo& info,
                          const HeaderParts& parts);

    // The merchandise lines of the document into the line list; false with the reader's text.
    bool ReadLines(char* errorText, size_t errorSize);
    // The last purchase of every line; a failed read is shown once and leaves every line without one.
    void ReadPurchases();
    // The last purchase of the line, or null.
    const ReportItemRec* PurchaseOf(const ReportItemRec& line) const;
    // The mark stored as a failure text for the no-lines refusal: the writer's text when the mark
    // could not be stored, else "Ne postoje stavke?".
    bool RefuseMarked(const std::string& mark, char* errorText, size_t errorSize);

    // The recapitulation from top on, on the five stops: its heading, then per record code, rate,
    // base, VAT and base + VAT, its consumption tax on a line of its own; y below them. lines counts
    // the record lines, total sums base + VAT + consumption tax, deposit the deposits.
    int DrawRecapLines(platform::print::Surface& surface, int top, std::span<const ReportTabStop> stops,
                       int* lines, double* total, double* deposit);

    const char* DocNumber() const;
    const char* RegisterCode() const;

    static constexpr int kLines = 0;
    static constexpr int kRecap = 5;

  private:
    stockrpt::NewestPurchases purchases_;
};

struct DischargeKind {
    double sign;                // of the quantities: 1 discharge, -1 storno
    const char* title;          // of an issue to a customer (third character "P")
    const char* internalTitle;  // of an internal issue
};

class CRptWholesaleRetail : public CWholesaleRetailRecord {
  public:
    CRptWholesaleRetail(const char* date, const DischargeKind& kind);

    bool Prepare(char* errorText, size_t errorSize) override;

    double purchaseValueTotal = 0;
    double baseTotal = 0;
    double consTaxTotal = 0;
    double depositTotal = 0;
    double retailValueTotal = 0;
    double marginTotal = 0;
    double vatTotal = 0;

    // The line priced with its quantity as stored: a storno prices as the discharge and negates.
    ReportItemRec PricedAsStored(const ReportItemRec& row) const;

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

  private:
    const DischargeKind kind_;
};

class CRptWholesaleRetailDischarge : public CRptWholesaleRetail {
  public:
    explicit CRptWholesaleRetailDischarge(const char* date);
};
class CRptWholesaleRetailStorno : public CRptWholesaleRetail {
  public:
    explicit CRptWholesaleRetailStorno(const char* date);
};

class CRptWholesalePriceChange : public CWholesaleRetailRecord {
  public:
    explicit CRptWholesalePriceChange(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    char docSerial[8] = {};  // the last 7 characters of the document number

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    // Lines whose old price equals the new one are neither printed nor counted.
    bool SkipsRow(const void* row) const override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
};

// The catalogue rows of 121, 122 and 123 (program "002").
ReportCatalog WholesaleDischargeCatalog();
