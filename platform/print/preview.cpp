/*
 * Builds a print preview dialog that owns its printer and the page drawer. Each time Qt asks for
 * the pages, the dialog opens a surface on the printer Qt hands over and runs the whole page loop
 * on it.
 */
#include "platform/print/preview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <string>
#include <utility>

#include "platform/print/qt_surface.h"

namespace platform::print {

namespace {

// A base of its own so that the printer is made before the dialog and outlives it.
struct PreviewPrinter {
    std::unique_ptr<QPrinter> ownedPrinter;
};

class PagePreviewDialog : private PreviewPrinter, public QPrintPreviewDialog {
public:
    PagePreviewDialog(std::unique_ptr<QPrinter> previewPrinter, PageDrawer draw, QWidget* parent)
        : PreviewPrinter{std::move(previewPrinter)},
          QPrintPreviewDialog(ownedPrinter.get(), parent),
          draw_(std::move(draw)) {
        connect(this, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* target) { Paint(*target); });
    }

private:
    void Paint(QPrinter& target) {
        std::string error;
        // This overload only borrows the printer; the surface is gone when Paint returns, before
        // the next request.
        std::unique_ptr<QtSurface> surface = QtSurface::Open(target, error);
        if (!surface) return;
        // A fresh state for each request, as the drawer may have cleared continuePrinting or
        // lowered maxPage the last time.
        PrintInfo info;
        info.preview = true;
        PrintDocument(*surface, info, draw_, error);
    }

    PageDrawer draw_;
};

std::unique_ptr<QPrinter> MakePreviewPrinter(Orientation orientation) {
    std::string error;
    // The reason for a failure is dropped, because the PDF printer then takes over.
    if (std::unique_ptr<QPrinter> printer = MakePrinter("", orientation, error)) return printer;
    return MakePdfPrinter("", orientation);
}

}  // namespace

std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(Orientation orientation, PageDrawer draw,
                                                       QWidget* parent) {
    return std::make_unique<PagePreviewDialog>(MakePreviewPrinter(orientation), std::move(draw),
                                               parent);
}

}  // namespace platform::print
