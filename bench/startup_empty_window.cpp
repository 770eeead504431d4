// The other side of the start-up benchmark: a Qt Widgets program that shows one empty window of
// the login window's size, made the way the main program makes its application, and ends when the
// window is first shown (BROVAN_FIRST_WINDOW).

#include <QApplication>
#include <QWidget>

#include "platform/gui/application.h"
#include "platform/gui/first_window.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(argc, argv);
    gui::EndAtFirstWindowWhenAsked();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Prazan prozor"));
    window.resize(360, 190);
    window.show();
    return QApplication::exec();
}
