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
    print::Size PrintableSize() const override { return {2000, 3000}; }
};

class ReportBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_report_base_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        PathsSetRoot(root_);
        PathsSetProgramFolder(root_);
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
        std::string error;
        print::PrintInfo info;
        EXPECT_TRUE(surface.StartPage(error));
        report.PrepareFonts(surface, info);
        report.PrintCommonHeader(surface, info, 300);
        EXPECT_TRUE(surface.EndPage(error));
        return static_cast<print::RecordingSurface&>(surface).Pages().back();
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

    ASSERT_TRUE(image.save(QString::fromStdString(MapPath("C:\\1ORBELAN\\HELP\\cover_p.jpg")), "JPG"));
    page = Header(report, surface);
    pictures = page.OpsOfKind(print::OpKind::Picture);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->box, (print::Rect{550, 750, 2250, 2750}));
    EXPECT_EQ(report.cover.PixelSize(), (print::Size{1500, 1900}));
}

TEST_F(ReportBaseTest, TabbedLineSkipsEmptyFieldsAndAlignsByItsStop) {
    CReportBase report;
    report.tabs[0] = {300, 0};
    report.tabs[1] = {900, 1};
    report.tabs[2] = {1500, 0};
    print::RecordingSurface surface;
    std::string error;
    print::PrintInfo info;
    ASSERT_TRUE(surface.StartPage(error));
    report.PrepareFonts(surface, info);
    surface.SelectFont(report.fonts[kArial10]);
    char text[] = "\t1\t\t A \tB ";
    report.PrintTabbedLine(surface, 500, text);
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_EQ(page.Texts(), (std::vector<std::string>{"1", "A", "B"}));
    EXPECT_EQ(page.FindText("1")->x1, 300);
    EXPECT_EQ(page.FindText("A")->x1, 900);
    EXPECT_EQ(page.FindText("A")->align.h, print::HAlign::Right);
    EXPECT_EQ(page.FindText("B")->x1, 1500);
    EXPECT_EQ(page.FindText("B")->align.h, print::HAlign::Left);
    EXPECT_EQ(page.FindText("B")->y1, 500);
}

TEST_F(ReportBaseTest, CenteredTextAndTextTooWideForItsBand) {
    CReportBase report;
    print::RecordingSurface surface;
    std::string error;
    print::PrintInfo info;
    ASSERT_TRUE(surface.StartPage(error));
    report.PrepareFonts(surface, info);
    surface.SelectFont(report.fonts[kArial10]);  // 21 units a character
    int32_t height = 0;
    report.PrintCentered(surface, "ABCD", 100, 400, 300, &height);
    EXPECT_EQ(height, 45);
    report.PrintCentered(surface, "ABCDEFGHIJK", 100, 500, 300, &height);  // 231 wide in 200
    EXPECT_EQ(height, 45);
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_EQ(page.Texts(), std::vector<std::string>{"ABCD"});
    EXPECT_EQ(page.FindText("ABCD")->x1, 100 + (200 - 84) / 2);
}

TEST_F(ReportBaseTest, FontsAreScaledByThePageWidthOverThePrintableWidth) {
    struct Case {
        bool landscape;
        bool narrow;
        int arial10;
        int arial85;
    };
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
        EXPECT_EQ(report.pens[kPen6].width, 6);
        // Created once per printing: a later page keeps them; after DeleteFonts they are made again.
        report.fonts[kArial10].sizeTenths = 1;
        report.PrepareFonts(surface, info);
        EXPECT_EQ(report.fonts[kArial10].sizeTenths, 1);
        report.DeleteFonts();
        EXPECT_EQ(report.fontsCreated, 0);
        report.PrepareFonts(surface, info);
        EXPECT_EQ(report.fonts[kArial10].sizeTenths, c.arial10);
    }
}

}  // namespace
