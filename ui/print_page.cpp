/*
 * Prints paged documents on a drawing surface, with the price list as the concrete case.
 * PrintPages calls Prepare once, then PrepareFonts and PrintPage for each page, because the
 * drawing code selects from the font and pen arrays. Within a page, currentY_ carries the vertical
 * position from the header through the rows to the footer. The price list works out in its header
 * how many rows fit, prints the slice belonging to the current page number, and ends the job once
 * that slice reaches the last row.
 */
#include "ui/print_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "common/text.h"
#include "platform/gui/dialog.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "ui/decimal_filter.h"

namespace print = platform::print;

namespace {

// One entry of the table below, which is indexed by PrintPageFont. A font added to one must go in
// at the same place in the other, or the later names pick the wrong font.
struct FontSpec {
    const char* face;
    // Size in tenths: 85 for kArial85, 100 for kArial10.
    int tenths;
};

// In the order of PrintPageFont.
constexpr FontSpec kFontSpecs[kPrintPageFontCount] = {
    {"Arial", 85},        {"Arial Bold", 85},       {"Arial", 50},       {"Arial Bold", 50},
    {"Arial", 60},        {"Arial Bold", 60},       {"Arial", 70},       {"Arial Bold", 70},
    {"Courier new bold", 60}, {"Arial", 80},        {"Arial Bold", 80},  {"Courier new bold", 80},
    {"Courier new", 80},  {"Arial", 100},           {"Courier new", 100}, {"Arial Bold", 100},
    {"Courier new bold", 100}, {"Arial", 120},      {"Arial Bold", 120}, {"Arial", 140},
    {"Arial Bold", 140},  {"Arial", 160},           {"Arial Bold", 160},
};

// Indexed by PrintPagePen, so kPen4 gives width 4.
constexpr int kPenWidths[kPrintPagePenCount] = {1, 2, 4, 6};

// Stops at the first zero byte or at size, so an array filled to its last byte is not read past
// its end.
std::string FixedArrayText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The price list's columns, in the header band and in the rows.
const std::vector<TabStop> kPriceListTabs = {{305, false}, {500, false}, {1550, true},
                                              {1900, true}, {2100, true}, {2295, true}};

}  // namespace

std::array<print::Font, kPrintPageFontCount> ScaledPageFonts(int pageWidth, int printableWidth) {
    // A surface that reports no width would cause a division by zero; using pageWidth instead
    // makes the factor 1 and keeps the table's sizes.
    if (printableWidth <= 0) {
        printableWidth = pageWidth;
    }
    std::array<print::Font, kPrintPageFontCount> fonts;
    for (int i = 0; i < kPrintPageFontCount; ++i) {
        // Multiplying before dividing keeps the integer result useful: 85 * 2300 / 2400 gives 81,
        // while 2300 / 2400 taken first would give 0.
        fonts[static_cast<std::size_t>(i)] = {kFontSpecs[i].face, kFontSpecs[i].tenths * pageWidth / printableWidth};
    }
    return fonts;
}

std::array<print::Pen, kPrintPagePenCount> PagePens() {
    std::array<print::Pen, kPrintPagePenCount> pens;
    for (int i = 0; i < kPrintPagePenCount; ++i) {
        pens[static_cast<std::size_t>(i)] = {kPenWidths[i], print::PenStyle::Solid};
    }
    return pens;
}

print::Picture LoadChangedPictureIfPresent(const char* systemPath, int width, int height) {
    // Every page asks for the header pictures: a file is decoded again only when it changed.
    struct Decoded {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        print::Picture picture;
    };
    // Shared by all callers for the life of the program. Width and height are part of the key, so
    // one file wanted at two sizes has two entries.
    static std::mutex guard;
    static std::map<std::tuple<std::string, int, int>, Decoded> decoded;

    const std::string path = MapPath(systemPath);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        return {};
    }
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, ec);
    // The size is asked for only if the time could be read, so the first error stays in ec.
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    // Without a time and size a later change could not be noticed, so the picture is loaded
    // directly and not kept.
    if (ec) {
        return print::Picture::Load(path, width, height);
    }
    const std::lock_guard<std::mutex> lock(guard);
    // A new key gets an empty entry first, and added forces the first decoding. The lock is held
    // while decoding, so two threads do not decode the same file at once.
    const auto [at, added] = decoded.try_emplace({path, width, height});
    Decoded& d = at->second;
    if (added || d.modified != modified || d.size != size) {
        // A null result is kept as well: an unreadable picture is tried again only after its file
        // changes.
        d = {modified, size, print::Picture::Load(path, width, height)};
    }
    return d.picture;
}

void DrawHeaderPictures(print::Surface& surface, const print::Picture& cover, const print::Picture& logo) {
    if (!cover.IsNull()) {
        surface.DrawPicture(cover, 550, 750, 1700, 2000);
    }
    if (!logo.IsNull()) {
        surface.DrawPicture(logo, 2000, 150, 450, 200);
    }
}

CPrintPage::CPrintPage() = default;

CPrintPage::~CPrintPage() = default;

void CPrintPage::PrintPage(print::Surface& surface, print::PrintInfo& info) {
    PrintCommonHeader(surface, info, leftMargin_);
    currentY_ = 0;
}

bool CPrintPage::Prepare(std::string&) { return true; }

void CPrintPage::PrepareFonts(print::Surface& surface, print::PrintInfo&) {
    // The scale comes from the first surface seen. Before the same object prints on a surface of
    // another printable width, DeleteFonts must be called, or the old sizes stay.
    if (!fontsMade_) {
        fonts_ = ScaledPageFonts(2300, surface.PrintableSize().cx);
        pens_ = PagePens();
        fontsMade_ = true;
    }
    // A null result does not replace the picture, so one loaded earlier is still drawn if its file
    // disappears between pages.
    if (print::Picture cover = LoadChangedPictureIfPresent(kCoverPicturePath, 1500, 1900); !cover.IsNull()) {
        cover_ = cover;
    }
    if (print::Picture logo = LoadChangedPictureIfPresent(kLogoPicturePath, 300, 250); !logo.IsNull()) {
        logo_ = logo;
    }
}

void CPrintPage::DeleteFonts() {
    fontsMade_ = false;
    fonts_ = {};
    pens_ = {};
}

print::Picture CPrintPage::LoadPicture(const std::string& path, int width, int height) {
    return print::Picture::Load(path, width, height);
}

void CPrintPage::PrintCommonHeader(print::Surface& surface, print::PrintInfo&, int x) {
    DrawHeaderPictures(surface, cover_, logo_);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(fonts_[kArialBold10]);
    const int firstY = 200;
    surface.DrawText(x, firstY, firmName_);
    const int secondY = firstY + surface.TextExtent(firmName_).cy;
    surface.SelectFont(fonts_[kArial10]);
    surface.DrawText(x, secondY, firmSecondLine_);
    currentY_ = secondY + 100 + surface.TextExtent(firmSecondLine_).cy;
}

void CPrintPage::PrintTabbedLine(print::Surface& surface, int y, const std::string& line) {
    // Alignment changes from field to field, so the caller's setting is saved here and put back at
    // the end.
    const print::TextAlign saved = surface.CurrentTextAlign();
    std::size_t start = 0;
    // Stops at whichever runs out first. A line with two fields and six stops prints two; fields
    // beyond the last stop are not printed.
    for (std::size_t i = 0; i < tabStops_.size(); ++i) {
        const std::size_t tab = line.find('\t', start);
        const std::string field = TrimmedText(line.substr(start, tab == std::string::npos ? tab : tab - start));
        surface.SetTextAlign({tabStops_[i].right ? print::HAlign::Right : print::HAlign::Left, print::VAlign::Top});
        surface.DrawText(tabStops_[i].x, y, field);
        if (tab == std::string::npos) {
            break;
        }
        // After a trailing tab, start equals the line's length, which substr accepts and answers
        // with an empty field.
        start = tab + 1;
    }
    surface.SetTextAlign(saved);
}

void CPrintPage::SetTabStops(const std::vector<TabStop>& stops) {
    // Stops after the first kMaxTabStops are dropped.
    tabStops_.assign(stops.begin(), stops.begin() + std::min<std::ptrdiff_t>(std::ssize(stops), kMaxTabStops));
}

void CPrintPage::SetFirmLines(const std::string& name, const std::string& secondLine) {
    firmName_ = name;
    firmSecondLine_ = secondLine;
}

CPriceListPage::CPriceListPage(const std::string& dateText, const std::string& registerCode, PriceListLoader loader)
    : loader_(std::move(loader)) {
    gui::CopyUtf8(dateText_, sizeof dateText_, dateText);
    gui::CopyUtf8(registerCode_, sizeof registerCode_, registerCode);
}

bool CPriceListPage::Prepare(std::string& error) {
    // Rows are cleared first, so preparing the same object again does not append to the previous
    // list.
    rows_.clear();
    error.clear();
    if (!loader_) {
        error = "price list: no loader";
    } else if (loader_(rows_, 1, FixedArrayText(registerCode_, sizeof registerCode_), error) != 0) {
        // An empty list also counts as success: PrintPage then prints one page with the header and
        // the last footer.
        return true;
    }
    // Reached both without a loader and after a failed load. The text also goes back through
    // error, so a caller that shows it would show it twice.
    gui::DefaultHost().Message(error, gui::Icon::Stop);
    return false;
}

void CPriceListPage::Header(print::Surface& surface, print::PrintInfo& info) {
    PrintCommonHeader(surface, info, 300);
    const int titleLine = currentY_ + 20;
    surface.SelectFont(fonts_[kArialBold16]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Baseline});
    surface.DrawText(1200, titleLine, "C J E N I K");
    surface.SelectFont(fonts_[kArial10]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Baseline});
    surface.DrawText(pageWidth_, titleLine, "Datum: " + FixedArrayText(dateText_, sizeof dateText_));

    surface.SelectFont(fonts_[kArial8]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    const int boxTop = titleLine + 20;
    // The box takes its height from the operator's name in the font just selected, and the column
    // band below is sized from the box.
    const int boxHeight = surface.TextExtent(operatorName_).cy + 10;
    surface.SelectPen(pens_[kPen2]);
    surface.DrawRectangle(300, boxTop, 600, boxTop + boxHeight);
    surface.DrawText(340, boxTop + 5, operatorName_);

    const int bandTop = boxTop + 20 + boxHeight;
    const int bandHeight = boxHeight + 20;
    surface.SelectPen(pens_[kPen4]);
    surface.DrawRectangle(300, bandTop, pageWidth_, bandTop + bandHeight);
    surface.SelectFont(fonts_[kArialBold7]);
    SetTabStops(kPriceListTabs);
    // PrintTabbedLine trims the blanks after the tabs, so they do not shift the headings. The six
    // fields match the six stops of kPriceListTabs.
    PrintTabbedLine(surface, bandTop + 10, " Šifra\t Naziv robe\t Cijena\t PDV\t PP\t Grupa");

    currentY_ = bandTop + 5 + bandHeight;
    surface.SelectFont(fonts_[kArial85]);
    // Measured in the font the rows use, which therefore has to be selected first and stay
    // selected until they are drawn. The minimum of 1 protects the division below.
    lineHeight_ = std::max(1, surface.TextExtent("Lj").cy);
    lineGap_ = 0;
    rowsPerPage_ = std::max(1, (pageHeight_ - currentY_ - 200) / lineHeight_);
}

void CPriceListPage::PrintPage(print::Surface& surface, print::PrintInfo& info) {
    Header(surface, info);
    // Header must run before this, as it sets rowsPerPage_. The slice depends on the page number
    // alone, so pages can be drawn in any order. With 57 rows per page and 120 rows, page 3 starts
    // at index 114 and prints the last six; a page past the end prints none.
    const std::size_t first = static_cast<std::size_t>(std::max(0, info.currentPage - 1)) *
                              static_cast<std::size_t>(rowsPerPage_);
    const std::size_t end = std::min(rows_.size(), first + static_cast<std::size_t>(rowsPerPage_));
    for (std::size_t i = first; i < end; ++i) {
        const PriceListRow& row = rows_[i];
        const std::string line = row.code + "\t " + row.name + "\t " + FixedText(row.price, 2) + "\t " +
                                 FixedText(row.vatRate, 2) + "\t " + FixedText(row.consumptionTaxRate, 2) + "\t " +
                                 row.group;
        PrintTabbedLine(surface, currentY_, line);
        currentY_ += lineHeight_ + lineGap_;
    }
    if (first + static_cast<std::size_t>(rowsPerPage_) >= rows_.size()) {
        // The page count is not known beforehand and is filled in when the last slice is drawn. In
        // preview continuePrinting is left alone, so viewing the last page does not end the job
        // through it.
        info.maxPage = info.currentPage;
        if (!info.preview) {
            continuePrinting = false;
        }
        LastFooter(surface, info);
    } else {
        PageFooter(surface, info);
    }
}

void CPriceListPage::PageFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info, false); }

void CPriceListPage::LastFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info, true); }

void CPriceListPage::Footer(print::Surface& surface, print::PrintInfo& info, bool last) {
    // The rule follows the last printed row, so this must run after the rows, while the page
    // number stays at a fixed height near the bottom edge.
    const int ruleY = currentY_ + 10;
    surface.SelectPen(pens_[last ? kPen4 : kPen2]);
    surface.DrawLine(300, ruleY, pageWidth_, ruleY);
    surface.SelectFont(fonts_[kArial7]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth_, pageHeight_ - 150, "Stranica: " + std::to_string(info.currentPage));
    currentY_ = 0;
}

int PrintPages(CPrintPage& page, print::Surface& surface, print::PrintInfo& info, std::string& error) {
    // A failed Prepare returns before the print loop starts, so no page is drawn.
    if (!page.Prepare(error)) {
        return 0;
    }
    return print::PrintDocument(
        surface, info,
        [&page](print::Surface& s, print::PrintInfo& i) {
            page.PrepareFonts(s, i);
            page.PrintPage(s, i);
            // Either side can stop the job, but the page cannot restart one that the loop's own
            // flag has already ended.
            i.continuePrinting = i.continuePrinting && page.continuePrinting;
        },
        error);
}
