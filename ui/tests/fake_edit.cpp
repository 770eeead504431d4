/*
 * Feeds keystrokes written as text to an edit's message handlers and plays the native control for
 * them on a string and two selection offsets. Keys enter through Type and Key, reach the handlers,
 * and the handlers' changes come back through the Native overrides. Actions that a handler posts
 * wait in a queue that Drain empties after each keystroke and after Leave. Beeps, messages and
 * text sets share one log, so their order can be compared.
 */
#include "ui/tests/fake_edit.h"

#include <algorithm>

// Offsets are taken from the length of the text built so far, so the markers are not counted:
// "a[bc]" gives text "abc", selStart 1 and selEnd 3. Without a marker the caret goes to the end.
void FakeEdit::Put(QStringView marked) {
    text.clear();
    selStart = selEnd = -1;
    for (QChar c : marked) {
        if (c == u'|') {
            selStart = selEnd = static_cast<int>(text.size());
        } else if (c == u'[') {
            selStart = static_cast<int>(text.size());
        } else if (c == u']') {
            selEnd = static_cast<int>(text.size());
        } else {
            text += c;
        }
    }
    if (selStart < 0) {
        selStart = selEnd = static_cast<int>(text.size());
    }
}

QString FakeEdit::Marked() const {
    QString marked = text;
    if (selStart == selEnd) {
        marked.insert(selStart, u'|');
    } else {
        // The closing bracket goes in first; inserting at selStart first would shift the place of
        // selEnd by one.
        marked.insert(selEnd, u']');
        marked.insert(selStart, u'[');
    }
    return marked;
}

void FakeEdit::Type(QStringView keys) {
    for (QChar c : keys) {
        switch (c.unicode()) {
            case kDel:
                OnKeyDownMessage(kKeyDelete);
                break;
            case kUp:
                OnKeyDownMessage(kKeyUp);
                break;
            case kDown:
                OnKeyDownMessage(kKeyDown);
                break;
            case kLeft:
                OnKeyDownMessage(kKeyLeft);
                break;
            default:
                OnCharMessage(c);
                break;
        }
        Drain();
    }
}

void FakeEdit::Key(int key) {
    OnKeyDownMessage(key);
    Drain();
}

void FakeEdit::Leave() {
    OnKillFocusMessage();
    Drain();
}

void FakeEdit::Drain() {
    // An action may post further actions. Each is taken off the queue before it runs, so those run
    // too, in the order of posting.
    while (!posted_.empty()) {
        auto action = std::move(posted_.front());
        posted_.pop_front();
        action();
    }
}

void FakeEdit::NativeSetText(const QString& t) {
    text = t;
    selStart = selEnd = static_cast<int>(t.size());
    log.push_back("set:" + t.toStdString());
}

void FakeEdit::NativeGetSel(int& start, int& end) const {
    start = selStart;
    end = selEnd;
}

void FakeEdit::NativeSetSel(int start, int end, bool) {
    selStart = start;
    selEnd = end;
}

void FakeEdit::NativeReplaceSel(const QString& t, bool) {
    text.replace(selStart, selEnd - selStart, t);
    selStart = selEnd = selStart + static_cast<int>(t.size());
}

void FakeEdit::NativeEditChar(QChar c) {
    if (c == QChar(kCharBackspace)) {
        if (selStart == selEnd && selStart > 0) {
            // Widens the empty selection one character to the left, so that the replace below
            // deletes it. At position 0 nothing is selected and the text stays.
            --selStart;
        }
        NativeReplaceSel(QString(), true);
    } else {
        NativeReplaceSel(QString(c), true);
    }
}

void FakeEdit::NativeKeyDown(int key) {
    const int length = static_cast<int>(text.size());
    switch (key) {
        case kKeyDelete:
            if (readOnly) {
                return;
            }
            if (selStart == selEnd && selStart < length) {
                ++selEnd;
            }
            NativeReplaceSel(QString(), true);
            break;
        case kKeyLeft:
            // Moves from the end of the selection, also when a range is selected, and stops at 0.
            selStart = selEnd = std::max(0, selEnd - 1);
            break;
        case kKeyRight:
            selStart = selEnd = std::min(length, selEnd + 1);
            break;
        default:
            break;
    }
}

void FakeEdit::NativeCopy() {
    if (selStart < selEnd) {
        clipboard = text.mid(selStart, selEnd - selStart);
    }
}

void FakeEdit::NativePaste() {
    if (!readOnly) {
        NativeReplaceSel(clipboard, true);
    }
}

void FakeEdit::NativeBeep() {
    ++beeps;
    log.push_back("beep");
}

void FakeEdit::NativeMessage(const QString& t) {
    messages.push_back(t);
    log.push_back("message:" + t.toStdString());
}

gui::LocaleInfo MonthFirstLocale() {
    gui::LocaleInfo locale;
    locale.decimalPoint = u'.';
    locale.groupSeparator = u',';
    locale.dateSeparator = u'/';
    locale.shortDatePattern = QStringLiteral("M/d/yyyy");
    locale.twentyFourHour = false;
    locale.amSymbol = QStringLiteral("AM");
    locale.pmSymbol = QStringLiteral("PM");
    return locale;
}
