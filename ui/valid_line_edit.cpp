/*
 * Connects the validating edit to QLineEdit by turning Qt's key, input method, menu and focus
 * events into the messages that CValidEdit defines, and by carrying out its native operations with
 * QLineEdit calls. Input travels from the event to OnCharMessage or OnKeyDownMessage, and comes
 * back through the Native functions when the edit's default handling is wanted. During a key
 * message current_ holds the Qt event, so that the default handling can use it with its modifiers.
 * Posted actions and focus requests wait for the event loop.
 */
#include "ui/valid_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include "platform/gui/host.h"

namespace {

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. ToColour packs the
// bytes in the same order.
QColor FromColour(long long colour) {
    const auto c = static_cast<Colour>(colour);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

Colour ToColour(const QColor& colour) {
    return static_cast<Colour>(colour.red()) | (static_cast<Colour>(colour.green()) << 8) |
           (static_cast<Colour>(colour.blue()) << 16);
}

}  // namespace

ValidLineEdit::ValidLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Dropped text would bypass validation.
    setAcceptDrops(false);
}

void ValidLineEdit::keyPressEvent(QKeyEvent* event) {
    // Clipboard keys arrive as their control characters, as the keyboard sends them.
    if (event->matches(QKeySequence::Paste)) {
        OnCharMessage(QChar(kCharPaste));
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        OnCharMessage(QChar(kCharCut));
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        OnCharMessage(QChar(kCharCopy));
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        OnCharMessage(QChar(kCharUndo));
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const int key = event->key();
    // Enter, Escape and Tab go straight to the line edit, without passing through the behaviour.
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QLineEdit::keyPressEvent(event);
            return;
        case Qt::Key_Backspace:
            // Backspace with Ctrl or Alt is dropped, because Qt's own handling could remove a
            // whole word at once.
            if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
                return;
            }
            OnCharMessage(QChar(kCharBackspace));
            return;
        default:
            break;
    }
    const QString text = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !text.isEmpty() && text[0].isPrint()) {
        // One key event can carry several characters, and each is judged separately against the
        // text its predecessor left.
        for (QChar c : text) {
            OnCharMessage(c);
        }
        return;
    }
    // Moves and deletions that would change the text past the behaviour are kept from the line edit.
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                            key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    // Ctrl+Left still moves by words, while Ctrl+Delete, which would remove a word, ends here.
    if (command && !navigation) {
        return;
    }
    // Set only while the message runs, since the event belongs to Qt and must not be used after
    // this handler returns.
    current_ = event;
    OnKeyDownMessage(key);
    current_ = nullptr;
}

void ValidLineEdit::focusOutEvent(QFocusEvent* event) {
    // The line edit finishes its own focus handling first, because the behaviour may then change
    // the text, show a message or ask for the focus back.
    QLineEdit::focusOutEvent(event);
    OnKillFocusMessage();
}

void ValidLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Replaces QLineEdit's standard menu, whose actions would edit the text directly. Undo, Paste
    // and Delete here take the same message routes as the keyboard.
    QMenu menu(this);
    const bool selected = hasSelectedText();
    const bool writable = !isReadOnly();
    menu.addAction(tr("Undo"), this, [this] { OnCharMessage(QChar(kCharUndo)); })->setEnabled(writable);
    menu.addSeparator();
    menu.addAction(tr("Cut"), this, [this] { OnCut(); })->setEnabled(selected && writable);
    menu.addAction(tr("Copy"), this, [this] { copy(); })->setEnabled(selected);
    menu.addAction(tr("Paste"), this, [this] { OnPasteMessage(); })->setEnabled(writable);
    menu.addAction(tr("Delete"), this, [this] { OnClear(); })->setEnabled(selected && writable);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void ValidLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection past the behaviour.
    if (event->button() == Qt::MiddleButton) {
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void ValidLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is used. Text still being composed is not shown or stored, so the
    // behaviour sees finished characters alone.
    for (QChar c : event->commitString()) {
        OnCharMessage(c);
    }
    event->accept();
}

// Writes without checking; OnSetText compares and corrects afterwards.
void ValidLineEdit::NativeSetText(const QString& text) { QLineEdit::setText(text); }

void ValidLineEdit::NativeGetSel(int& start, int& end) const {
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    } else {
        // Without a selection both ends are the caret position, which is how callers recognise an
        // empty selection.
        start = end = cursorPosition();
    }
}

void ValidLineEdit::NativeSetSel(int start, int end, bool) {
    // An empty range has to move the caret explicitly, and setCursorPosition also drops any
    // existing selection. The scroll argument has no effect here.
    if (start == end) {
        setCursorPosition(start);
    } else {
        setSelection(start, end - start);
    }
}

// insert replaces the selected text, or adds at the caret if nothing is selected. The undo
// argument is not used.
void ValidLineEdit::NativeReplaceSel(const QString& text, bool) { insert(text); }

void ValidLineEdit::NativeEditChar(QChar c) {
    if (c == QChar(kCharBackspace)) {
        backspace();
    } else {
        insert(QString(c));
    }
}

void ValidLineEdit::NativeKeyDown(int key) {
    // The original event keeps its modifiers, so Shift+Left extends the selection. The key must
    // match, because a behaviour may ask for a different key than the one pressed. Backspace
    // inside a fixed-shape field asks for Left with no event stored, and so reaches the switch
    // below as a plain caret move.
    if (current_ && current_->key() == key) {
        QLineEdit::keyPressEvent(current_);
        return;
    }
    switch (key) {
        case Qt::Key_Delete:
            if (!isReadOnly()) {
                del();
            }
            break;
        case Qt::Key_Left:
            cursorBackward(false);
            break;
        case Qt::Key_Right:
            cursorForward(false);
            break;
        case Qt::Key_Home:
            home(false);
            break;
        case Qt::Key_End:
            end(false);
            break;
        default:
            break;
    }
}

void ValidLineEdit::NativePaste() {
    if (isReadOnly()) {
        return;
    }
    QString text = QGuiApplication::clipboard()->text();
    // A one-line edit takes the text up to its first line break.
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // Cut before inserting, so "12:30\r\nabc" pastes as "12:30". Whether the result is valid is
    // decided later, in OnPaste.
    if (lineEnd >= 0) {
        text.truncate(lineEnd);
    }
    insert(text);
}

// A zero timer runs the action only after control returns to the event loop. Passing this as
// context cancels it if the widget is destroyed first, which matters because the posted lambdas
// hold a pointer to the edit.
void ValidLineEdit::NativePost(std::function<void()> action) { QTimer::singleShot(0, this, std::move(action)); }

void ValidLineEdit::NativeSetFocus() {
    // Set once the focus change under way has finished.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ValidLineEdit::NativeBeep() { gui::HostFor(this).Beep(); }

void ValidLineEdit::NativeMessage(const QString& text) {
    gui::HostFor(this).Message(text.toStdString(), gui::Icon::Exclamation);
}

Colour ValidLineEdit::NativeBackColour() const { return ToColour(palette().color(QPalette::Base)); }

Colour ValidLineEdit::NativeTextColour() const { return ToColour(palette().color(QPalette::Text)); }

void ValidLineEdit::NativeColours(long long text, long long back) {
    // Starts from the application's palette instead of the widget's current one, so a colour
    // passed as -1 falls back to the system's and does not keep an earlier custom value.
    QPalette colours = QApplication::palette(this);
    if (text >= 0) {
        colours.setColor(QPalette::Text, FromColour(text));
    }
    if (back >= 0) {
        colours.setColor(QPalette::Base, FromColour(back));
    }
    setPalette(colours);
    update();
}
