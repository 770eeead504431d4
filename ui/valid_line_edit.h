#pragma once
// The validating edit on Qt's line edit: keystrokes, focus loss, clipboard and set-text reach the
// edit's handlers the way the edit classes route them, and the edit interface is the line edit's.

#include <QLineEdit>

#include "platform/gui/window_text.h"
#include "ui/valid_edit.h"

class ValidLineEdit : public QLineEdit, public CValidEdit, public gui::WindowText {
    Q_OBJECT

public:
    explicit ValidLineEdit(QWidget* parent = nullptr);

    void SetWindowTextUtf8(const std::string& text) override { SetText(text); }
    std::string WindowTextUtf8() const override { return GetText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    QString NativeText() const override { return text(); }
    void NativeSetText(const QString& text) override;
    void NativeGetSel(int& start, int& end) const override;
    void NativeSetSel(int start, int end, bool noScroll) override;
    void NativeReplaceSel(const QString& text, bool canUndo) override;
    void NativeEditChar(QChar c) override;
    void NativeKeyDown(int key) override;
    void NativeCopy() override { copy(); }
    void NativePaste() override;
    void NativeUndo() override { undo(); }
    void NativePost(std::function<void()> action) override;
    bool NativeHasWindow() const override { return true; }
    bool NativeReadOnly() const override { return isReadOnly(); }
    bool NativeEnabled() const override { return isEnabled(); }
    void NativeSetFocus() override;
    void NativeBeep() override;
    void NativeMessage(const QString& text) override;
    Colour NativeBackColour() const override;
    Colour NativeTextColour() const override;
    void NativeColours(long long text, long long back) override;

private:
    QKeyEvent* current_ = nullptr;  // the key press being handled
};
