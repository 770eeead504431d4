// The main program Brovan: start-up, the main screen's message loop, the exit path.

#include <QApplication>

#include "app/brovan_app.h"
#include "platform/gui/application.h"
#include "platform/gui/first_window.h"
#include "platform/gui/font_config_preload.h"
#include "platform/gui/ico_file.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
    KeepFreedHeap();
    // The login window is text; its fonts are ready sooner when their configuration is read
    // while Qt starts. Its windows wait for the reading.
    gui::FontConfigPreload fonts;
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brovan"));
    QApplication::setWindowIcon(gui::IconFromIcoFile(ExecutableFolder() + "/" + kMarkerFile));
    gui::EndAtFirstWindowWhenAsked();

    CBrovanApp app;
    if (!app.InitInstance()) {
        return app.ExitCode();
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
