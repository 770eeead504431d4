/*
 * Sets the numeric locale after constructing QApplication, whose constructor would otherwise
 * replace an earlier setting.
 */
#include "platform/gui/application.h"

#include <clocale>

namespace gui {

void KeepCNumbers() {
    std::setlocale(LC_NUMERIC, "C");
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    auto app = std::make_unique<QApplication>(argc, argv);
    KeepCNumbers();
    return app;
}

}  // namespace gui
