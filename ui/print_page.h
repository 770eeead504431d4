#pragma once
// The main program's own page printing on the drawing surface: the fonts and pens of a page, the
// cover picture and the logo, a page header with the firm's lines, lines split at tab stops and
// the page position. CPriceListPage prints the price list of a register.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/page_loop.h"
#include "platform/print/picture.h"
#include "platform/print/surface.h"

// The 23 fonts of a page, in their order.
enum PrintPageFont : int {
    kArial85,
    kArialBold85,
    kArial5,
    kArialBold5,
    kArial6,
    kArialBold6,
    kArial7,
    kArialBold7,
    kCourierBold6,
    kArial8,
    kArialBold8,
    kCourierBold8,
    kCourier8,
    kArial10,
    kCourier10,
    kArialBold10,
    kCourierBold10,
    kArial12,
    kArialBold12,
    kArial14,
    kArialBold14,
    kArial16,
    kArialBold16,
    kPrintPageFontCount
};

// Solid black pens of widths 1, 2, 4 and 6.
enum PrintPagePen : int { kPen1, kPen2, kPen4, kPen6, kPrintPagePenCount };

inline constexpr int kMaxTabStops = 25;
inline constexpr const char kCoverPicturePath[] = "C:\\1ORBELAN\\HELP\\cover_p.jpg";
inline constexpr const char kLogoPicturePath[] = "C:\\1ORBELAN\\HELP\\logo.jpg";

struct TabStop {
    int x = 0;
    bool right = false;
};

// The 23 fonts of a page with their sizes scaled by pageWidth / printableWidth, so that a page
// looks alike on printers of different margins.
std::array<platform::print::Font, kPrintPageFontCount> ScaledPageFonts(int pageWidth, int printableWidth);
std::array<platform::print::Pen, kPrintPagePenCount> PagePens();
// The picture of the system path scaled to width x height pixels when its file exists, else null.
// The decoded picture is kept: the file is decoded again only when its path, modification time or
// size changed.
platform::print::Picture LoadChangedPictureIfPresent(const char* systemPath, int width, int height);
// The cover picture and the logo at their places in a page header; a null picture draws nothing.
void DrawHeaderPictures(platform::print::Surface& surface, const platform::print::Picture& cover,
                        const platform::print::Picture& logo);

class CPrintPage {
public:
    CPrintPage();
    virtual ~CPrintPage();
    CPrintPage(const CPrintPage&) = delete;
    CPrintPage& operator=(const CPrintPage&) = delete;

    // The common header at the left margin; the current y goes back to 0.
    virtual void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info);
    // Loads what the pages print; false with the reason in error.
    virtual bool Prepare(std::string& error);

    // Once per object the pens and fonts, scaled to the printable width; at every call the cover
    // picture and the logo, each when its file exists.
    void PrepareFonts(platform::print::Surface& surface, platform::print::PrintInfo& info);
    void DeleteFonts();
    // The pictures and the firm's two lines at x; the current y goes below them.
    void PrintCommonHeader(platform::print::Surface& surface, platform::print::PrintInfo& info, int x);
    // Field i of the line (split at tabs, blanks trimmed) at tab stop i, left or right aligned.
    void PrintTabbedLine(platform::print::Surface& surface, int y, const std::string& line);
    // The picture scaled to width x height pixels (0: its own size); null when it cannot be read.
    static platform::print::Picture LoadPicture(const std::string& path, int width, int height);

    void SetTabStops(const std::vector<TabStop>& stops);
    // The firm's name and second line (settings ZUK\FirVlasnik and ZUK\FirVl2).
    void SetFirmLines(const std::string& name, const std::string& secondLine);

    const platform::print::Font& PageFont(PrintPageFont font) const { return fonts_[font]; }
    const platform::print::Pen& PagePen(PrintPagePen pen) const { return pens_[pen]; }
    bool FontsMade() const { return fontsMade_; }
    bool CoverLoaded() const { return !cover_.IsNull(); }
    bool LogoLoaded() const { return !logo_.IsNull(); }
    int CurrentY() const { return currentY_; }
    int RowsPerPage() const { return rowsPerPage_; }

    // Copied into the job's continue-printing flag after each page.
    bool continuePrinting = true;

protected:
    char dateText_[16] = {};
    char registerCode_[40] = {};
    std::array<platform::print::Font, kPrintPageFontCount> fonts_;
    std::array<platform::print::Pen, kPrintPagePenCount> pens_;
    int lineHeight_ = 0;
    int lineGap_ = 0;
    int pageWidth_ = 2300;
    int pageHeight_ = 3200;
    std::vector<TabStop> tabStops_;
    int currentY_ = 0;
    int leftMargin_ = 0;
    int rowsPerPage_ = 0;

private:
    std::string firmName_;
    std::string firmSecondLine_;
    platform::print::Picture cover_;
    platform::print::Picture logo_;
    bool fontsMade_ = false;
};

// One row of the price list.
struct PriceListRow {
    std::string code;
    std::string name;
    double price = 0;
    double vatRate = 0;
    double consumptionTaxRate = 0;
    std::string group;
};

// Fills rows with the price-list items of the register that have the active flag; 1, or 0 with
// the reason in error.
using PriceListLoader = std::function<int(std::vector<PriceListRow>& rows, int active,
                                          const std::string& registerCode, std::string& error)>;

class CPriceListPage : public CPrintPage {
public:
    CPriceListPage(const std::string& dateText, const std::string& registerCode, PriceListLoader loader);

    // Empties the rows and loads the active items; a failure is shown to the user.
    bool Prepare(std::string& error) override;
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    // The operator named in the page header.
    void SetOperatorName(const std::string& name) { operatorName_ = name; }
    const std::vector<PriceListRow>& Rows() const { return rows_; }

private:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info);
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info);
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info);
    void Footer(platform::print::Surface& surface, platform::print::PrintInfo& info, bool last);

    PriceListLoader loader_;
    std::vector<PriceListRow> rows_;
    std::string operatorName_;
};

// Prepares the page object and prints its pages on the surface: fonts before every page, the
// page's continue flag copied into the job. 1, or 0 with the reason in error.
int PrintPages(CPrintPage& page, platform::print::Surface& surface, platform::print::PrintInfo& info,
               std::string& error);
