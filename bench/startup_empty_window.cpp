// The other side of the start-up benchmark: a Qt Widgets program that shows one empty window of
// the login window's size, made the way the main program makes its application, and ends when the
// window is first shown (BROVAN_FIRST_WINDOW). With --text the window shows one line of text in
// the application's font, the least a window with text costs: the benchmark's goal is set against
// it, and the empty window is printed for information.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

#include "platform/gui/application.h"
#include "platform/gui/first_window.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(argc, argv);
    gui::EndAtFirstWindowWhenAsked();
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QWidget window;
    window.setWindowTitle(text ? QStringLiteral("Prozor s tekstom") : QStringLiteral("Prazan prozor"));
    window.resize(360, 190);
    if (text) {
        auto* line = new QLabel(QStringLiteral("Šifra operatera"), &window);
        line->move(70, 26);
    }
    window.show();
    return QApplication::exec();
}
