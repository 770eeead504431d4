/*
 * Runs PrintDocument on a RecordingSurface with small drawers and checks how many pages come out.
 * The PrintInfo is shared between the job and the drawer, which ends the job by lowering maxPage
 * or clearing continuePrinting. The tests cover both ways, a job with nothing to print, and a
 * surface that refuses its first page.
 */
#include "platform/print/page_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/print/recording_surface.h"

namespace platform::print {
namespace {

// A drawer like a report's: its rows run out on lastPage, where it sets the job's last page and,
// when printing, clears its more-pages flag, which the job sees before the next page.
struct ReportLikeDrawer {
    int lastPage;
    bool usesMaxPage;
    std::vector<int> pagesDrawn;

    // A preview leaves continuePrinting set, so there only maxPage can end the job.
    void operator()(Surface& surface, PrintInfo& info) {
        pagesDrawn.push_back(info.currentPage);
        surface.DrawText(300, 200, "Stranica: " + std::to_string(info.currentPage));
        if (info.currentPage == lastPage) {
            if (usesMaxPage) info.maxPage = info.currentPage;
            if (!info.preview) info.continuePrinting = false;
        }
    }
};

TEST(PrintDocument, StopsAfterTheLastPageTheDrawerNames) {
    struct Case {
        const char* name;
        int lastPage;
        bool usesMaxPage;
        bool preview;
        int initialMaxPage;
        int expectedPages;
    };
    // In the last row the drawer would stop at page 5, but the job's own limit of 2 ends it first,
    // so the drawer never touches the flags.
    const Case cases[] = {
        {"print, flag and last page", 3, true, false, kDefaultMaxPage, 3},
        {"print, flag only", 2, false, false, kDefaultMaxPage, 2},
        {"preview keeps the flag, the last page ends it", 4, true, true, kDefaultMaxPage, 4},
        {"one page", 1, true, false, kDefaultMaxPage, 1},
        {"job limited before the drawer's end", 5, true, false, 2, 2},
    };
    for (const Case& c : cases) {
        RecordingSurface surface;
        PrintInfo info;
        info.preview = c.preview;
        info.maxPage = c.initialMaxPage;
        // Passed by std::ref below, because a copied drawer would leave this one's pagesDrawn
        // empty.
        ReportLikeDrawer drawer{c.lastPage, c.usesMaxPage, {}};
        std::string error;
        EXPECT_EQ(PrintDocument(surface, info, std::ref(drawer), error), 1) << c.name;
        EXPECT_EQ(static_cast<int>(surface.Pages().size()), c.expectedPages) << c.name;
        EXPECT_EQ(static_cast<int>(drawer.pagesDrawn.size()), c.expectedPages) << c.name;
        EXPECT_TRUE(surface.DocumentEnded()) << c.name;
        for (int page = 1; page <= static_cast<int>(surface.Pages().size()); ++page) {
            EXPECT_NE(surface.Page(page).FindText("Stranica: " + std::to_string(page)), nullptr)
                << c.name << " page " << page;
        }
    }
}

TEST(PrintDocument, NothingToPrintStillEndsTheDocument) {
    RecordingSurface surface;
    PrintInfo info;
    info.continuePrinting = false;
    std::string error;
    // The result is still 1: having no pages counts as success, unlike the 0 of a refused page.
    EXPECT_EQ(PrintDocument(surface, info, [](Surface&, PrintInfo&) { FAIL(); }, error), 1);
    EXPECT_TRUE(surface.Pages().empty());
    EXPECT_TRUE(surface.DocumentEnded());
}

TEST(PrintDocument, AFailingPageStopsTheJobWithItsReason) {
    RecordingSurface surface;
    std::string error;
    // Ending the document beforehand makes StartPage fail, so the job must return 0 with the
    // surface's message and never call the drawer.
    ASSERT_TRUE(surface.EndDocument(error));
    PrintInfo info;
    int drawn = 0;
    EXPECT_EQ(PrintDocument(surface, info, [&](Surface&, PrintInfo&) { ++drawn; }, error), 0);
    EXPECT_EQ(error, "The document has ended.");
    EXPECT_EQ(drawn, 0);
}

}  // namespace
}  // namespace platform::print
