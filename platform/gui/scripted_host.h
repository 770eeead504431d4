#pragma once
// The host of the tests: answers message boxes from a queue, runs nested dialogs through handlers
// registered by dialog class or id (a handler sets controls by id and presses buttons), and records
// everything it was shown.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/host.h"

namespace gui {

class ScriptedHost : public Host {
public:
    enum class Kind { Message, YesNo, Choice, Dialog, Print };

    struct Shown {
        Kind kind;
        std::string text;      // message text, the dialog's template id, or the print dialog's preset
                               // paper and orientation ("A4 landscape")
        std::string caption;
        Icon icon = Icon::None;
        int answer = 0;        // Yes = 1, No = 0; the choice; the dialog's result
    };

    // How the print dialog is answered: cancelled, a printer by name, or a PDF file.
    struct PrintAnswer {
        enum class Kind { Cancel, Printer, Pdf } kind = Kind::Cancel;
        std::string target;
    };

    using DialogHandler = std::function<void(Dialog&)>;

    // The handler for a dialog of class D (or derived from it). Later registrations win.
    template <class D>
    void OnDialog(std::function<void(D&)> handler) {
        handlers_.push_back({0, [](Dialog& d) { return dynamic_cast<D*>(&d) != nullptr; },
                             [handler](Dialog& d) { handler(dynamic_cast<D&>(d)); }});
    }
    // The handler for the dialog with this template id; it takes precedence over class handlers.
    void OnDialogId(int templateId, DialogHandler handler);

    // Answers in order; without one a question gets its default button and the choice 0.
    void QueueYesNo(bool yes) { yesNo_.push_back(yes); }
    void QueueChoice(int answer) { choices_.push_back(answer); }
    // Answers of the print dialog in order; without one it is cancelled and a problem noted.
    void QueuePrint(PrintAnswer answer) { prints_.push_back(std::move(answer)); }
    // Whether RunModal fires the dialog's pending timers before its handler (default yes).
    void SetFireTimers(bool fire) { fireTimers_ = fire; }

    const std::vector<Shown>& History() const { return shown_; }
    // The texts of message boxes, questions and choices, in order.
    std::vector<std::string> Texts() const;
    int Beeps() const { return beeps_; }
    // Dialogs without a handler, dialogs a handler left open.
    const std::vector<std::string>& Problems() const { return problems_; }
    void Clear();

    int RunModal(Dialog& dialog) override;
    void Message(const std::string& text, Icon icon, const std::string& caption) override;
    bool AskYesNo(const std::string& text, Icon icon, bool defaultYes, const std::string& caption) override;
    int Choice(const std::string& caption, const std::string& text,
               const std::array<std::string, 4>& answers) override;
    void Beep() override { ++beeps_; }
    bool PrintSetup(QPrinter& printer) override;

private:
    struct Handler {
        int templateId;  // 0: matched by class
        std::function<bool(Dialog&)> matches;
        DialogHandler run;
    };
    const Handler* Find(Dialog& dialog) const;

    std::vector<Handler> handlers_;
    std::deque<bool> yesNo_;
    std::deque<int> choices_;
    std::deque<PrintAnswer> prints_;
    std::vector<Shown> shown_;
    std::vector<std::string> problems_;
    int beeps_ = 0;
    bool fireTimers_ = true;
};

}  // namespace gui
