/*
 * Ends the process at the first exposed top-level window, after printing what that window says. An
 * event filter on the application object sees the expose events of the windows, and the first
 * match queues the report to the event loop. Installing it takes a non-empty environment variable
 * and an existing application object.
 */
#include "platform/gui/first_window.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace gui {

namespace {

class FirstWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window != nullptr && window->isTopLevel() && window->isExposed() &&
            !seen_) {
            // Set before queuing, so that another expose arriving meanwhile queues no second
            // report.
            seen_ = true;
            // Queued: the expose paints the window's widgets before the report runs.
            QMetaObject::invokeMethod(
                this,
                [window] {
                    std::printf("%s\n", window->title().toUtf8().constData());
                    // A message box (a first start's access codes, a failed start) says what it shows.
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        auto* box = qobject_cast<QMessageBox*>(widget);
                        if (box != nullptr && box->windowHandle() == window) {
                            std::printf("%s\n", box->text().toUtf8().constData());
                        }
                    }
                    // _Exit runs no destructors or exit handlers and may drop buffered output, so
                    // text waiting for a pipe needs this flush.
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

void EndAtFirstWindowWhenAsked() {
    const char* asked = std::getenv(kFirstWindowVariable);
    if (asked == nullptr || asked[0] == '\0' || QCoreApplication::instance() == nullptr) {
        return;
    }
    // The application object, as parent, owns the watch.
    QCoreApplication::instance()->installEventFilter(new FirstWindowWatch(QCoreApplication::instance()));
}

}  // namespace gui
