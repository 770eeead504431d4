/*
 * Shows message boxes, questions and modal dialogs as real Qt windows, and picks the host that
 * serves a widget. The nearest dialog, from the widget upwards through its parents, names the
 * host; without one it is the installed host, or the Qt one when none is installed. The installed
 * host and the print dialog are plain static state without locks, so they must not be changed
 * while another thread uses them.
 */
#include "platform/gui/host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/gui/dialog.h"
#include "platform/gui/font_config_preload.h"

namespace gui {

namespace {

QMessageBox::Icon ToQt(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString CaptionOrName(const std::string& caption) {
    return caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption);
}

// Null until SetPrintDialog stores a function; the reference lets reader and writer share one
// static.
PrintDialog& GivenPrintDialog() {
    static PrintDialog dialog = nullptr;
    return dialog;
}

// Shows real windows.
class QtHost : public Host {
public:
    int RunModal(Dialog& dialog) override {
        dialog.Begin();
        // The dialog may already have ended during Begin; its result then stands and exec is
        // skipped, so no window is shown.
        if (dialog.IsEnded()) {
            return dialog.Result();
        }
        dialog.exec();
        return dialog.Result();
    }

    void Message(const std::string& text, Icon icon, const std::string& caption) override {
        AwaitFontConfiguration();
        QMessageBox box(ToQt(icon), CaptionOrName(caption), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }

    bool AskYesNo(const std::string& text, Icon icon, bool defaultYes, const std::string& caption) override {
        AwaitFontConfiguration();
        QMessageBox box(ToQt(icon), CaptionOrName(caption), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    int Choice(const std::string& caption, const std::string& text,
               const std::array<std::string, 4>& answers) override {
        AwaitFontConfiguration();
        QMessageBox box(QMessageBox::NoIcon, CaptionOrName(caption), QString::fromStdString(text),
                        QMessageBox::NoButton, QApplication::activeWindow());
        // Results of the four answers in the order of their buttons.
        static constexpr int kResults[4] = {1, 0, 2, 3};
        // An empty answer leaves its entry null and the others keep their index: with only the
        // first and third given, the second button shown is buttons[2] and yields 2.
        QAbstractButton* buttons[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!answers[static_cast<std::size_t>(i)].empty()) {
                buttons[i] = box.addButton(QString::fromStdString(answers[static_cast<std::size_t>(i)]),
                                           i == 1 ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            }
        }
        box.exec();
        for (int i = 0; i < 4; ++i) {
            // The null test matters when no button was clicked: clickedButton is then null and
            // would equal the entry of an empty answer, so an empty third answer would give 2
            // instead of 0.
            if (buttons[i] && box.clickedButton() == buttons[i]) {
                return kResults[i];
            }
        }
        return 0;
    }

    void Beep() override { QApplication::beep(); }

    bool PrintSetup(QPrinter& printer) override {
        const PrintDialog dialog = GivenPrintDialog();
        return dialog != nullptr && dialog(printer, QApplication::activeWindow());
    }
};

Host*& Installed() {
    static Host* host = nullptr;
    return host;
}

}  // namespace

void SetPrintDialog(PrintDialog dialog) { GivenPrintDialog() = dialog; }

Host& DefaultHost() {
    static QtHost qtHost;
    Host* installed = Installed();
    return installed ? *installed : qtHost;
}

Host& HostFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* dialog = qobject_cast<const Dialog*>(w)) {
            return dialog->host();
        }
    }
    return DefaultHost();
}

// Keeps the previous host, so scopes can nest if they end in reverse order; the host is held by
// address only and must outlive the scope.
ScopedHost::ScopedHost(Host& host) : saved_(Installed()) { Installed() = &host; }

ScopedHost::~ScopedHost() { Installed() = saved_; }

}  // namespace gui
