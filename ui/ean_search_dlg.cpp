#include "ui/ean_search_dlg.h"

#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

#include "common/text.h"

namespace {

// Blanks at both ends, and a line end at the end, go.
std::string TrimmedCode(const std::string& text) {
    std::string out = text;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
        out.pop_back();
    }
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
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
    LimitText(kEditCode, kMaxTypedChars);
    resultCode_[0] = '\0';
    framing_ = false;
    SetItemText(kEditCode, "");
    FocusItem(kEditCode);
}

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
    std::string code = TrimmedCode(edit_->text().toStdString());
    code.erase(std::remove(code.begin(), code.end(), '#'), code.end());
    gui::CopyUtf8(resultCode_, sizeof resultCode_, code);
    EndDialog(gui::IDOK);
}

int CEanSearchDlg::AcceptScannedCode(const std::string& code) {
    std::string clean = TrimmedCode(code);
    clean.erase(std::remove(clean.begin(), clean.end(), '#'), clean.end());
    if (IsEnded() || Utf8Length(clean) > kMaxCodeChars) {
        host().Beep();
        return 0;
    }
    // The typing limit is for the keyboard; the reader's code is shown whole.
    edit_->setMaxLength(std::max<int>(kMaxTypedChars, static_cast<int>(Utf8Length(clean))));
    SetItemText(kEditCode, clean);
    Command(gui::IDOK);
    return 1;
}
