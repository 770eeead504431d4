#pragma once
// The document-shaped A4 reports of the sales and stock families: portrait, the stamp footer
// (operator line, "M.P.", "Odgovorna osoba"), a framed column band from x 300 to the page width and
// rows a tenth of their height apart. A report draws its own lines between the common header and
// the band.
//
// The item lists share one more layer: an entry of a table gives the data call, the header lines,
// the band, the tab stops, the row shape and the totals line of each report code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "db/item_row.h"
#include "report/page/report_page.h"

class CDocumentReport : public CReportPage {
  public:
    CDocumentReport(const char* date, int rowsFont);

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};  // the data calls write up to kErrMsgSize bytes
    double total = 0;

    // The text centred between x 305 and 2295 in the font; top advances by th + th / divisor.
    void PrintCenteredLine(platform::print::Surface& surface, const char* text, int font, int divisor,
                           int& top);
    // top advances by the height of a line of Arial 10 pt and 5 (an empty header line).
    void SkipLine(platform::print::Surface& surface, int& top);

  protected:
    // Common header, the report's own lines, the band in Arial 10 pt; rows a tenth apart.
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    // The lines between the common header and the band, from top down.
    virtual void HeadLines(platform::print::Surface& surface, int& top) = 0;

    // The totals line from a format of the currency and the total.
    void SetTotals(const char* format);
    // False with the text to show when the data call failed or gave no rows of list 0.
    bool Refused(int loaded, char* errorText, size_t errorSize);

    const char* band = "";
};

class CItemListReport;

// How a row of an item list is printed: its value (quantity times selling price), the same with the
// partner column, the partner column and the value at purchase price, or the blank form with lines
// to write the quantity and value in.
enum class ItemRowShape { Sale, SaleByPartner, Usage, Blank };

struct ItemListKind {
    int code;
    int rowFont;
    ItemRowShape shape;
    std::span<const ReportTabStop> tabs;
    const char* band;
    const char* totals;  // formatted with the currency and the total
    // Reads the rows into list 0 (ReportItemRec) and fills what the header prints; the data call's
    // result, 1 or 0 with the text in dbError.
    int (*load)(CItemListReport& report);
    void (*headLines)(CItemListReport& report, platform::print::Surface& surface, int& top);
};

// The bands of the lists valued at selling prices, without and with the partner column, and of the
// lists valued at purchase prices.
inline constexpr char kSaleItemBand[] = "MT\t ŠIFRA\t ARTIKAL\t JM\t PDV\t KOLIČINA\t CIJENA\t VRIJEDNOST\t";
inline constexpr char kPartnerItemBand[] =
    "MT\t ŠIFRA\t ARTIKAL\t JM\t PARTNER\t PDV\t KOLIČINA\t CIJENA\t VRIJEDNOST\t";
inline constexpr char kUsageItemBand[] =
    "MT\t ŠIFRA\t ARTIKAL\t JM\t PARTNER\t PDV\t KOLIČINA\t NABAVNA\t VRIJEDNOST\t";
// The tab stops of the lists of one document, of a period, and of the lists with the partner column.
inline constexpr std::array<ReportTabStop, 8> kDocumentItemTabs{
    {{305, 0}, {485, 0}, {665, 0}, {1240, 0}, {1515, 1}, {1800, 1}, {2010, 1}, {2295, 1}}};
inline constexpr std::array<ReportTabStop, 8> kPeriodItemTabs{
    {{305, 0}, {505, 0}, {705, 0}, {1250, 0}, {1550, 1}, {1800, 1}, {2000, 1}, {2295, 1}}};
inline constexpr std::array<ReportTabStop, 9> kPartnerItemTabs{
    {{305, 0}, {485, 0}, {665, 0}, {1160, 0}, {1285, 0}, {1580, 1}, {1800, 1}, {2010, 1}, {2295, 1}}};

class CItemListReport : public CDocumentReport {
  public:
    CItemListReport(const char* date, const ItemListKind& kind);

    bool Prepare(char* errorText, size_t errorSize) override;

    const ItemListKind& kind;
    std::string title;

    // "Blagajna (MKD)" with the register and "Dokument" with request line 16 as label lines, then
    // the title.
    void PrintRegisterTitle(platform::print::Surface& surface, const char* registerCode, int& top);

  protected:
    void HeadLines(platform::print::Surface& surface, int& top) override;
    void FormatRow(const void* row, int number) override;
};
