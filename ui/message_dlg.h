#pragma once
// The message with up to four answers: the opener fills caption, text and the captions of the
// four buttons; a button without a caption is hidden.

#include <string>

#include "platform/gui/dialog.h"

class QTextEdit;

class CMessageDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 368;
    static constexpr int kButtonThird = 1568;
    static constexpr int kButtonFourth = 1569;
    static constexpr int kEditText = 1571;

    explicit CMessageDlg(QWidget* parent = nullptr);

    // Each text is cut to its field, never inside a character.
    void SetMessage(const std::string& caption, const std::string& text);
    void SetButtonCaptions(const std::string& first, const std::string& second, const std::string& third,
                           const std::string& fourth);
    std::string ShownText() const;

    // Runs the dialog with these texts: 1 for the first button, 0 for the second (and for Escape),
    // 2 for the third and 3 for the fourth; 0 for any other result.
    static int AskChoice(const std::string& caption, const std::string& text, const std::string& first,
                         const std::string& second, const std::string& third, const std::string& fourth,
                         int unused = 0, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    char caption_[64] = {};
    char text_[512] = {};
    char first_[32] = {};
    char second_[32] = {};
    char third_[64] = {};
    char fourth_[32] = {};
    QTextEdit* textEdit_;
};
