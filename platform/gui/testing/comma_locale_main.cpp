// The main of the test programs that run on a Croatian desktop: LANG and LC_ALL are hr_HR.UTF-8
// before the Qt application is made the way both programs make it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gui/application.h"

int main(int argc, char** argv) {
    setenv("LANG", "hr_HR.UTF-8", 1);
    setenv("LC_ALL", "hr_HR.UTF-8", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::unique_ptr<QApplication> app = gui::MakeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
