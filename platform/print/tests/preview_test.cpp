/*
 * Shows the preview dialog in both orientations with a drawer that names page 2 as its last, then
 * checks the page count, the preview flag and the logical page size. The drawer reports back
 * through variables captured by reference.
 */
#include "platform/print/preview.h"

#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::print {
namespace {

TEST(Preview, DrawsThePagesOfTheDrawerUntilItsLastPage) {
    struct Case {
        Orientation orientation;
        Size page;
    };
    const Case cases[] = {
        {Orientation::Portrait, {2300, 3200}},
        {Orientation::Landscape, {3200, 2300}},
    };
    for (const Case& c : cases) {
        std::vector<int> pages;
        std::vector<bool> previewFlags;
        Size seen;
        auto draw = [&](Surface& surface, PrintInfo& info) {
            pages.push_back(info.currentPage);
            previewFlags.push_back(info.preview);
            seen = surface.PageSize();
            surface.DrawText(300, 200, "Stranica: " + std::to_string(info.currentPage));
            // A report in a preview keeps its more-pages flag and names the last page instead.
            if (info.currentPage == 2) info.maxPage = 2;
        };
        // Declared after the variables the drawer captures, the dialog is destroyed before them,
        // so it cannot call the drawer on dead ones.
        std::unique_ptr<QPrintPreviewDialog> dialog = MakePreviewDialog(c.orientation, draw);
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        QCoreApplication::processEvents();
        auto* widget = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pageCount(), 2);
        // More than two calls are allowed, as a preview may draw its pages again; the assertion
        // also guards the indexing below.
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(pages[0], 1);
        EXPECT_EQ(pages[1], 2);
        for (bool flag : previewFlags) EXPECT_TRUE(flag);
        EXPECT_EQ(seen, c.page);
        dialog->close();
    }
}

}  // namespace
}  // namespace platform::print
