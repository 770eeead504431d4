/*
 * Shows a text with up to four buttons and hands back which one was chosen. The texts are first
 * stored in the object's own buffers and reach the controls only in OnInitDialog, so SetMessage
 * and SetButtonCaptions must run before DoModal. AskChoice does these steps in order.
 */
#include "ui/message_dlg.h"

#include <QLabel>
#include <QTextEdit>

#include "ui/dialog_look.h"
#include "ui/icon_resources.h"

CMessageDlg::CMessageDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Message");
    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(163).pixmap(kButtonIconSize, kButtonIconSize));
    icon->setGeometry(12, 14, kButtonIconSize, kButtonIconSize);
    textEdit_ = new QTextEdit;
    textEdit_->setReadOnly(true);
    AttachControl(kEditText, textEdit_, QRect(56, 10, 420, 110));
    CreateButton(gui::IDOK, "", QRect(20, 132, 100, 28));
    CreateButton(gui::IDCANCEL, "", QRect(132, 132, 100, 28));
    CreateButton(kButtonThird, "", QRect(244, 132, 120, 28));
    CreateButton(kButtonFourth, "", QRect(376, 132, 100, 28));
    // These numbers are the answers AskChoice returns, so the two must change together.
    OnCommand(gui::IDOK, [this] { EndDialog(1); });
    OnCommand(kButtonThird, [this] { EndDialog(2); });
    OnCommand(kButtonFourth, [this] { EndDialog(3); });
}

void CMessageDlg::SetMessage(const std::string& caption, const std::string& text) {
    gui::CopyUtf8(caption_, sizeof caption_, caption);
    gui::CopyUtf8(text_, sizeof text_, text);
}

void CMessageDlg::SetButtonCaptions(const std::string& first, const std::string& second, const std::string& third,
                                    const std::string& fourth) {
    gui::CopyUtf8(first_, sizeof first_, first);
    gui::CopyUtf8(second_, sizeof second_, second);
    gui::CopyUtf8(third_, sizeof third_, third);
    gui::CopyUtf8(fourth_, sizeof fourth_, fourth);
}

std::string CMessageDlg::ShownText() const { return textEdit_->toPlainText().toStdString(); }

void CMessageDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // An empty caption leaves the title Message from the constructor.
    if (caption_[0] != '\0') {
        SetTitle(caption_);
    }
    textEdit_->setPlainText(QString::fromUtf8(text_));
    // setAlignment works on the paragraphs of the selection: without selectAll only the first
    // would be centred. Moving the cursor to the start then drops the selection.
    textEdit_->selectAll();
    textEdit_->setAlignment(Qt::AlignCenter);
    textEdit_->moveCursor(QTextCursor::Start);
    const std::pair<int, const char*> buttons[] = {
        {gui::IDOK, first_}, {gui::IDCANCEL, second_}, {kButtonThird, third_}, {kButtonFourth, fourth_}};
    for (const auto& [id, caption] : buttons) {
        SetItemText(id, caption);
        ShowItem(id, caption[0] != '\0');
    }
    PlaceForTouch(*this, 390, 290);
}

int CMessageDlg::AskChoice(const std::string& caption, const std::string& text, const std::string& first,
                           const std::string& second, const std::string& third, const std::string& fourth, int,
                           QWidget* parent) {
    CMessageDlg dlg(parent);
    dlg.SetMessage(caption, text);
    dlg.SetButtonCaptions(first, second, third, fourth);
    const int answer = dlg.DoModal();
    // A result outside 0 to 3, such as a negative one, counts as 0, the same answer as the second
    // button, so that button should carry the harmless choice.
    return answer >= 0 && answer <= 3 ? answer : 0;
}
