#pragma once
// The validating edit: an edit control that hands every keystroke, the loss of focus and the
// question of what its valid text is to a behaviour. CValidEdit holds the edit's own rules (cut,
// clear, paste, set-text, colours) over a small edit interface (text, selection, replace, focus,
// beep) that the Qt line edit implements and that tests implement without widgets.

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// Control characters that reach OnChar, as the keyboard sends them.
inline constexpr char16_t kCharBackspace = 0x08;
inline constexpr char16_t kCharCopy = 0x03;
inline constexpr char16_t kCharPaste = 0x16;
inline constexpr char16_t kCharCut = 0x18;
inline constexpr char16_t kCharUndo = 0x1A;

// Keys that reach OnKeyDown (values of Qt::Key).
enum EditKey : int {
    kKeyLeft = 0x01000012,
    kKeyUp = 0x01000013,
    kKeyRight = 0x01000014,
    kKeyDown = 0x01000015,
    kKeyDelete = 0x01000007,
};

// Colours are 0x00BBGGRR.
using Colour = std::uint32_t;

class CValidEdit {
public:
    CValidEdit() = default;
    virtual ~CValidEdit() = default;
    CValidEdit(const CValidEdit&) = delete;
    CValidEdit& operator=(const CValidEdit&) = delete;

    // The window text (not its valid form), UTF-8.
    std::string GetText() const { return GetWindowText().toStdString(); }
    // Sets the window text; the control ends up showing its valid form.
    void SetText(const std::string& text) { SetWindowText(QString::fromStdString(text)); }
    std::string GetTrimmedText() const { return GetWindowText().trimmed().toStdString(); }

    void SetBackColour(Colour colour);
    Colour GetBackColour();
    void SetTextColour(Colour colour);
    Colour GetTextColour();

    bool IsReadOnly() const { return NativeReadOnly(); }

    // Brings the shown text to its valid form.
    virtual void RefreshText();
    // The valid form of the current text; the edit classes return their behaviour's.
    virtual QString GetValidText() const { return GetWindowText(); }
    // A veto every behaviour asks before it lets a character in.
    virtual bool CanEnterChar(QChar) { return true; }

    // The edit's handling of cut, clear, paste and set-text.
    void OnCut();
    void OnClear();
    void OnPaste();
    void OnSetText(const QString& text);

    // Where the messages go; the edit classes route them to their behaviour.
    virtual void OnCharMessage(QChar c) { DefaultChar(c); }
    virtual void OnKeyDownMessage(int key) { DefaultKeyDown(key); }
    virtual void OnKillFocusMessage() {}
    virtual void OnPasteMessage() { OnPaste(); }

    // The operations the behaviours work with.
    QString GetWindowText() const { return NativeText(); }
    void SetWindowText(const QString& text) { OnSetText(text); }
    void GetSel(int& start, int& end) const;
    // Clamped to the text, as the control does.
    void SetSel(int start, int end, bool noScroll = false);
    void ReplaceSel(const QString& text, bool canUndo = true) { NativeReplaceSel(text, canUndo); }
    // The control's own handling of the character: insert it, or perform the control key.
    void DefaultChar(QChar c);
    void DefaultKeyDown(int key) { NativeKeyDown(key); }
    // A key sent to the control itself, so that it passes through the behaviour.
    void SendKeyDown(int key) { OnKeyDownMessage(key); }
    // A character or key put into the input once more: it arrives after the current one is handled.
    void PostChar(QChar c);
    void PostKeyDown(int key);
    bool IsWindowEnabled() const { return NativeEnabled(); }
    void SetFocus() { NativeSetFocus(); }
    void Beep() { NativeBeep(); }
    void ShowMessage(const QString& text) { NativeMessage(text); }

protected:
    // The small edit interface.
    virtual QString NativeText() const = 0;
    virtual void NativeSetText(const QString& text) = 0;
    virtual void NativeGetSel(int& start, int& end) const = 0;
    virtual void NativeSetSel(int start, int end, bool noScroll) = 0;
    virtual void NativeReplaceSel(const QString& text, bool canUndo) = 0;
    // A printable character or Backspace, as a plain edit handles it.
    virtual void NativeEditChar(QChar c) = 0;
    virtual void NativeKeyDown(int key) = 0;
    virtual void NativeCopy() = 0;
    virtual void NativePaste() = 0;
    virtual void NativeUndo() = 0;
    virtual void NativePost(std::function<void()> action) = 0;
    virtual bool NativeHasWindow() const = 0;
    virtual bool NativeReadOnly() const = 0;
    virtual bool NativeEnabled() const = 0;
    virtual void NativeSetFocus() = 0;
    virtual void NativeBeep() = 0;
    virtual void NativeMessage(const QString& text) = 0;
    virtual Colour NativeBackColour() const = 0;
    virtual Colour NativeTextColour() const = 0;
    // Applies text and background colours; -1 keeps the system's.
    virtual void NativeColours(long long text, long long back) = 0;

private:
    void ApplyColours();

    bool hasBrush_ = false;
    Colour backColour_ = 0;
    Colour textColour_ = 0;
    std::uint32_t state_ = 0;  // bit 0: the text colour is known
};

// The input rules of one kind of field.
class CEditBehavior {
public:
    // Leave options of the behaviours that validate on leaving the field.
    enum : unsigned {
        LeaveBeepInvalid = 0x0001,
        LeaveBeepEmpty = 0x0002,
        LeaveFixInvalid = 0x0004,
        LeaveFixEmpty = 0x0008,
        LeaveRefocusInvalid = 0x0010,
        LeaveRefocusEmpty = 0x0020,
        LeaveMessageInvalid = 0x0040,
        LeaveMessageEmpty = 0x0080,
    };

    // The edit classes whose behaviours share one part give it the edit once they are built.
    explicit CEditBehavior(CValidEdit* edit = nullptr) : edit_(edit) {}
    virtual ~CEditBehavior() = default;
    CEditBehavior(const CEditBehavior&) = delete;
    CEditBehavior& operator=(const CEditBehavior&) = delete;

    virtual QString GetValidText() const = 0;
    virtual void OnChar(QChar c) = 0;
    virtual void OnKeyDown(int key) { edit_->DefaultKeyDown(key); }
    virtual void OnKillFocus() {}
    virtual void OnPaste() { edit_->OnPaste(); }
    virtual void Redraw() { edit_->RefreshText(); }
    virtual bool CanEnterChar(QChar c) { return edit_->CanEnterChar(c); }

    // New word: (flags AND NOT remove) OR add. False, and no redraw, when the word stays as it was.
    bool ModifyFlags(unsigned add, unsigned remove);
    unsigned GetFlags() const { return flags_; }
    void DefaultChar(QChar c) { edit_->DefaultChar(c); }

protected:
    void AttachEdit(CValidEdit* edit) { edit_ = edit; }
    // Puts t in place of the character after the caret, or appends it at the end.
    void Overtype(int start, int end, const QString& t);
    // Selects the characters from pos over the length of s and replaces them with s.
    void WriteAt(int pos, const QString& s);
    // A control character of a fixed-shape field: Backspace inside the text only moves the caret
    // (so no character leaves its place), everything else is the edit's own handling.
    void FixedShapeControlChar(QChar c);
    // The Delete key of a fixed-shape field: passed on only where it shortens the text from its end.
    void FixedShapeDelete();
    // The start of a character typed into a fixed-shape field: false when the edit is read-only or
    // c is a control character (handled by FixedShapeControlChar); else the selection and the text.
    bool BeginFixedShapeChar(QChar c, int& start, int& end, QString& text);
    // A key of a fixed-shape field: Up and Down step the field at the caret (step(caret, text, up)),
    // Delete is FixedShapeDelete, the rest the edit's own; nothing on a read-only edit.
    void FixedShapeKeyDown(int key, const std::function<void(int, const QString&, bool)>& step);

    // How a two-digit field of a fixed-shape text takes a digit typed at its first place.
    struct TwoDigitField {
        std::function<bool(QChar)> first;               // c may stand first
        std::function<bool(QChar)> asSecond;            // at the end, c may stand second after a 0 (empty: never)
        std::function<bool(const QString&)> inRange;    // the field's value in a text is allowed
        std::function<QChar(const QString&)> lowSecond; // the lowest second digit for a text
    };
    // The first digit of a field typed at pos: before the end it replaces the shown one, and when
    // the field is then out of range its second digit becomes the lowest allowed, selected; at the
    // end it is appended, or written as "0" and c when c may only stand second. False when c is
    // none of these.
    bool TypeFirstDigit(int pos, QChar c, const TwoDigitField& field);
    // The separator typed after the one digit of the last field: the field becomes "0", the digit
    // and the separator when acceptable(value) holds for that value. False otherwise.
    bool PadFieldAtSeparator(int fieldStart, QChar c, QChar separator, const std::function<bool(int)>& acceptable);
    // A character typed on a separator's place: the separator, or a digit of the next field
    // (nextDigit), writes the separator, and the digit comes again after it. False for anything else.
    bool TypeAtSeparator(int pos, QChar c, QChar separator, bool nextDigit);
    // The check of a field offered to dialogs: a disabled field passes; an invalid one can say so
    // and keep the focus.
    template <class Valid, class Msg>
    bool CheckWith(bool showError, Valid isValid, Msg message) {
        if (!edit_->IsWindowEnabled()) {
            return true;
        }
        const bool valid = isValid();
        if (!valid && showError) {
            message();
            edit_->SetFocus();
        }
        return valid;
    }
    // On leaving: beep, fix or fill, message, focus, as the leave options say.
    template <class Valid, class Fix, class Fill, class Msg>
    void LeaveScheme(bool empty, Valid isValid, Fix fix, Fill fill, Msg message);

    CValidEdit* edit_;
    unsigned flags_ = 0;
};

template <class Valid, class Fix, class Fill, class Msg>
void CEditBehavior::LeaveScheme(bool empty, Valid isValid, Fix fix, Fill fill, Msg message) {
    if (empty) {
        if (flags_ & LeaveBeepEmpty) {
            edit_->Beep();
        }
        if (flags_ & LeaveFixEmpty) {
            fill();
        }
        if ((flags_ & LeaveMessageEmpty) && (flags_ & LeaveRefocusEmpty)) {
            message();
        }
        if (flags_ & LeaveRefocusEmpty) {
            edit_->SetFocus();
        }
        return;
    }
    if (isValid()) {
        return;
    }
    if (flags_ & LeaveBeepInvalid) {
        edit_->Beep();
    }
    if (flags_ & LeaveFixInvalid) {
        fix();
    }
    if ((flags_ & LeaveMessageInvalid) && (flags_ & LeaveRefocusInvalid)) {
        message();
    }
    if (flags_ & LeaveRefocusInvalid) {
        edit_->SetFocus();
    }
}

// The selection of an edit, saved when made and set back (without scrolling) when destroyed.
class CSavedSelection {
public:
    explicit CSavedSelection(CValidEdit* edit);
    CSavedSelection(CValidEdit* edit, int start, int end) : edit_(edit), start_(start), end_(end) {}
    ~CSavedSelection();
    CSavedSelection(const CSavedSelection&) = delete;
    CSavedSelection& operator=(const CSavedSelection&) = delete;

    CSavedSelection& operator+=(int n) {
        start_ += n;
        end_ += n;
        return *this;
    }
    int GetStart() const { return start_; }
    int GetEnd() const { return end_; }
    void Set(int start, int end) {
        start_ = start;
        end_ = end;
    }
    void Move(int startDelta, int endDelta) {
        start_ += startDelta;
        end_ += endDelta;
    }
    void Update();
    void Detach() { edit_ = nullptr; }

private:
    CValidEdit* edit_;
    int start_ = 0;
    int end_ = 0;
};

// Character classes of the behaviours: digits are the ASCII ones; printable excludes control keys.
inline bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool IsPrintable(QChar c) { return c.isPrint(); }
// Reads a number from the start of the text after leading blanks; 0 when there are no digits.
int ReadLeadingNumber(QStringView text);
// A field value as the date and time fields show it, with a leading zero.
inline QString TwoDigits(int value) { return QString::asprintf("%02d", value); }
// The character at pos of a field text; past its end the field counts as showing '0'.
inline QChar ShownDigit(const QString& t, int pos) { return pos < t.size() ? t[pos] : QChar(u'0'); }
