// The report program's start on a Croatian desktop. The whole report runs of this program, printed
// into PDF files, are those of the report program's own tests, run here under that locale.

#include "platform/gui/testing/comma_locale.h"

namespace {

TEST(CroatianDesktop, TheReportProgramKeepsNumbersInTheCForm) {
    gui::testing::ExpectCroatianDesktopWithCNumbers();
}

}  // namespace
