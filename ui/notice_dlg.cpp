/*
 * Shows one line of text with an OK button and waits until it is closed. The text goes into a
 * buffer first and onto the control in OnInitDialog, so SetNoticeText must come before DoModal, as
 * in NoticeMissingRights.
 */
#include "ui/notice_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialog_look.h"
#include "ui/icon_resources.h"

CNoticeDlg::CNoticeDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(163).pixmap(kButtonIconSize, kButtonIconSize));
    icon->setGeometry(12, 12, kButtonIconSize, kButtonIconSize);
    CreateStatic(kStaticText, "", QRect(56, 16, 300, 24));
    AddDialogButton(*this, gui::IDOK, "OK", QRect(140, 56, 100, 38), 162, 178);
    CreateButton(gui::IDCANCEL, "Cancel", QRect(250, 56, 90, 28))->hide();
}

void CNoticeDlg::SetNoticeText(const std::string& text) { gui::CopyUtf8(text_, sizeof text_, text); }

void CNoticeDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kSmallDialogBack, 0x000000);
    SetItemText(kStaticText, text_);
    PlaceForTouch(*this, 290, 190);
}

// The letters follow the word in brackets without a space: SLO and AB give Dovolitev(AB).
std::string CNoticeDlg::MissingRightsText(const std::string& language, const std::string& letters) {
    const char* word = language == "EN" ? "Perrmission" : language == "SLO" ? "Dovolitev" : "Ovlasti";
    return std::string(word) + "(" + letters + ")";
}

int CNoticeDlg::NoticeMissingRights(const std::string& language, const std::string& letters, QWidget* parent) {
    CNoticeDlg notice(parent);
    notice.SetNoticeText(MissingRightsText(language, letters));
    notice.DoModal();
    // The result of DoModal is dropped: however the notice is closed, the answer stays 0.
    return 0;
}
