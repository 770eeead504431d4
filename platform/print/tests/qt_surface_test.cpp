#include "platform/print/qt_surface.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace platform::print {
namespace {

// Runs a poppler tool on the file and returns what it printed; empty when it failed.
QString RunPoppler(const QString& program, QStringList arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

double PointsOf(int units, int offsetUnits) { return (units + offsetUnits) * 72.0 / 300.0; }

TEST(QtSurface, PdfKeepsCroatianLettersAndPlacesTextOnTheLogicalPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.pdf");
    std::string error;
    std::unique_ptr<Surface> surface =
        OpenPdfSurface(path.toStdString(), Orientation::Portrait, error);
    ASSERT_NE(surface, nullptr) << error;
    EXPECT_EQ(surface->PageSize(), (Size{2300, 3200}));
    EXPECT_EQ(surface->PrintableSize(), (Size{2300, 3200}));

    ASSERT_TRUE(surface->StartPage(error)) << error;
    surface->SelectFont({"Arial Bold", 100});
    surface->DrawText(300, 200, "ČĆĐŠŽčćđšž");
    surface->SelectFont({"Courier new", 100});
    surface->DrawText(300, 400, "Mjesto troška: Šank");
    surface->SelectFont({"Times New Roman", 120});
    surface->SetTextAlign({HAlign::Right, VAlign::Top});
    surface->DrawText(2300, 600, "Đurđevac");
    surface->SelectPen({4, PenStyle::Solid});
    surface->DrawRectangle(300, 800, 2300, 860);
    surface->SelectPen({2, PenStyle::Dashed});
    surface->DrawLine(300, 900, 2300, 900);
    surface->FillRectangle(300, 950, 400, 1000, 0x808080);
    ASSERT_TRUE(surface->EndPage(error)) << error;
    ASSERT_TRUE(surface->StartPage(error)) << error;
    surface->SetTextAlign({});
    surface->SelectFont({"Arial", 70});
    surface->DrawText(300, 3000, "Stranica: 2");
    ASSERT_TRUE(surface->EndPage(error)) << error;
    ASSERT_TRUE(surface->EndDocument(error)) << error;

    const QString text = RunPoppler("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains(QString::fromUtf8("ČĆĐŠŽčćđšž"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Mjesto troška: Šank"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Đurđevac"))) << text.toStdString();
    // pdftotext ends every page with a form feed; the second page holds the page number.
    EXPECT_EQ(text.count('\f'), 2);
    EXPECT_TRUE(text.section('\f', 1).contains("Stranica: 2"));

    // The logical page is centred on the A4 sheet: 90 units of margin left and right, 154 at top
    // and bottom. Word boxes come in points; the tolerance covers side bearings and line spacing.
    const QString boxes = RunPoppler("pdftotext", {"-bbox", path, "-"});
    auto wordBox = [&](const QString& word) {
        QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                              "yMax=\"([0-9.]+)\">" + QRegularExpression::escape(word) + "</word>");
        QRegularExpressionMatch match = re.match(boxes);
        EXPECT_TRUE(match.hasMatch()) << word.toStdString() << "\n" << boxes.toStdString();
        return std::array<double, 4>{match.captured(1).toDouble(), match.captured(2).toDouble(),
                                     match.captured(3).toDouble(), match.captured(4).toDouble()};
    };
    auto first = wordBox(QString::fromUtf8("ČĆĐŠŽčćđšž"));
    EXPECT_NEAR(first[0], PointsOf(300, 90), 2.0);
    EXPECT_NEAR(first[1], PointsOf(200, 154), 3.0);
    auto right = wordBox(QString::fromUtf8("Đurđevac"));
    EXPECT_NEAR(right[2], PointsOf(2300, 90), 2.0);
    EXPECT_NEAR(right[1], PointsOf(600, 154), 3.0);
}

TEST(QtSurface, PageSizeFollowsTheOrientation) {
    struct Case {
        Orientation orientation;
        Size page;
        const char* pdfSize;
    };
    const Case cases[] = {
        {Orientation::Portrait, {2300, 3200}, "595 x 842 pts (A4)"},
        {Orientation::Landscape, {3200, 2300}, "842 x 595 pts (A4)"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("page.pdf");
        std::string error;
        std::unique_ptr<Surface> surface = OpenPdfSurface(path.toStdString(), c.orientation, error);
        ASSERT_NE(surface, nullptr) << error;
        EXPECT_EQ(surface->PageSize(), c.page);
        ASSERT_TRUE(surface->StartPage(error));
        // A text at the bottom right corner of the logical page must stay on the sheet.
        surface->SetTextAlign({HAlign::Right, VAlign::Baseline});
        surface->DrawText(c.page.cx, c.page.cy, "KRAJ");
        ASSERT_TRUE(surface->EndDocument(error)) << error;
        surface->DrawText(300, 300, "poslije kraja");  // ignored once the document has ended
        const QString info = RunPoppler("pdfinfo", {path});
        EXPECT_TRUE(info.contains(c.pdfSize)) << info.toStdString();
        EXPECT_TRUE(RunPoppler("pdftotext", {"-layout", path, "-"}).contains("KRAJ"));
    }
}

TEST(QtSurface, FacesGetTheMetricsOfTheirFreeFamilies) {
    // Widths of ten characters at 10 pt (41.67 units to the em) in the families the faces map to:
    // Liberation Sans "i" 0.222 em, Liberation Mono 0.6 em, Liberation Serif "i" 0.278 em.
    struct Case {
        Font font;
        const char* text;
        double width;
    };
    const Case cases[] = {
        {{"Arial", 100}, "iiiiiiiiii", 92.6},
        {{"Courier new", 100}, "iiiiiiiiii", 250.0},
        {{"Courier new bold", 100}, "MMMMMMMMMM", 250.0},
        {{"Times New Roman", 100}, "iiiiiiiiii", 115.7},
        {{"Arial", 200}, "iiiiiiiiii", 185.2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string error;
    std::unique_ptr<Surface> surface =
        OpenPdfSurface(dir.filePath("metrics.pdf").toStdString(), Orientation::Portrait, error);
    ASSERT_NE(surface, nullptr) << error;
    for (const Case& c : cases) {
        surface->SelectFont(c.font);
        Size extent = surface->TextExtent(c.text);
        EXPECT_NEAR(extent.cx, c.width, 2.0) << c.font.face << " " << c.font.sizeTenths;
        // A line is a little more than the em: 1.11 to 1.13 em in the Liberation families.
        EXPECT_NEAR(extent.cy, c.font.sizeTenths * 300 / 720.0 * 1.12, 3.0) << c.font.face;
    }
}

TEST(QtSurface, TextGoesInTheFontSelectedForItAfterSwitchingBack) {
    // Fonts are made once a surface and set on the painter only when they change: text drawn after
    // switching to and fro must still come in its own size, whether measured or not.
    struct Line {
        Font font;
        TextAlign align;
        const char* word;
    };
    const Line lines[] = {
        {{"Arial", 240}, {}, "Prvi"},
        {{"Arial", 70}, {}, "drugi"},
        {{"Arial", 240}, {HAlign::Right, VAlign::Top}, "treci"},
        {{"Arial", 70, true}, {HAlign::Centre, VAlign::Top}, "cetvrti"},
        {{"Arial", 240}, {HAlign::Left, VAlign::Baseline}, "peti"},
        {{"Arial", 70}, {}, "sesti"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("fonts.pdf");
    std::string error;
    std::unique_ptr<Surface> surface = OpenPdfSurface(path.toStdString(), Orientation::Portrait, error);
    ASSERT_NE(surface, nullptr) << error;
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(surface->StartPage(error)) << error;
        int top = 300;
        for (const Line& line : lines) {
            surface->SelectFont(line.font);
            surface->SetTextAlign(line.align);
            surface->DrawText(1000, top, line.word);
            top += 200;
        }
        ASSERT_TRUE(surface->EndPage(error)) << error;
    }
    ASSERT_TRUE(surface->EndDocument(error)) << error;

    const QString boxes = RunPoppler("pdftotext", {"-bbox", path, "-"});
    for (const Line& line : lines) {
        QRegularExpression re("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" +
                              QString::fromLatin1(line.word) + "</word>");
        int found = 0;
        for (QRegularExpressionMatchIterator it = re.globalMatch(boxes); it.hasNext(); ++found) {
            const QRegularExpressionMatch match = it.next();
            // A word's box is about 1.15 em high: 27.6 points at 24 pt, 8 points at 7 pt.
            const double height = match.captured(2).toDouble() - match.captured(1).toDouble();
            EXPECT_NEAR(height, line.font.sizeTenths / 10.0 * 1.15, 2.0) << line.word;
        }
        EXPECT_EQ(found, 2) << line.word << "\n" << boxes.toStdString();
    }
}

// Widths are kept per font once measured: a text measured again after the font changed, after
// switching back, or after so many other texts that the kept widths were let go, measures as it
// does on a surface that never measured it.
TEST(QtSurface, KeptWidthsFollowTheSelectedFont) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string error;
    auto open = [&](const char* name) {
        std::unique_ptr<Surface> surface =
            OpenPdfSurface(dir.filePath(name).toStdString(), Orientation::Portrait, error);
        EXPECT_NE(surface, nullptr) << error;
        return surface;
    };
    const std::array<Font, 4> fonts{Font{"Arial", 100}, Font{"Arial", 200},
                                    Font{"Arial", 100, true}, Font{"Courier new", 100}};
    const std::array<std::string, 3> texts{"Đurđevac 1.234,56", "W", ""};
    std::unique_ptr<Surface> measured = open("measured.pdf");
    ASSERT_NE(measured, nullptr);
    auto check = [&](const char* when) {
        for (const Font& font : fonts) {
            for (const std::string& text : texts) {
                std::unique_ptr<Surface> fresh = open("fresh.pdf");
                ASSERT_NE(fresh, nullptr);
                fresh->SelectFont(font);
                const int expected = fresh->TextExtent(text).cx;
                measured->SelectFont(font);
                EXPECT_EQ(measured->TextExtent(text).cx, expected)
                    << when << ": " << font.face << " " << font.sizeTenths << " " << text;
            }
        }
    };
    check("first");
    check("again");
    // The fonts measure the text differently, so a width kept for the wrong one shows.
    measured->SelectFont(fonts[0]);
    const int small = measured->TextExtent(texts[0]).cx;
    measured->SelectFont(fonts[1]);
    EXPECT_GT(measured->TextExtent(texts[0]).cx, small);
    measured->SelectFont(fonts[2]);
    EXPECT_GT(measured->TextExtent(texts[0]).cx, small);
    measured->SelectFont(fonts[0]);
    for (int i = 0; i < 20000; ++i) measured->TextExtent(std::to_string(i));
    check("after many other texts");
}

TEST(QtSurface, MissingPrinterOrFileGivesAnError) {
    std::string error;
    EXPECT_EQ(OpenPrinterSurface("BrovanNoSuchPrinter", Orientation::Portrait, error), nullptr);
    EXPECT_EQ(error, "The printer \"BrovanNoSuchPrinter\" does not exist.");

    error.clear();
    EXPECT_EQ(OpenPdfSurface("/nonexistent-folder/report.pdf", Orientation::Portrait, error),
              nullptr);
    EXPECT_EQ(error, "Cannot write the PDF file \"/nonexistent-folder/report.pdf\".");

    error.clear();
    EXPECT_EQ(OpenPdfSurface("", Orientation::Portrait, error), nullptr);
    EXPECT_EQ(error, "No PDF file name.");
}

}  // namespace
}  // namespace platform::print
