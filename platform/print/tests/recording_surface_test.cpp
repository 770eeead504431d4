/*
 * Pins down what RecordingSurface measures, records and refuses, and how Picture loads and scales.
 * Most tests start a page, draw, and then read the recorded operations back through Page, FindText
 * or FormatPage. DrawSamplePage gives several of them the same report-like page. The expected
 * numbers rest on the surface's fixed text metrics, not on installed fonts, so they can be worked
 * out by hand.
 */
#include "platform/print/recording_surface.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "platform/print/picture.h"

namespace platform::print {
namespace {

const Font kArial10{"Arial", 100};
const Font kArialBold10{"Arial Bold", 100};
const Font kCourier10{"Courier new", 100};

// Each row gives a font, a text and the extent as width and line height.
TEST(RecordingMetrics, FollowTheDocumentedRules) {
    struct Case {
        Font font;
        const char* text;
        Size extent;
    };
    // The em is the size in tenths of a point * 300 / 720, rounded: 85 gives 35.4, so 35. Ascent
    // is nine tenths of it and descent a fifth, fractions dropped: 42 gives 37 and 8. A
    // proportional character takes half an em, but the halving comes after the multiplication:
    // three characters at em 21 are 63 / 2 = 31, not 3 * 10. An empty text still has the full line
    // height.
    const Case cases[] = {
        {kArial10, "Lj", {42, 45}},            // em 42: ascent 37 + descent 8
        {{"Arial", 85}, "Lj", {35, 38}},       // em 35: 31 + 7
        {{"Arial", 50}, "ABC", {31, 22}},      // em 21: 18 + 4
        {kCourier10, "ABCDE", {126, 45}},      // monospaced: 5 * 42 * 3 / 5
        {kArialBold10, "ČĆĐŠŽ", {105, 45}},     // five characters, ten bytes
        {kArial10, "", {0, 45}},
        {{"Arial", 0}, "x", {0, 0}},           // em at least 1: ascent and descent round to 0
    };
    for (const Case& c : cases) {
        RecordingSurface surface;
        surface.SelectFont(c.font);
        EXPECT_EQ(surface.TextExtent(c.text), c.extent)
            << c.font.face << " " << c.font.sizeTenths << " \"" << c.text << "\"";
    }
}

TEST(RecordingSurface, AlignmentPlacesTheTextBox) {
    // "Stranica" in Arial 10: width 8 * 21 = 168, ascent 37, height 45.
    struct Case {
        TextAlign align;
        Rect box;
    };
    // Right alignment ends the box at x, 1000 - 168 = 832; centring starts it half a width
    // earlier, 1000 - 84 = 916. Baseline alignment lifts the top by the ascent, 500 - 37 = 463,
    // and the bottom follows at 463 + 45 = 508.
    const Case cases[] = {
        {{HAlign::Left, VAlign::Top}, {1000, 500, 1168, 545}},
        {{HAlign::Right, VAlign::Top}, {832, 500, 1000, 545}},
        {{HAlign::Centre, VAlign::Top}, {916, 500, 1084, 545}},
        {{HAlign::Left, VAlign::Baseline}, {1000, 463, 1168, 508}},
        {{HAlign::Right, VAlign::Baseline}, {832, 463, 1000, 508}},
    };
    for (const Case& c : cases) {
        RecordingSurface surface;
        std::string error;
        ASSERT_TRUE(surface.StartPage(error));
        surface.SelectFont(kArial10);
        surface.SetTextAlign(c.align);
        surface.DrawText(1000, 500, "Stranica");
        const Operation* op = surface.Page(1).FindText("Stranica");
        ASSERT_NE(op, nullptr);
        // c is a reference into the array, so the subtraction gives the row's index.
        EXPECT_EQ(op->box, c.box) << "case " << (&c - cases);
        // The operation keeps the point as the caller passed it; only the box reflects the
        // alignment.
        EXPECT_EQ(op->x1, 1000);
        EXPECT_EQ(op->y1, 500);
        EXPECT_EQ(op->align, c.align);
    }
}

// A page as the reports draw one: header lines, a centred title, a framed column band, rows at
// tab positions and a footer with a rule and the page number.
void DrawSamplePage(Surface& surface, int pageNumber) {
    // The frame, the rule and the footer take their right edge from the page size, so the same
    // drawing fits either orientation.
    Size page = surface.PageSize();
    // SelectFont and SelectPen return the previous selection, which is put back at the end.
    Font kept = surface.SelectFont(kArialBold10);
    surface.DrawText(300, 200, "Mirna d.o.o.");
    surface.SelectFont(kArial10);
    surface.DrawText(300, 245, "Mjesto troška: 01 Šank");
    surface.SelectFont({"Arial Bold", 120});
    surface.SetTextAlign({HAlign::Centre, VAlign::Top});
    surface.DrawText(1300, 400, "PRODAJA PO GRUPAMA");
    surface.SetTextAlign({});
    Pen previousPen = surface.SelectPen({4, PenStyle::Solid});
    surface.DrawRectangle(300, 500, page.cx, 560);
    surface.SelectFont(kArial10);
    surface.DrawText(305, 505, "Šifra");
    surface.SetTextAlign({HAlign::Right, VAlign::Top});
    surface.DrawText(2295, 505, "Iznos");
    surface.SetTextAlign({});
    surface.DrawText(305, 570, "Čokolada");
    surface.SetTextAlign({HAlign::Right, VAlign::Top});
    surface.DrawText(2295, 570, "12.50");
    surface.SelectPen({2, PenStyle::Dashed});
    surface.DrawLine(300, 700, page.cx, 700);
    surface.SelectFont({"Arial", 70});
    // The right alignment set for the amount is still in force, so page.cx is where this text
    // ends, not where it starts.
    surface.DrawText(page.cx, page.cy - 150, "Stranica: " + std::to_string(pageNumber));
    surface.SelectPen(previousPen);
    // Alignment goes back to the default rather than to a saved value, so a caller that had set
    // another one must set it again.
    surface.SetTextAlign({});
    surface.SelectFont(kept);
}

TEST(RecordingSurface, KeepsEveryOperationOfAPage) {
    RecordingSurface surface;
    std::string error;
    ASSERT_TRUE(surface.StartPage(error));
    DrawSamplePage(surface, 1);
    ASSERT_TRUE(surface.EndPage(error));
    ASSERT_TRUE(surface.EndDocument(error));

    ASSERT_EQ(surface.Pages().size(), 1u);
    // Page counts from 1, while the vector from Pages counts from 0.
    const RecordedPage& page = surface.Page(1);
    EXPECT_EQ(page.Texts(), (std::vector<std::string>{
                                "Mirna d.o.o.", "Mjesto troška: 01 Šank", "PRODAJA PO GRUPAMA",
                                "Šifra", "Iznos", "Čokolada", "12.50", "Stranica: 1"}));
    // The font is recorded as selected: the face "Arial Bold" keeps its name and bold=0.
    // Selections get no line of their own but show in the operations that use them. Boxes follow
    // the metrics above: "Mirna d.o.o." has 12 characters of 21, so it runs from 300 to 552.
    const std::string expected =
        "text 300,200 left/top \"Arial Bold\" 100 bold=0 italic=0 [300,200-552,245] "
        "\"Mirna d.o.o.\"\n"
        "text 300,245 left/top \"Arial\" 100 bold=0 italic=0 [300,245-762,290] "
        "\"Mjesto troška: 01 Šank\"\n"
        // Arial Bold 12: em 50, 18 characters of 25 = 450 wide, centred on 1300.
        "text 1300,400 centre/top \"Arial Bold\" 120 bold=0 italic=0 [1075,400-1525,455] "
        "\"PRODAJA PO GRUPAMA\"\n"
        "rect 300,500-2300,560 pen=4 solid\n"
        "text 305,505 left/top \"Arial\" 100 bold=0 italic=0 [305,505-410,550] \"Šifra\"\n"
        "text 2295,505 right/top \"Arial\" 100 bold=0 italic=0 [2190,505-2295,550] \"Iznos\"\n"
        "text 305,570 left/top \"Arial\" 100 bold=0 italic=0 [305,570-473,615] \"Čokolada\"\n"
        "text 2295,570 right/top \"Arial\" 100 bold=0 italic=0 [2190,570-2295,615] \"12.50\"\n"
        "line 300,700-2300,700 pen=2 dashed\n"
        "text 2300,3050 right/top \"Arial\" 70 bold=0 italic=0 [2141,3050-2300,3081] "
        "\"Stranica: 1\"\n";
    EXPECT_EQ(FormatPage(page), expected);

    // The selections are restored to what they were before the page.
    EXPECT_EQ(surface.CurrentFont(), Font{});
    EXPECT_EQ(surface.CurrentPen(), Pen{});
    EXPECT_EQ(surface.CurrentTextAlign(), TextAlign{});
    EXPECT_TRUE(surface.DocumentEnded());
}

TEST(RecordingSurface, FindsTextsByFragment) {
    RecordingSurface surface;
    std::string error;
    ASSERT_TRUE(surface.StartPage(error));
    DrawSamplePage(surface, 1);
    // The page can be read while it is still open.
    const RecordedPage& page = surface.Page(1);
    // The fragment is matched as it stands, trailing space included, so "Iznos" does not match.
    EXPECT_EQ(page.FindText("Iznos "), nullptr);
    // Matches come back in drawing order, and the fragment may lie anywhere in the text.
    std::vector<const Operation*> found = page.FindTexts("ra");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->text, "Šifra");
    EXPECT_EQ(found[1]->text, "Stranica: 1");
    EXPECT_EQ(found[1]->font, (Font{"Arial", 70}));
    EXPECT_EQ(page.OpsOfKind(OpKind::Rectangle).size(), 1u);
    EXPECT_EQ(page.OpsOfKind(OpKind::Line).front()->pen, (Pen{2, PenStyle::Dashed}));
}

TEST(RecordingSurface, LandscapePageIsWiderThanHigh) {
    EXPECT_EQ(RecordingSurface(Orientation::Landscape).PageSize(), (Size{3200, 2300}));
    EXPECT_EQ(RecordingSurface(Orientation::Portrait).PageSize(), (Size{2300, 3200}));
    RecordingSurface landscape(Orientation::Landscape);
    std::string error;
    ASSERT_TRUE(landscape.StartPage(error));
    DrawSamplePage(landscape, 3);
    // The 3 is only the number printed in the footer; it is still the first page recorded.
    EXPECT_NE(landscape.Page(1).FindText("Stranica: 3"), nullptr);
    EXPECT_EQ(landscape.Page(1).FindText("Stranica: 3")->box.right, 3200);
    EXPECT_EQ(landscape.Page(1).OpsOfKind(OpKind::Rectangle).front()->box,
              (Rect{300, 500, 3200, 560}));
}

// Drawing with no open page throws, while starting or ending a page at the wrong time returns
// false, with the reason in error.
TEST(RecordingSurface, RejectsDrawingAndPagesOutOfOrder) {
    RecordingSurface surface;
    std::string error;
    EXPECT_THROW(surface.DrawText(0, 0, "x"), std::logic_error);
    EXPECT_FALSE(surface.EndPage(error));
    EXPECT_EQ(error, "No page is started.");
    ASSERT_TRUE(surface.StartPage(error));
    // A refused second start leaves the first page open, which is why the EndPage below succeeds.
    EXPECT_FALSE(surface.StartPage(error));
    ASSERT_TRUE(surface.EndPage(error));
    EXPECT_THROW(surface.DrawLine(0, 0, 1, 1), std::logic_error);
    ASSERT_TRUE(surface.EndDocument(error));
    EXPECT_FALSE(surface.StartPage(error));
    EXPECT_EQ(error, "The document has ended.");
    // The refused starts added no pages, so there is only page 1.
    EXPECT_THROW(surface.Page(2), std::out_of_range);
}

// Corners given bottom right first are swapped into left, top, right, bottom for both the outline
// and the fill.
TEST(RecordingSurface, RectanglesAreNormalised) {
    RecordingSurface surface;
    std::string error;
    ASSERT_TRUE(surface.StartPage(error));
    surface.DrawRectangle(600, 560, 300, 500);
    surface.FillRectangle(600, 560, 300, 500, 0xC0C0C0);
    EXPECT_EQ(FormatPage(surface.Page(1)),
              "rect 300,500-600,560 pen=1 solid\n"
              "fill 300,500-600,560 #C0C0C0\n");
}

TEST(Picture, LoadsScalesAndDrawsStretched) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string jpeg = dir.filePath("logo.jpg").toStdString();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPG"));
    const std::string notAPicture = dir.filePath("note.jpg").toStdString();
    {
        // The file closes at the end of this block, which writes its buffered bytes out before
        // Load reads them.
        QFile file(QString::fromStdString(notAPicture));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    struct Case {
        std::string path;
        int width;
        int height;
        Size expected;  // {0, 0} for a null picture
    };
    // A zero width or height keeps the picture's own size on that axis alone, without keeping
    // proportions: 80 by 0 turns 40x30 into 80x30. A negative size, a file that is no picture, a
    // missing file and an empty path all give a null picture.
    const Case cases[] = {
        {jpeg, 0, 0, {40, 30}},
        {jpeg, 300, 250, {300, 250}},
        {jpeg, 80, 0, {80, 30}},
        {jpeg, -1, 250, {0, 0}},
        {notAPicture, 0, 0, {0, 0}},
        {dir.filePath("missing.jpg").toStdString(), 0, 0, {0, 0}},
        {"", 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        Picture picture = Picture::Load(c.path, c.width, c.height);
        EXPECT_EQ(picture.PixelSize(), c.expected) << c.path << " " << c.width << "x" << c.height;
        EXPECT_EQ(picture.IsNull(), c.expected == Size{}) << c.path;
    }

    RecordingSurface surface;
    std::string error;
    ASSERT_TRUE(surface.StartPage(error));
    // The last two arguments are a width and a height, not a corner: 2000 + 450 = 2450 and 150 +
    // 200 = 350. The picture's 300x250 pixels do not affect the box.
    surface.DrawPicture(Picture::Load(jpeg, 300, 250), 2000, 150, 450, 200);
    // Drawing a null picture records nothing, so only one line is expected.
    surface.DrawPicture(Picture::Load(notAPicture), 550, 750, 1700, 2000);
    EXPECT_EQ(FormatPage(surface.Page(1)), "picture 2000,150-2450,350 \"" + jpeg + "\"\n");
}

}  // namespace
}  // namespace platform::print
