#pragma once
// A validating edit without a window: the edit interface on a string and a selection, with posted
// keys run after the current one, and a log of beeps, messages, text sets and focus requests.
// Texts in the tests mark the selection: "ab|c" is a caret after b, "a[bc]" a selection of bc.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/locale_info.h"
#include "ui/date_value.h"
#include "ui/valid_edit.h"

inline constexpr char16_t kDel = 0xE000;
inline constexpr char16_t kUp = 0xE001;
inline constexpr char16_t kDown = 0xE002;
inline constexpr char16_t kLeft = 0xE003;

class FakeEdit : public CValidEdit {
public:
    QString text;
    int selStart = 0;
    int selEnd = 0;
    bool readOnly = false;
    bool enabled = true;
    QString clipboard;
    std::vector<std::string> log;  // "beep", "message:<text>", "set:<text>", "focus"
    int beeps = 0;
    std::vector<QString> messages;
    long long shownText = -1;
    long long shownBack = -1;
    Colour systemBack = 0xFFFFFF;

    // Puts a marked text in place without validation, as if it had been typed.
    void Put(QStringView marked);
    // The text with its selection marked.
    QString Marked() const;
    // Each character as a keystroke, with posted keys run after it. The characters kDel, kUp,
    // kDown and kLeft stand for those keys.
    void Type(QStringView keys);
    void Key(int key);
    void Leave();
    void Drain();

protected:
    QString NativeText() const override { return text; }
    void NativeSetText(const QString& t) override;
    void NativeGetSel(int& start, int& end) const override;
    void NativeSetSel(int start, int end, bool noScroll) override;
    void NativeReplaceSel(const QString& t, bool canUndo) override;
    void NativeEditChar(QChar c) override;
    void NativeKeyDown(int key) override;
    void NativeCopy() override;
    void NativePaste() override;
    void NativeUndo() override {}
    void NativePost(std::function<void()> action) override { posted_.push_back(std::move(action)); }
    bool NativeHasWindow() const override { return true; }
    bool NativeReadOnly() const override { return readOnly; }
    bool NativeEnabled() const override { return enabled; }
    void NativeSetFocus() override { log.push_back("focus"); }
    void NativeBeep() override;
    void NativeMessage(const QString& t) override;
    Colour NativeBackColour() const override { return systemBack; }
    Colour NativeTextColour() const override { return 0; }
    void NativeColours(long long textColour, long long back) override {
        shownText = textColour;
        shownBack = back;
    }

private:
    std::deque<std::function<void()>> posted_;
};

// A behaviour on the fake edit, routed as the edit classes route the messages.
template <class Behavior>
class Edit : public FakeEdit, public Behavior {
public:
    template <class... Args>
    explicit Edit(Args... args) : Behavior(this, args...) {
        this->AttachEdit(this);
    }
    QString GetValidText() const override { return Behavior::GetValidText(); }
    void OnCharMessage(QChar c) override { Behavior::OnChar(c); }
    void OnKeyDownMessage(int key) override { Behavior::OnKeyDown(key); }
    void OnKillFocusMessage() override { Behavior::OnKillFocus(); }
};

// A fixed "now" for the corrections that fall back on today's date or the current time.
class FixedClock {
public:
    explicit FixedClock(DateTimeValue now) {
        SetDateTimeSource([now] { return now; });
    }
    ~FixedClock() { SetDateTimeSource(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// Month first with "/", the 12-hour clock with AM and PM, "." as the decimal point.
gui::LocaleInfo MonthFirstLocale();
