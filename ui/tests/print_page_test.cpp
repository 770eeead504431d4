/*
 * Prints price lists on a recording surface and compares the recorded texts, boxes, lines and
 * pictures with exact page coordinates. The fixture points the program paths at a temporary folder
 * and installs a scripted host that collects the messages shown. Rows() makes the rows, a loader
 * from LoaderOf() hands them to the page, and PrintPages draws them; the checks read the surface
 * afterwards. Other tests cover the kept header pictures, the scaling of fonts, tabbed lines and
 * the letters in a real PDF.
 */
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/number.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/print/qt_surface.h"
#include "platform/print/recording_surface.h"
#include "ui/print_page.h"
#include "common/text.h"

namespace print = platform::print;

namespace {

// Row i gets the code S<i> and the price 12.5 + i, so it can be recognised on the page by either:
// row 2 prints S2 and 14.50. The name takes Croatian letters through the whole path.
std::vector<PriceListRow> Rows(int count) {
    std::vector<PriceListRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({StrPrintf("S%d", i), StrPrintf("Čokolada mliječna %d", i), 12.5 + i, 25, 3, "SLAT"});
    }
    return rows;
}

// The returned loader holds its own copy of the rows but only a pointer to askedRegister, so that
// string must outlive the calls of the loader.
PriceListLoader LoaderOf(std::vector<PriceListRow> rows, std::string* askedRegister = nullptr) {
    return [rows, askedRegister](std::vector<PriceListRow>& out, int active, const std::string& reg, std::string&) {
        EXPECT_EQ(active, 1);
        if (askedRegister) {
            *askedRegister = reg;
        }
        out = rows;
        return 1;
    };
}

class PrintPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        PathsSetProgramFolder(folder.path().toStdString());
        PathsSetRoot(folder.path().toStdString());
    }
    // The paths outlive the fixture while the folder is deleted with it, so they are reset before
    // a later test can read them.
    void TearDown() override {
        PathsSetProgramFolder({});
        PathsSetRoot({});
    }
    // Prints the page object on the surface and checks that the job ended well.
    void Print(CPrintPage& page, print::Surface& surface, bool preview = false) {
        print::PrintInfo info;
        info.preview = preview;
        std::string error;
        // A failed ASSERT_EQ leaves only this helper; the calling test goes on to its own checks.
        ASSERT_EQ(PrintPages(page, surface, info, error), 1) << error;
    }
    // Needs the paths from SetUp. The files are 40 by 30 while the pages ask for other sizes, so a
    // picture of the requested size proves that it was scaled.
    void MakePictures() {
        std::filesystem::create_directories(folder.path().toStdString() + "/help");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        ASSERT_TRUE(image.save(folder.path() + "/help/cover_p.jpg", "JPG"));
        ASSERT_TRUE(image.save(folder.path() + "/help/logo.jpg", "JPG"));
    }
    QTemporaryDir folder;
    gui::ScriptedHost host;
    // Must stay after host: members are destroyed in reverse order, so the scope ends while the
    // host it refers to still exists.
    gui::ScopedHost scoped{host};
};

// One expected text with its anchor point, alignment and font. The size is in tenths of a point,
// so 85 is Arial 8.5.
struct TextAt {
    std::string text;
    int x, y;
    print::HAlign h;
    print::VAlign v;
    std::string face;
    int tenths;
};

TEST_F(PrintPageTest, PriceListHeaderAndRows) {
    std::string askedRegister;
    CPriceListPage page("14.03.2026", "0003", LoaderOf(Rows(3), &askedRegister));
    page.SetFirmLines("Talvek d.o.o.", "Zagreb, Ilica 1");
    page.SetOperatorName("Ana Čović");
    print::RecordingSurface surface;
    Print(page, surface);
    EXPECT_EQ(askedRegister, "0003");
    ASSERT_EQ(surface.Pages().size(), 1u);
    const print::RecordedPage& p = surface.Page(1);

    using enum print::HAlign;
    using enum print::VAlign;
    // Arial Bold 10 and Arial 10 lines are 45 high, Arial 8 35, Arial 8.5 38.
    const TextAt texts[] = {
        {"Talvek d.o.o.", 300, 200, Left, Top, "Arial Bold", 100},
        {"Zagreb, Ilica 1", 300, 245, Left, Top, "Arial", 100},
        {"C J E N I K", 1200, 410, Left, Baseline, "Arial Bold", 160},
        {"Datum: 14.03.2026", 2300, 410, Right, Baseline, "Arial", 100},
        {"Ana Čović", 340, 435, Left, Top, "Arial", 80},
        {"Šifra", 305, 505, Left, Top, "Arial Bold", 70},
        {"Naziv robe", 500, 505, Left, Top, "Arial Bold", 70},
        {"Cijena", 1550, 505, Right, Top, "Arial Bold", 70},
        {"Grupa", 2295, 505, Right, Top, "Arial Bold", 70},
        {"S0", 305, 565, Left, Top, "Arial", 85},
        {"Čokolada mliječna 0", 500, 565, Left, Top, "Arial", 85},
        {"12.50", 1550, 565, Right, Top, "Arial", 85},
        {"25.00", 1900, 565, Right, Top, "Arial", 85},
        {"3.00", 2100, 565, Right, Top, "Arial", 85},
        {"SLAT", 2295, 565, Right, Top, "Arial", 85},
        {"14.50", 1550, 641, Right, Top, "Arial", 85},
        {"Stranica: 1", 2300, 3050, Right, Top, "Arial", 70},
    };
    for (const TextAt& t : texts) {
        const print::Operation* op = p.FindText(t.text);
        // op is dereferenced below, so a text that was not printed has to stop the test here.
        ASSERT_NE(op, nullptr) << t.text;
        EXPECT_EQ(op->x1, t.x) << t.text;
        EXPECT_EQ(op->y1, t.y) << t.text;
        EXPECT_EQ(op->align, (print::TextAlign{t.h, t.v})) << t.text;
        EXPECT_EQ(op->font.face, t.face) << t.text;
        EXPECT_EQ(op->font.sizeTenths, t.tenths) << t.text;
    }
    const auto rects = p.OpsOfKind(print::OpKind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    // The small box surrounds the operator name, which starts at 340, 435; the wide one surrounds
    // the column headings at y 505.
    EXPECT_EQ(rects[0]->box, (print::Rect{300, 430, 600, 475}));
    EXPECT_EQ(rects[0]->pen.width, 2);
    EXPECT_EQ(rects[1]->box, (print::Rect{300, 495, 2300, 560}));
    EXPECT_EQ(rects[1]->pen.width, 4);
    const auto lines = p.OpsOfKind(print::OpKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    // Rows start at 565 and take 38 each, so row 2 stands at 565 + 2 * 38 = 641. The closing line
    // lies 10 below the end of the third row, at 689.
    EXPECT_EQ(lines[0]->y1, 565 + 3 * 38 + 10);
    EXPECT_EQ(lines[0]->pen.width, 4);
    // MakePictures() was not called here, so the page has to print without its pictures and
    // without an error.
    EXPECT_TRUE(p.OpsOfKind(print::OpKind::Picture).empty());
    // 2435 / 38 is cut to 64 whole rows.
    EXPECT_EQ(page.RowsPerPage(), (3200 - 565 - 200) / 38);
}

TEST_F(PrintPageTest, RowsRunOnToFurtherPages) {
    // The 100 rows are printed once as a job and once as a preview. Both times 64 go to the first
    // page, S0 to S63, and the other 36 to the second, S64 to S99.
    for (bool preview : {false, true}) {
        CPriceListPage page("14.03.2026", "0003", LoaderOf(Rows(100)));
        print::RecordingSurface surface;
        Print(page, surface, preview);
        ASSERT_EQ(surface.Pages().size(), 2u) << preview;
        const int perPage = page.RowsPerPage();
        ASSERT_EQ(perPage, 64);
        const print::RecordedPage& first = surface.Page(1);
        const print::RecordedPage& second = surface.Page(2);
        EXPECT_NE(first.FindText("S63"), nullptr);
        EXPECT_EQ(first.FindText("S64"), nullptr);
        ASSERT_NE(second.FindText("S64"), nullptr);
        EXPECT_EQ(second.FindText("S64")->y1, 565);
        EXPECT_NE(second.FindText("S99"), nullptr);
        EXPECT_NE(second.FindText("Stranica: 2"), nullptr);
        // The rule under the rows: thin on a page that goes on, thick on the last.
        EXPECT_EQ(first.OpsOfKind(print::OpKind::Line)[0]->pen.width, 2);
        EXPECT_EQ(second.OpsOfKind(print::OpKind::Line)[0]->pen.width, 4);
        // After the job continuePrinting stays set in a preview and is cleared in a real print,
        // although both gave the same two pages.
        EXPECT_EQ(page.continuePrinting, preview);
    }
}

TEST_F(PrintPageTest, EmptyListPrintsOnePage) {
    CPriceListPage page("01.01.2026", "0001", LoaderOf({}));
    print::RecordingSurface surface;
    Print(page, surface);
    ASSERT_EQ(surface.Pages().size(), 1u);
    const print::RecordedPage& p = surface.Page(1);
    EXPECT_NE(p.FindText("C J E N I K"), nullptr);
    EXPECT_NE(p.FindText("Stranica: 1"), nullptr);
    ASSERT_EQ(p.OpsOfKind(print::OpKind::Line).size(), 1u);
    // With no rows the line lies at 565 + 0 * 38 + 10.
    EXPECT_EQ(p.OpsOfKind(print::OpKind::Line)[0]->y1, 575);
}

TEST_F(PrintPageTest, PicturesWhenTheirFilesExist) {
    MakePictures();
    CPriceListPage page("01.01.2026", "0001", LoaderOf(Rows(1)));
    print::RecordingSurface surface;
    Print(page, surface);
    EXPECT_TRUE(page.CoverLoaded());
    const auto pictures = surface.Page(1).OpsOfKind(print::OpKind::Picture);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->box, (print::Rect{550, 750, 2250, 2750}));
    EXPECT_EQ(pictures[1]->box, (print::Rect{2000, 150, 2450, 350}));
    // The file is stretched to exactly the size asked for; keeping its 4:3 proportions would have
    // given 300 by 225.
    EXPECT_EQ(CPrintPage::LoadPicture(folder.path().toStdString() + "/help/logo.jpg", 300, 250).PixelSize(),
              (print::Size{300, 250}));
    EXPECT_TRUE(CPrintPage::LoadPicture(folder.path().toStdString() + "/help/none.jpg", 300, 250).IsNull());
}

// Every page asks for the header pictures: each file is decoded once, and again when its date or
// size changes.
TEST_F(PrintPageTest, HeaderPictureIsDecodedAgainOnlyWhenItsFileChanges) {
    using namespace std::chrono_literals;
    MakePictures();
    const std::string logoFile = folder.path().toStdString() + "/help/logo.jpg";
    auto logo = [] { return LoadChangedPictureIfPresent(kLogoPicturePath, 300, 250); };
    const print::Picture first = logo();
    const print::Picture cover = LoadChangedPictureIfPresent(kCoverPicturePath, 1500, 1900);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(cover.IsNull());
    // The address of Image() stands for identity: the same address means one shared decoded image,
    // while equal pixels would not show whether the file was decoded again.
    EXPECT_NE(&cover.Image(), &first.Image()) << "each file is a picture of its own";
    EXPECT_EQ(&logo().Image(), &first.Image()) << "an unchanged file is not decoded again";
    EXPECT_EQ(&LoadChangedPictureIfPresent(kCoverPicturePath, 1500, 1900).Image(), &cover.Image());
    EXPECT_NE(&LoadChangedPictureIfPresent(kLogoPicturePath, 150, 125).Image(), &first.Image())
        << "another size is another picture";

    // A full second is added so that the step also shows on file systems that keep whole seconds;
    // the content stays the same.
    std::filesystem::last_write_time(logoFile, std::filesystem::last_write_time(logoFile) + 1s);
    const print::Picture touched = logo();
    ASSERT_FALSE(touched.IsNull());
    EXPECT_NE(&touched.Image(), &first.Image()) << "a new date alone decodes it again";
    EXPECT_EQ(&logo().Image(), &touched.Image());

    // New content of another size under the same date.
    const auto date = std::filesystem::last_write_time(logoFile);
    const auto size = std::filesystem::file_size(logoFile);
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(logoFile), "JPG"));
    // Saving changed the date as well, so it is put back, and only the file size can now tell that
    // the content is new.
    std::filesystem::last_write_time(logoFile, date);
    // Had the red picture compressed to the same number of bytes, date and size would both be
    // unchanged and the next check would prove nothing.
    ASSERT_NE(std::filesystem::file_size(logoFile), size);
    const print::Picture changed = logo();
    ASSERT_FALSE(changed.IsNull());
    // 150, 125 is the middle of the 300 by 250 picture. JPEG is lossy, so red is checked against a
    // lower bound and not against 255.
    EXPECT_GT(QColor(changed.Image().pixel(150, 125)).red(), 200);

    // A picture decoded earlier must not be handed out once its file is gone.
    std::filesystem::remove(logoFile);
    EXPECT_TRUE(logo().IsNull());
}

TEST_F(PrintPageTest, FailedLoadIsShownAndPrintsNothing) {
    CPriceListPage page("01.01.2026", "0001",
                        [](std::vector<PriceListRow>&, int, const std::string&, std::string& error) {
                            // The loader reports failure with 0 and gives the reason in error; the
                            // same text must come back from PrintPages and be shown once through
                            // the host.
                            error = "Error reading cjenik_cursor :\n timeout";
                            return 0;
                        });
    print::RecordingSurface surface;
    print::PrintInfo info;
    std::string error;
    EXPECT_EQ(PrintPages(page, surface, info, error), 0);
    EXPECT_EQ(error, "Error reading cjenik_cursor :\n timeout");
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Error reading cjenik_cursor :\n timeout"});
    EXPECT_TRUE(surface.Pages().empty());
}

TEST_F(PrintPageTest, FontsFollowThePrintableWidth) {
    CPrintPage page;
    print::RecordingSurface portrait;
    print::PrintInfo info;
    page.PrepareFonts(portrait, info);
    EXPECT_EQ(page.PageFont(kArial85), (print::Font{"Arial", 85}));
    EXPECT_EQ(page.PageFont(kCourierBold10), (print::Font{"Courier new bold", 100}));
    EXPECT_EQ(page.PagePen(kPen6).width, 6);
    page.DeleteFonts();
    EXPECT_FALSE(page.FontsMade());
    print::RecordingSurface landscape(print::Orientation::Landscape);
    page.PrepareFonts(landscape, info);
    // Landscape sizes shrink by 2300 / 3200 in whole numbers with the fraction dropped: 100 gives
    // 71 and 160 gives 115.
    EXPECT_EQ(page.PageFont(kArial10).sizeTenths, 100 * 2300 / 3200);
    EXPECT_EQ(page.PageFont(kArialBold16).sizeTenths, 160 * 2300 / 3200);
}

TEST_F(PrintPageTest, TabbedLineFields) {
    CPrintPage page;
    print::RecordingSurface surface;
    print::PrintInfo info;
    page.PrepareFonts(surface, info);
    // The flag marks a right-aligned stop: the first field starts at 100, the second ends at 900.
    page.SetTabStops({{100, false}, {900, true}});
    std::string error;
    ASSERT_TRUE(surface.StartPage(error));
    // Three fields meet two stops, so the third is left out. The blanks around a field are trimmed
    // before it is printed.
    page.PrintTabbedLine(surface, 40, "  prvo \t  drugo  \tviše polja nego stopova");
    ASSERT_TRUE(surface.EndPage(error));
    const auto texts = surface.Page(1).OpsOfKind(print::OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "prvo");
    EXPECT_EQ(texts[0]->x1, 100);
    EXPECT_EQ(texts[1]->text, "drugo");
    EXPECT_EQ(texts[1]->align.h, print::HAlign::Right);
    // The right alignment of the last field must not carry over to what is printed next.
    EXPECT_EQ(surface.CurrentTextAlign(), print::TextAlign{});
}

TEST_F(PrintPageTest, PdfKeepsTheCroatianLetters) {
    const QString pdftotext = QStringLiteral("/usr/bin/pdftotext");
    if (!QFile::exists(pdftotext)) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::string pdf = folder.path().toStdString() + "/cjenik.pdf";
    std::string error;
    std::unique_ptr<print::Surface> surface = print::OpenPdfSurface(pdf, print::Orientation::Portrait, error);
    ASSERT_NE(surface, nullptr) << error;
    CPriceListPage page("14.03.2026", "0003", LoaderOf(Rows(2)));
    page.SetFirmLines("Obrt Čađavi Žličnjak", "Đakovo");
    page.SetOperatorName("Šime");
    Print(page, *surface);
    // Destroying the surface ends the work on the file; pdftotext must not read it before that.
    surface.reset();
    QProcess run;
    run.start(pdftotext, {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    // The letter-spaced title comes back as one word.
    EXPECT_TRUE(text.contains(QStringLiteral("C J E N I K")) || text.contains(QStringLiteral("CJENIK")));
    for (const char* expected : {"Obrt Čađavi Žličnjak", "Đakovo", "Šime", "Šifra", "Naziv robe",
                                 "Čokolada mliječna 1", "13.50", "Stranica: 1"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
}

}  // namespace
