#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/gui/host.h"
#include "platform/print/qt_surface.h"

namespace platform::print {
namespace {

// The host that shows real windows gets its print dialog from this library: the dialog runs on the
// caller's printer and its answer is the host's.
TEST(PrintDialog, TheRealHostRunsQtsPrintDialogOnTheCallersPrinter) {
    std::unique_ptr<QPrinter> printer = MakePdfPrinter("", Orientation::Portrait);
    const QPrinter* shownOn = nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            shownOn = dialog->printer();
            dialog->reject();
        }
    });
    answer.start(10);
    EXPECT_FALSE(gui::DefaultHost().PrintSetup(*printer));
    EXPECT_EQ(shownOn, printer.get());
}

}  // namespace
}  // namespace platform::print
