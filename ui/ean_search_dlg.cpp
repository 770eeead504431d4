/*
 * Collects one barcode by three routes: typed and confirmed, framed by a keyboard scanner, or
 * delivered by the serial reader. The last two confirm through the OK command, so OnOK is the
 * place where the code is cleaned and stored before the dialog ends. The text handler needs
 * framing_ to tell an opening '#' from a closing one.
 */
#include "ui/ean_search_dlg.h"

#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

#include "common/text.h"

namespace {

// Blanks at both ends and a line end at the end go, and so do the reader's '#' frame marks.
std::string CleanCode(const std::string& text) {
    std::string out = text;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
        out.pop_back();
    }
    const auto first = out.find_first_not_of(' ');
    out = first == std::string::npos ? std::string() : out.substr(first);
    out.erase(std::remove(out.begin(), out.end(), '#'), out.end());
    return out;
}

}  // namespace

CEanSearchDlg::CEanSearchDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Pretraživanje EAN/UPC ");
    auto* group = new QGroupBox(QStringLiteral("Unesi barkod"), this);
    group->setGeometry(8, 4, 244, 62);
    edit_ = CreateEdit(kEditCode, QRect(20, 28, 220, 26));
    CreateButton(gui::IDOK, "OK", QRect(20, 76, 100, 28));
    CreateButton(gui::IDCANCEL, "Poništi", QRect(140, 76, 100, 28));
    connect(edit_, &QLineEdit::textChanged, this, [this] { OnCodeChanged(); });
}

void CEanSearchDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // The frame marks count too: 13 digits between two '#' just fill the 15 characters.
    LimitText(kEditCode, kMaxTypedChars);
    resultCode_[0] = '\0';
    framing_ = false;
    SetItemText(kEditCode, "");
    FocusItem(kEditCode);
}

// Relies on characters arriving one by one: a '#' alone in the field opens the frame, the
// characters after it change nothing, and the next '#' confirms. A '#' typed behind a code without
// an opening mark does nothing, and emptying the field forgets the frame.
void CEanSearchDlg::OnCodeChanged() {
    const std::string text = edit_->text().toStdString();
    if (text.empty()) {
        framing_ = false;
        return;
    }
    if (text.back() != '#' || IsEnded()) {
        return;
    }
    if (text.size() == 1) {
        framing_ = true;
    } else if (framing_) {
        Command(gui::IDOK);
    }
}

void CEanSearchDlg::OnOK() {
    const std::string code = CleanCode(edit_->text().toStdString());
    gui::CopyUtf8(resultCode_, sizeof resultCode_, code);
    EndDialog(gui::IDOK);
}

int CEanSearchDlg::AcceptScannedCode(const std::string& code) {
    const std::string clean = CleanCode(code);
    if (IsEnded() || Utf8Length(clean) > kMaxCodeChars) {
        host().Beep();
        return 0;
    }
    // The typing limit is for the keyboard; the reader's code is shown whole.
    edit_->setMaxLength(std::max<int>(kMaxTypedChars, static_cast<int>(Utf8Length(clean))));
    // The limit has to be raised first, as QLineEdit cuts text to it. The cleaned code has no '#',
    // so OnCodeChanged does not confirm it and the command below must.
    SetItemText(kEditCode, clean);
    Command(gui::IDOK);
    return 1;
}
