/*
 * Checks the drawing helpers of CReportBase on a surface that records its operations instead of
 * printing: the common header, the help folder's pictures, tabbed lines, centred texts, captions
 * and font scaling. The page tests start a page, prepare the fonts, call a helper and compare the
 * recorded texts, positions, boxes and fonts. Fonts must be prepared before a helper draws, since
 * the helpers select from the report's own font table. The expected numbers rest on the surface's
 * fixed measures, 21 units a character and 45 a line in Arial 10 pt.
 */
#include "report/page/report_base.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstring>
#include <filesystem>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/print/recording_surface.h"

namespace fs = std::filesystem;
namespace print = platform::print;

namespace {

// A page whose printable width differs from the page, as on a printer with wide margins.
class NarrowSurface : public print::RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // Against the 2300 wide portrait page this gives a font scale of 1.15, and 1.6 against the
    // 3200 wide landscape page.
    print::Size PrintableSize() const override { return {2000, 3000}; }
};

// Runs each test in its own temporary root with a global request zeroed apart from the firm's
// name, and undoes the global paths afterwards.
class ReportBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the template must be a writable array.
        char pattern[] = "/tmp/brovan_report_base_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        PathsSetRoot(root_);
        PathsSetProgramFolder(root_);
        // An empty finalFlag counts as temporary, so a test that wants no banner has to set it to
        // T.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        StrCopyBounded(g_reportRequest.firmName, "FIRMA d.o.o.");
    }
    void TearDown() override {
        PathsSetRoot({});
        PathsSetProgramFolder({});
        fs::remove_all(root_);
    }
    // The header of one page on the recording surface.
    print::RecordedPage Header(CReportBase& report, print::Surface& surface) {
        // The page is returned by value, so drawing another page on the surface does not disturb
        // it. The surface must be a RecordingSurface, because the static_cast below is unchecked.
        std::string error;
        print::PrintInfo info;
        EXPECT_TRUE(surface.StartPage(error));
        report.PrepareFonts(surface, info);
        report.PrintCommonHeader(surface, info, 300);
        EXPECT_TRUE(surface.EndPage(error));
        return static_cast<print::RecordingSurface&>(surface).Pages().back();
    }
    // A started page with the report's fonts, Arial 10 pt selected.
    static void StartArial10Page(CReportBase& report, print::RecordingSurface& surface) {
        // Leaves the page open for the caller to draw on. ASSERT_TRUE returns from the function at
        // once, which a void function allows.
        std::string error;
        print::PrintInfo info;
        ASSERT_TRUE(surface.StartPage(error));
        report.PrepareFonts(surface, info);
        surface.SelectFont(report.fonts[kArial10]);
    }
    std::string root_;
};

TEST_F(ReportBaseTest, CommonHeaderLines) {
    // Line height of "Arial Bold" 10 pt on the recording surface: 45; one step 45 + 4.
    struct Case {
        const char* what;
        const char* finalFlag;
        const char* line29;
        const char* line25;
        const char* line26;
        std::vector<std::pair<std::string, int>> lines;  // text and y, at x 300 unless the banner
        int endY;
    };
    // Lines step by 49 from y 200: one line ends at 249, two at 298 and three at 347. A second
    // line or cost centre of blanks alone takes no line, and a lower-case t still gives the
    // banner.
    const Case cases[] = {
        {"final, no second line, no cost centre", "T", " ", "  ", "", {{"FIRMA d.o.o.", 200}}, 249},
        {"temporary", "", "", "", "", {{"** PRIVREMENI DOKUMENT **", 200}, {"FIRMA d.o.o.", 249}}, 298},
        {"temporary of another flag", "t", "", "", "", {{"** PRIVREMENI DOKUMENT **", 200}, {"FIRMA d.o.o.", 249}}, 298},
        {"all lines", "T", "  Ilica 1  ", " MT1 ", "Pekara",
         {{"FIRMA d.o.o.", 200}, {"Ilica 1", 249}, {"Mjesto troška: MT1 Pekara", 298}}, 347},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrCopyBounded(g_reportRequest.finalFlag, c.finalFlag);
        StrCopyBounded(g_reportRequest.firmLine2, c.line29);
        StrCopyBounded(g_reportRequest.costCentre, c.line25);
        StrCopyBounded(g_reportRequest.costCentreName, c.line26);
        CReportBase report;
        print::RecordingSurface surface;
        const print::RecordedPage page = Header(report, surface);
        // The count catches a line drawn for a blank field, which the search by text below would
        // miss.
        ASSERT_EQ(page.Texts().size(), c.lines.size());
        for (const auto& [text, y] : c.lines) {
            const print::Operation* op = page.FindText(text);
            ASSERT_NE(op, nullptr) << text;
            EXPECT_EQ(op->x1, text[0] == '*' ? 300 + 750 : 300) << text;
            EXPECT_EQ(op->y1, y) << text;
            EXPECT_EQ(op->font.face, text == "FIRMA d.o.o." || text[0] == '*' ? "Arial Bold" : "Arial") << text;
        }
        EXPECT_EQ(report.y, c.endY);
        EXPECT_TRUE(page.OpsOfKind(print::OpKind::Picture).empty());
    }
}

TEST_F(ReportBaseTest, PicturesOfTheHelpFolderAreDrawnWhenTheyExist) {
    fs::create_directories(MapPath("C:\\1ORBELAN\\HELP"));
    // 40 x 30 differs from the expected 300 x 250, so the check on PixelSize shows that the loaded
    // picture is resized.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    ASSERT_TRUE(image.save(QString::fromStdString(MapPath("C:\\1ORBELAN\\HELP\\logo.jpg")), "JPG"));
    StrCopyBounded(g_reportRequest.finalFlag, "T");
    CReportBase report;
    print::RecordingSurface surface;
    print::RecordedPage page = Header(report, surface);
    EXPECT_EQ(report.logoLoaded, 1);
    EXPECT_EQ(report.coverLoaded, 0);
    std::vector<const print::Operation*> pictures = page.OpsOfKind(print::OpKind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->box, (print::Rect{2000, 150, 2450, 350}));
    EXPECT_EQ(report.logo.PixelSize(), (print::Size{300, 250}));

    // The same report object is used again, so this shows that a picture missing on one page is
    // looked for on the next.
    ASSERT_TRUE(image.save(QString::fromStdString(MapPath("C:\\1ORBELAN\\HELP\\cover_p.jpg")), "JPG"));
    page = Header(report, surface);
    // Fetched anew, since the old pointers led into the page that was just replaced.
    pictures = page.OpsOfKind(print::OpKind::Picture);
    ASSERT_EQ(pictures.size(), 2u);
    // The cover comes first in the recording, ahead of the logo.
    EXPECT_EQ(pictures[0]->box, (print::Rect{550, 750, 2250, 2750}));
    EXPECT_EQ(report.cover.PixelSize(), (print::Size{1500, 1900}));
}

TEST_F(ReportBaseTest, TabbedLineSkipsEmptyFieldsAndAlignsByItsStop) {
    CReportBase report;
    report.tabs[0] = {300, 0};
    report.tabs[1] = {900, 1};
    report.tabs[2] = {1500, 0};
    print::RecordingSurface surface;
    StartArial10Page(report, surface);
    // Split at the tabs this gives empty, 1, empty, A and B. The empty fields use up no stop, so
    // the three others land on 300, 900 and 1500, and their blanks are trimmed.
    char text[] = "\t1\t\t A \tB ";
    report.PrintTabbedLine(surface, 500, text);
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_EQ(page.Texts(), (std::vector<std::string>{"1", "A", "B"}));
    EXPECT_EQ(page.FindText("1")->x1, 300);
    // For a right-aligned stop x1 is the right edge of the text, not its start.
    EXPECT_EQ(page.FindText("A")->x1, 900);
    EXPECT_EQ(page.FindText("A")->align.h, print::HAlign::Right);
    EXPECT_EQ(page.FindText("B")->x1, 1500);
    EXPECT_EQ(page.FindText("B")->align.h, print::HAlign::Left);
    EXPECT_EQ(page.FindText("B")->y1, 500);
}

TEST_F(ReportBaseTest, CenteredTextIsNeverLeftOut) {
    CReportBase report;
    print::RecordingSurface surface;
    std::string error;
    print::PrintInfo info;
    ASSERT_TRUE(surface.StartPage(error));
    report.PrepareFonts(surface, info);
    surface.SelectFont(report.fonts[kArial10]);  // 21 units a character, 45 high
    int32_t height = 0;
    report.PrintCentered(surface, "ABCD", 100, 400, 300, &height);
    // height counts lines of the selected font even when a smaller one was used: 45 for one line,
    // 90 for two.
    EXPECT_EQ(height, 45);
    // 231 wide in 200: one line in a smaller font.
    report.PrintCentered(surface, "ABCDEFGHIJK", 100, 500, 300, &height);
    EXPECT_EQ(height, 45);
    // 399 wide in 200: two lines split at the blank nearest the middle.
    report.PrintCentered(surface, "ABCD EFGH IJKL MNOP", 100, 600, 300, &height);
    EXPECT_EQ(height, 90);
    // No blank to break at: one line, as small as it must be.
    report.PrintCentered(surface, std::string(40, 'Z').c_str(), 100, 800, 300, &height);
    EXPECT_EQ(height, 45);
    ASSERT_TRUE(surface.EndPage(error));
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_EQ(page.Texts(), (std::vector<std::string>{"ABCD", "ABCDEFGHIJK", "ABCD EFGH", "IJKL MNOP",
                                                      std::string(40, 'Z')}));
    // Four characters take 84 units, which leaves 58 on either side and a start at 158.
    EXPECT_EQ(page.FindText("ABCD")->x1, 100 + (200 - 84) / 2);
    EXPECT_EQ(page.FindText("ABCD")->font, report.fonts[kArial10]);
    for (const char* text : {"ABCDEFGHIJK", "ABCD EFGH", "IJKL MNOP"}) {
        SCOPED_TRACE(text);
        const print::Operation* op = page.FindText(text);
        EXPECT_GE(op->box.left, 100);
        EXPECT_LE(op->box.right, 300);
    }
    // Smaller, each keeps a blank's room (21) in its band and stands on the baseline of its line.
    const auto baseline = [](const print::Operation* op) {
        // Smaller fonts have a smaller ascent, so their box tops differ where the baselines agree.
        return op->box.top + print::RecordingSurface::MetricsOf(op->font).ascent;
    };
    for (const char* text : {"ABCDEFGHIJK", "ABCD EFGH", "IJKL MNOP"}) {
        SCOPED_TRACE(text);
        const print::Operation* op = page.FindText(text);
        EXPECT_LT(op->font.sizeTenths, 100);
        EXPECT_LE(op->box.right - op->box.left, 200 - 21);
    }
    EXPECT_EQ(baseline(page.FindText("ABCDEFGHIJK")), 500 + 37);
    EXPECT_EQ(baseline(page.FindText("ABCD EFGH")), 600 + 37);
    EXPECT_EQ(baseline(page.FindText("IJKL MNOP")), 645 + 37);
    EXPECT_LE(page.FindText(std::string(40, 'Z'))->box.right, 300);
    // The alignment is left as the callers expect it.
    EXPECT_EQ(surface.CurrentTextAlign(), (print::TextAlign{print::HAlign::Left, print::VAlign::Top}));
    EXPECT_EQ(surface.CurrentFont(), report.fonts[kArial10]);
}

// Fields of a line never run together: a text is cut in whole characters a blank (21) before the
// next field, a number is drawn whole and smaller when the field before it leaves too little room.
TEST_F(ReportBaseTest, TabbedFieldsKeepABlankBetweenThem) {
    struct Case {
        const char* what;
        std::vector<ReportTabStop> stops;
        std::string text;
        std::vector<std::string> drawn;
    };
    // Room ends a blank of 21 before the next field. Before a text at 500 that is 500 - 21 - 300 =
    // 179 units, or 8 characters. The number 12345.67 is 168 wide and ends at 700, so it starts at
    // 532 and leaves 211 units, or 10 characters. At the page's edge 2300 - 2000 = 300 holds 14.
    // After a number ending at 500, 13272.29 has 79 units and must shrink.
    const Case cases[] = {
        {"text before a text", {{300, 0}, {500, 0}}, "ABCDEFGHIJ\tX", {"ABCDEFGH", "X"}},
        {"text before a number", {{300, 0}, {700, 1}}, "ABCDEFGHIJKLMNOPQRST\t12345.67", {"ABCDEFGHIJ", "12345.67"}},
        {"Croatian letters cut whole", {{300, 0}, {500, 0}}, "ŠČĆŽĐŠČĆŽĐ\tX", {"ŠČĆŽĐŠČĆ", "X"}},
        {"the last text at the page's edge", {{2000, 0}}, "ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHIJKLMN"}},
        {"a text that fits stays whole", {{300, 0}, {700, 1}}, "ABC\t1.00", {"ABC", "1.00"}},
        {"a number after a number", {{500, 1}, {600, 1}}, "1234.56\t13272.29", {"1234.56", "13272.29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReportBase report;
        print::RecordingSurface surface;
        std::string error;
        StartArial10Page(report, surface);
        std::string text = c.text;
        report.PrintTabbedLine(surface, 500, text.data(), c.stops);
        ASSERT_TRUE(surface.EndPage(error));
        const print::RecordedPage& page = surface.Pages().back();
        EXPECT_EQ(page.Texts(), c.drawn);
        const auto ops = page.OpsOfKind(print::OpKind::Text);
        // Written as i + 1 < size so that a page without texts does not wrap the unsigned count.
        for (size_t i = 0; i + 1 < ops.size(); ++i) {
            EXPECT_LE(ops[i]->box.right + 21, ops[i + 1]->box.left) << ops[i]->text << " | " << ops[i + 1]->text;
        }
        for (const print::Operation* op : ops) {
            EXPECT_LE(op->box.right, 2300);
        }
        EXPECT_EQ(surface.CurrentFont(), report.fonts[kArial10]);
    }
}

// A column caption too wide for its room is drawn whole and smaller, never cut.
TEST_F(ReportBaseTest, CaptionsPrintSmallerWhereTextsAreCut) {
    CReportBase report;
    report.tabs[0] = {300, 0};
    report.tabs[1] = {500, 0};
    print::RecordingSurface surface;
    std::string error;
    StartArial10Page(report, surface);
    char text[] = "Temeljnica\tDatum";  // 210 wide in 179
    report.PrintCaptionLine(surface, 100, text);
    ASSERT_TRUE(surface.EndPage(error));
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_EQ(page.Texts(), (std::vector<std::string>{"Temeljnica", "Datum"}));
    const print::Operation* caption = page.FindText("Temeljnica");
    EXPECT_LT(caption->font.sizeTenths, 100);
    EXPECT_LE(caption->box.right + 21, page.FindText("Datum")->box.left);
    // Just the caption that lacks room shrinks; its neighbour keeps the normal font.
    EXPECT_EQ(page.FindText("Datum")->font, report.fonts[kArial10]);
}

TEST_F(ReportBaseTest, FontsAreScaledByThePageWidthOverThePrintableWidth) {
    struct Case {
        bool landscape;
        bool narrow;
        int arial10;
        int arial85;
    };
    // Sizes are in tenths of a point and cut, not rounded: 85 * 1.15 = 97.75 gives 97.
    const Case cases[] = {
        {false, false, 100, 85},
        {false, true, 115, 97},   // 2300 / 2000
        {true, true, 160, 136},   // 3200 / 2000
    };
    for (const Case& c : cases) {
        CReportBase report;
        report.SetLandscape(c.landscape);
        EXPECT_EQ(report.pageWidth, c.landscape ? 3200 : 2300);
        EXPECT_EQ(report.pageHeight, c.landscape ? 2300 : 3200);
        NarrowSurface narrow(c.landscape ? print::Orientation::Landscape : print::Orientation::Portrait);
        print::RecordingSurface plain(c.landscape ? print::Orientation::Landscape : print::Orientation::Portrait);
        print::Surface& surface = c.narrow ? static_cast<print::Surface&>(narrow) : plain;
        print::PrintInfo info;
        report.PrepareFonts(surface, info);
        EXPECT_EQ(report.fonts[kArial10].sizeTenths, c.arial10);
        EXPECT_EQ(report.fonts[kArial85].sizeTenths, c.arial85);
        EXPECT_EQ(report.fonts[kArialBold16].face, "Arial Bold");
        // Pens are not scaled: the width is 6 in the narrow cases too.
        EXPECT_EQ(report.pens[kPen6].width, 6);
        // Created once per printing: a later page keeps them; after DeleteFonts they are made again.
        report.fonts[kArial10].sizeTenths = 1;
        // The size 1 is a mark that a rebuilt font would lose.
        report.PrepareFonts(surface, info);
        EXPECT_EQ(report.fonts[kArial10].sizeTenths, 1);
        report.DeleteFonts();
        EXPECT_EQ(report.fontsCreated, 0);
        report.PrepareFonts(surface, info);
        EXPECT_EQ(report.fonts[kArial10].sizeTenths, c.arial10);
    }
}

}  // namespace
