/*
 * Stands in for a user at the modal calls of a program under test. Questions and print dialogs
 * take the next answer from their own queue, dialogs are driven by a registered handler, and each
 * call is logged in shown_ with its outcome. Nothing waits for input: a missing answer or handler
 * falls back to a default, and for dialogs and printing it is also noted in problems_.
 */
#include "platform/gui/scripted_host.h"

#include <QPageLayout>
#include <QPrinter>

#include "platform/gui/dialog.h"

namespace gui {

void ScriptedHost::OnDialogId(int templateId, DialogHandler handler) {
    handlers_.push_back({templateId, [templateId](Dialog& d) { return d.TemplateId() == templateId; },
                         std::move(handler)});
}

// Searches from the newest registration back. The first match by id returns at once, while the
// first match by class is only remembered, so an id handler wins even over a class handler
// registered after it. The pointer is good only until handlers_ grows.
const ScriptedHost::Handler* ScriptedHost::Find(Dialog& dialog) const {
    const Handler* byClass = nullptr;
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (!it->matches(dialog)) {
            continue;
        }
        if (it->templateId != 0) {
            return &*it;
        }
        if (!byClass) {
            byClass = &*it;
        }
    }
    return byClass;
}

std::vector<std::string> ScriptedHost::Texts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_) {
        if (s.kind != Kind::Dialog && s.kind != Kind::Print) {
            texts.push_back(s.text);
        }
    }
    return texts;
}

// Only the records are dropped; handlers and unused answers stay in force.
void ScriptedHost::Clear() {
    shown_.clear();
    problems_.clear();
    beeps_ = 0;
}

int ScriptedHost::RunModal(Dialog& dialog) {
    // An index, not a reference: whatever the handler opens is appended to shown_ and may move its
    // elements. An outer dialog at entry 0 with a message at 1 still gets its answer written to 0.
    const std::size_t entry = shown_.size();
    shown_.push_back({Kind::Dialog, std::to_string(dialog.TemplateId()), {}, Icon::None, 0});
    dialog.Begin();
    dialog.show();
    // Begin or a timer may already end the dialog, and then no handler is needed or looked up.
    if (fireTimers_ && !dialog.IsEnded()) {
        dialog.FirePendingTimers();
    }
    if (!dialog.IsEnded()) {
        // A copy: the handler may register further handlers for the dialogs it opens.
        const Handler* found = Find(dialog);
        if (!found) {
            problems_.push_back("no handler for dialog " + std::to_string(dialog.TemplateId()));
            dialog.EndDialog(0);
        } else {
            const DialogHandler run = found->run;
            run(dialog);
        }
    }
    // Ends the dialog with 0, so that RunModal returns even if the handler pressed no closing
    // button.
    if (!dialog.IsEnded()) {
        problems_.push_back("dialog " + std::to_string(dialog.TemplateId()) + " left open by its handler");
        dialog.EndDialog(0);
    }
    dialog.hide();
    shown_[entry].answer = dialog.Result();
    return dialog.Result();
}

void ScriptedHost::Message(const std::string& text, Icon icon, const std::string& caption) {
    shown_.push_back({Kind::Message, text, caption, icon, 1});
}

bool ScriptedHost::AskYesNo(const std::string& text, Icon icon, bool defaultYes, const std::string& caption) {
    bool yes = defaultYes;
    if (!yesNo_.empty()) {
        yes = yesNo_.front();
        yesNo_.pop_front();
    }
    shown_.push_back({Kind::YesNo, text, caption, icon, yes ? 1 : 0});
    return yes;
}

int ScriptedHost::Choice(const std::string& caption, const std::string& text,
                         const std::array<std::string, 4>&) {
    int answer = 0;
    if (!choices_.empty()) {
        answer = choices_.front();
        choices_.pop_front();
    }
    shown_.push_back({Kind::Choice, text, caption, Icon::None, answer});
    return answer;
}

bool ScriptedHost::PrintSetup(QPrinter& printer) {
    // Taken before the answer changes the printer, so the record shows what the caller had preset.
    const QPageLayout layout = printer.pageLayout();
    const std::string preset = layout.pageSize().name().toStdString() +
                               (layout.orientation() == QPageLayout::Landscape ? " landscape" : " portrait");
    // Starts as Cancel, which is what an empty queue amounts to.
    PrintAnswer answer;
    if (prints_.empty()) {
        problems_.push_back("print dialog without an answer");
    } else {
        answer = prints_.front();
        prints_.pop_front();
    }
    switch (answer.kind) {
        case PrintAnswer::Kind::Printer:
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QString::fromStdString(answer.target));
            break;
        case PrintAnswer::Kind::Pdf:
            // Set outright, so the target needs no .pdf ending to be written as PDF.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(answer.target));
            break;
        case PrintAnswer::Kind::Cancel:
            break;
    }
    const bool accepted = answer.kind != PrintAnswer::Kind::Cancel;
    shown_.push_back({Kind::Print, preset, answer.target, Icon::None, accepted ? 1 : 0});
    return accepted;
}

}  // namespace gui
