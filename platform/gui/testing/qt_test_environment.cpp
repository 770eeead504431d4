// One QApplication for the widget tests of a test program, made before the first test and ended
// after the last. Linked into every test program that shows widgets.

#include "platform/gui/application.h"

#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "brovan-tests";
        static char* argv[] = {name, nullptr};
        app_ = gui::MakeApplication(argc, argv);
    }
    void TearDown() override {
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
