// The main program's start on a Croatian desktop. The other tests of this program are the dialog,
// totals and print tests of their folders, run here under that locale.

#include "platform/gui/testing/comma_locale.h"

namespace {

TEST(CroatianDesktop, TheMainProgramKeepsNumbersInTheCForm) {
    gui::testing::ExpectCroatianDesktopWithCNumbers();
}

}  // namespace
