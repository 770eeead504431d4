#pragma once
// The calculations of charge documents: for every product line of one document the unit purchase
// cost from the recipe, the margin over it, the tax rates, the deposit and the retail price, with
// the document's sale and purchase value at the end. 220 to 223 price the lines of a day closing
// summed per article, all at once; 2201 and 2202 price the lines of a manual order or of a
// wholesale output one by one; 2204 (wholesale_calculation.h) prices a wholesale document's
// products, trade goods and services.
//
// What a calculation stores (the header's purchase value; each line's cost, margin and status) is
// stored in Prepare, also before a preview, as one unit: a pricing error stores nothing, a failed
// write (an UPDATE that finds no row too) stores nothing and stops the report with the writer's
// text, and nothing is printed then.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "db/purchase_cost.h"
#include "report/page/report_catalog.h"
#include "report/page/report_page.h"

// The eleven row stops of the calculations and of the product cost list (left up to the cost
// centre, right-aligned from the quantity on).
void SetCalculationRowTabs(CReportBase& report);

// Where a calculation's lines come from.
enum class ChargeSource { StavPkv, PovrPkv, VelStavke, OrderLines, InvoiceLines };

struct ChargeCalcKind {
    char accepted;        // the first character of the document number (request line 8)
    const char* refusal;  // the text for any other number
    ChargeSource source;
    const char* titlePrefix;  // replaces the number's first three characters in the title; null: none
    const char* title;        // formatted with the title number and request line 7
    bool storesHeader;        // the purchase value goes into the document header
    bool documentLine;        // "Dokument" with request line 16 under the register line
    bool narrowQuantity;      // the row format with one blank fewer before the quantity
};

class CRptChargeCalc : public CReportPage {
public:
    CRptChargeCalc(const char* date, const ChargeCalcKind& kind);

    bool Prepare(char* errorText, size_t errorSize) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[11] = {};
    char docNumber[64] = {};
    double total = 0;          // sale value: the lines' quantity x retail price, each rounded
    double purchaseTotal = 0;  // purchase value: quantity x unit cost, rounded once

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    void PrintTotals(platform::print::Surface& surface, int top) override;

    // The refusal, the register and the title number, and the document's lines into the row list.
    bool ReadDocument(char* errorText, size_t errorSize);
    // Adds the line to the sale and purchase values.
    void AddToTotals(const ReportItemRec& row);
    // Prices the line from the recipe reads the document's lines share; false with the pricing text
    // in errorText.
    bool PriceLine(ReportItemRec* row, char* errorText, size_t errorSize);
    // The lines written back (storeLines: those StoresLine takes) and the header's purchase value
    // when it is not 0, in one transaction; false with the writer's text.
    bool Store(bool storeLines, char* errorText, size_t errorSize);
    virtual bool StoresLine(const ReportItemRec&) const { return true; }
    // The register line, the document line, the title and the band; the pitch from Arial 8 pt.
    void PrintHeader(platform::print::Surface& surface, platform::print::PrintInfo& info, const char* band);

    int32_t year = 0;
    const ChargeCalcKind kind_;

private:
    // What PriceLine reads for the lines of one document, read once per cost centre.
    std::optional<db::RecipeCostReads> recipeReads_;
};

class CRptRetailChargeCalc : public CRptChargeCalc {
public:
    explicit CRptRetailChargeCalc(const char* date);
};
class CRptRetailReturnCalc : public CRptChargeCalc {
public:
    explicit CRptRetailReturnCalc(const char* date);
};
class CRptWholesaleIssueCalc : public CRptChargeCalc {
public:
    explicit CRptWholesaleIssueCalc(const char* date);
};
class CRptDeliveryNoteCalc : public CRptChargeCalc {
public:
    explicit CRptDeliveryNoteCalc(const char* date);
};
class CRptManualOrderCalc : public CRptChargeCalc {
public:
    explicit CRptManualOrderCalc(const char* date);
};
class CRptWholesaleOutputCalc : public CRptChargeCalc {
public:
    explicit CRptWholesaleOutputCalc(const char* date);
};

// The catalogue rows of 220 to 223, 2201, 2202 and 2204 (program "002").
ReportCatalog ChargeCalculationCatalog();
