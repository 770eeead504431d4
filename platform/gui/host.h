#pragma once
// The modal host: every modal run, message box and beep of a dialog goes through it, so that
// tests can put a scripted host in place of the one that shows real windows.

#include <array>
#include <string>

class QPrinter;
class QWidget;

namespace gui {

class Dialog;

enum class Icon { None, Information, Exclamation, Question, Stop };

class Host {
public:
    virtual ~Host() = default;

    // Initialises the dialog, runs it until it ends and returns its result.
    virtual int RunModal(Dialog& dialog) = 0;
    // A message box with an OK button. An empty caption means the application's name.
    virtual void Message(const std::string& text, Icon icon = Icon::None, const std::string& caption = {}) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text, Icon icon, bool defaultYes, const std::string& caption = {}) = 0;
    // The choice dialog: up to four answers (an empty caption hides its button). The result is 1
    // for the first answer, 0 for the second and for closing, 2 for the third and 3 for the fourth.
    virtual int Choice(const std::string& caption, const std::string& text,
                       const std::array<std::string, 4>& answers) = 0;
    virtual void Beep() = 0;
    // The print dialog on a printer the caller has set up (printer, paper, orientation): the user
    // picks a printer or a PDF file and the printer is changed to the choice. False when cancelled,
    // which is also the answer of a host that has no print dialog.
    virtual bool PrintSetup(QPrinter&) { return false; }
};

// The print dialog of the host that shows real windows: true when the user accepts the choice.
using PrintDialog = bool (*)(QPrinter& printer, QWidget* parent);
// Given by the library that makes the printers (platform/print), so that a program that never
// prints starts without Qt's printing library; until it is given the host has no print dialog.
void SetPrintDialog(PrintDialog dialog);

// The host in use: the one that shows real windows unless another has been put in place.
Host& DefaultHost();

// The host of the dialog that holds the widget, or the default host.
Host& HostFor(const QWidget* widget);

// Puts a host in place of the default one for the lifetime of the object.
class ScopedHost {
public:
    explicit ScopedHost(Host& host);
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Host* saved_;
};

}  // namespace gui
