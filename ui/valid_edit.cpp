/*
 * Runs the editing rules of a validating edit on top of the native operations that a concrete edit
 * supplies. Changes to the whole text are written first, then compared with GetValidText and
 * corrected, because the valid form is worked out from the text on show. The CEditBehavior helpers
 * serve fields whose characters keep fixed places: they overwrite through a selection followed by
 * ReplaceSel, and ask CanEnterChar before letting typed characters in. Keys and characters that a
 * behaviour must see again go back through OnKeyDownMessage or OnCharMessage, at once or posted.
 */
#include "ui/valid_edit.h"

#include <algorithm>
#include <limits>

void CValidEdit::SetBackColour(Colour colour) {
    hasBrush_ = true;
    backColour_ = colour;
    ApplyColours();
}

// The first read takes the native colour and stores it as if it had been set, so later calls
// return that stored value even if the system's colour changes.
Colour CValidEdit::GetBackColour() {
    if (!hasBrush_) {
        backColour_ = NativeBackColour();
        hasBrush_ = true;
    }
    return backColour_;
}

void CValidEdit::SetTextColour(Colour colour) {
    textColour_ = colour;
    state_ |= 1u;
    ApplyColours();
}

Colour CValidEdit::GetTextColour() {
    if (!(state_ & 1u)) {
        textColour_ = NativeTextColour();
        state_ |= 1u;
    }
    return textColour_;
}

void CValidEdit::ApplyColours() {
    if (!hasBrush_ && !(state_ & 1u)) {
        NativeColours(-1, -1);
        return;
    }
    // A stored text colour of 0 leaves the system's text colour.
    const long long text = textColour_ != 0 ? static_cast<long long>(textColour_) : -1;
    // GetBackColour also marks the background as known. Setting only a text colour therefore fixes
    // the background at the native colour read here.
    NativeColours(text, static_cast<long long>(GetBackColour()));
}

void CValidEdit::RefreshText() {
    if (!NativeHasWindow()) {
        return;
    }
    const QString valid = GetValidText();
    if (valid != GetWindowText()) {
        SetWindowText(valid);
    }
}

void CValidEdit::OnCut() {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (start < end) {
        NativeCopy();
        ReplaceSel(QString(), false);
    }
}

void CValidEdit::OnClear() {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Delete goes through the message route rather than straight to the native edit, so a
    // behaviour can refuse or adapt it.
    if (start < end) {
        SendKeyDown(kKeyDelete);
    }
}

void CValidEdit::OnPaste() {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The native paste goes in unchecked and the result is validated as a whole. If correction
    // rewrites the text, the selection from before the paste returns, clamped to the new length;
    // otherwise the caret stays where the paste left it.
    NativePaste();
    const QString valid = GetValidText();
    if (valid != GetWindowText()) {
        SetWindowText(valid);
        SetSel(start, end);
    }
}

void CValidEdit::OnSetText(const QString& text) {
    // The raw text must be written first, since GetValidText reads the window text and not the
    // argument.
    NativeSetText(text);
    const QString valid = GetValidText();
    // One correction is enough: the valid form of a valid text is the text itself.
    if (valid != text) {
        NativeSetText(valid);
    }
}

void CValidEdit::GetSel(int& start, int& end) const {
    NativeGetSel(start, end);
    if (start > end) {
        std::swap(start, end);
    }
}

void CValidEdit::SetSel(int start, int end, bool noScroll) {
    const int length = static_cast<int>(GetWindowText().size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    NativeSetSel(start, end, noScroll);
}

void CValidEdit::DefaultChar(QChar c) {
    switch (c.unicode()) {
        case kCharPaste:
            OnPasteMessage();
            return;
        case kCharCut:
            OnCut();
            return;
        case kCharCopy:
            NativeCopy();
            return;
        case kCharUndo:
            NativeUndo();
            return;
        default:
            break;
    }
    // Tested after the switch, so copying still works in a read-only edit.
    if (NativeReadOnly()) {
        return;
    }
    if (IsPrintable(c) || c == QChar(kCharBackspace)) {
        NativeEditChar(c);
    }
}

void CValidEdit::PostChar(QChar c) {
    NativePost([this, c] { OnCharMessage(c); });
}

void CValidEdit::PostKeyDown(int key) {
    NativePost([this, key] { OnKeyDownMessage(key); });
}

bool CEditBehavior::ModifyFlags(unsigned add, unsigned remove) {
    // Removal comes before adding, so a bit present in both arguments ends up set.
    const unsigned flags = (flags_ & ~remove) | add;
    if (flags == flags_) {
        return false;
    }
    flags_ = flags;
    Redraw();
    return true;
}

void CEditBehavior::Overtype(int start, int end, const QString& t) {
    const int length = static_cast<int>(edit_->GetWindowText().size());
    // With "12:30" and the caret at 1, only the "2" is replaced. A selection that reaches the end
    // is replaced whole, and a caret at the end selects nothing, so t is appended.
    edit_->SetSel(start, end == length ? end : start + 1);
    edit_->ReplaceSel(t, true);
}

void CEditBehavior::WriteAt(int pos, const QString& s) {
    // SetSel clamps to the text length, so writing at the end appends instead of replacing.
    edit_->SetSel(pos, pos + static_cast<int>(s.size()));
    edit_->ReplaceSel(s, true);
}

void CEditBehavior::FixedShapeControlChar(QChar c) {
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    if (c == QChar(kCharBackspace) && start != edit_->GetWindowText().size()) {
        // Sent as a key message, so the move passes through the behaviour. At the end of the text
        // Backspace takes the other branch and really deletes, since nothing behind it can shift.
        edit_->SendKeyDown(kKeyLeft);
    } else if (CanEnterChar(c)) {
        DefaultChar(c);
    }
}

void CEditBehavior::FixedShapeDelete() {
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    const int length = static_cast<int>(edit_->GetWindowText().size());
    // Deletion is allowed for a selection reaching the end or a caret just before the last
    // character. Anywhere else the characters behind would move into the wrong places.
    if (end == length || (start == end && start == length - 1)) {
        edit_->DefaultKeyDown(kKeyDelete);
    }
}

bool CEditBehavior::BeginFixedShapeChar(QChar c, int& start, int& end, QString& text) {
    if (edit_->IsReadOnly()) {
        return false;
    }
    // The selection and text are filled in before the control character test, but stay untouched
    // when the edit is read-only.
    edit_->GetSel(start, end);
    text = edit_->GetWindowText();
    if (!IsPrintable(c)) {
        FixedShapeControlChar(c);
        return false;
    }
    return true;
}

void CEditBehavior::FixedShapeKeyDown(int key, const std::function<void(int, const QString&, bool)>& step) {
    if (edit_->IsReadOnly()) {
        return;
    }
    if (key == kKeyUp || key == kKeyDown) {
        int start = 0;
        int end = 0;
        edit_->GetSel(start, end);
        step(start, edit_->GetWindowText(), key == kKeyUp);
    } else if (key == kKeyDelete) {
        FixedShapeDelete();
    } else {
        edit_->DefaultKeyDown(key);
    }
}

bool CEditBehavior::TypeFirstDigit(int pos, QChar c, const TwoDigitField& field) {
    const QString t = edit_->GetWindowText();
    const int length = static_cast<int>(t.size());
    if (field.first(c) && CanEnterChar(c)) {
        if (pos < length) {
            WriteAt(pos, QString(c));
            const QString now = edit_->GetWindowText();
            // Typing 2 over the 0 of "09:30", in a field that allows 00 to 23, gives "29:30". If
            // lowSecond answers 0, the text becomes "20:30" with that 0 selected, so the next
            // digit replaces it. The check is skipped while no second character exists.
            if (now.size() > pos + 1 && !field.inRange(now)) {
                WriteAt(pos + 1, QString(field.lowSecond(now)));
                edit_->SetSel(pos + 1, pos + 2);
            }
        } else {
            DefaultChar(c);
        }
        return true;
    }
    if (pos == length && field.asSecond && field.asSecond(c) && CanEnterChar(c)) {
        // 5 typed into an empty field gives 05.
        WriteAt(pos, QStringLiteral("0") + c);
        return true;
    }
    return false;
}

bool CEditBehavior::PadFieldAtSeparator(int fieldStart, QChar c, QChar separator,
                                        const std::function<bool(int)>& acceptable) {
    const QString t = edit_->GetWindowText();
    // Holds only when exactly one character follows fieldStart, so a field that already has two
    // digits is left alone. For "5" and ':' the text becomes "05:" if acceptable(5) agrees.
    if (c != separator || fieldStart + 1 != t.size()) {
        return false;
    }
    const QString padded = QStringLiteral("0") + t[fieldStart];
    if (!acceptable(ReadLeadingNumber(padded)) || !CanEnterChar(c)) {
        return false;
    }
    edit_->SetSel(fieldStart, fieldStart + 1);
    edit_->ReplaceSel(padded + separator, true);
    return true;
}

bool CEditBehavior::TypeAtSeparator(int pos, QChar c, QChar separator, bool nextDigit) {
    if (c != separator && !nextDigit) {
        return false;
    }
    if (CanEnterChar(c)) {
        WriteAt(pos, QString(separator));
    }
    if (c != separator) {
        // Posted rather than handled here, so it arrives once the caret stands behind the
        // separator and is then taken as the first digit of the next field.
        edit_->PostChar(c);
    }
    return true;
}

CSavedSelection::CSavedSelection(CValidEdit* edit) : edit_(edit) {
    if (edit_) {
        edit_->GetSel(start_, end_);
    }
}

// Positions are clamped by SetSel, so a text that became shorter in the meantime is no problem.
// After Detach, or with a null edit, nothing is restored.
CSavedSelection::~CSavedSelection() {
    if (edit_) {
        edit_->SetSel(start_, end_, true);
    }
}

void CSavedSelection::Update() {
    if (edit_) {
        edit_->GetSel(start_, end_);
    }
}

// Reading stops at the first character that is not a digit: " 07:30" gives 7. Only plain spaces
// are skipped in front.
int ReadLeadingNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so value never exceeds ten times the int maximum plus 9 and
        // cannot overflow long long. Larger numbers yield the int maximum.
        if (value > std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
    }
    return static_cast<int>(value);
}
