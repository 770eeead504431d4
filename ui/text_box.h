#pragma once
// A read-only text box of several lines whose text is set with "\r\n" as the line break.

#include <QPlainTextEdit>

#include <string>

#include "platform/gui/window_text.h"

class CTextBox : public QPlainTextEdit, public gui::WindowText {
public:
    CTextBox() { setReadOnly(true); }
    void SetWindowTextUtf8(const std::string& text) override {
        QString t = QString::fromStdString(text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setPlainText(t);
    }
    std::string WindowTextUtf8() const override { return toPlainText().toStdString(); }
};
