#pragma once
// Qt's print preview of pages drawn by a page drawer.

#include <memory>

#include "platform/print/page_loop.h"

class QPrintPreviewDialog;
class QWidget;

namespace platform::print {

// A preview dialog, not yet shown, on A4 paper of the given orientation: the default printer's
// page when a printer is set up, else the full A4 sheet as in a PDF file. Whenever the preview
// asks for the pages (when it is shown, and again after a page setup), they are drawn afresh from
// page 1 with PrintInfo::preview set. The caller runs the dialog.
std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(Orientation orientation, PageDrawer draw,
                                                       QWidget* parent = nullptr);

}  // namespace platform::print
