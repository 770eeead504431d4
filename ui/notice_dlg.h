#pragma once
// A one-line notice with an OK button, for instance that a permission is missing.

#include <string>

#include "platform/gui/dialog.h"

class CFlatButton;

class CNoticeDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 451;
    static constexpr int kStaticText = 1791;

    explicit CNoticeDlg(QWidget* parent = nullptr);

    // Cut to the notice's field, never inside a character.
    void SetNoticeText(const std::string& text);
    std::string NoticeText() const { return text_; }

    // The notice that an operator lacks the rights letters asked for, in the language of the
    // code ("EN", "SLO", anything else Croatian). The permission counts as refused: always 0.
    static int NoticeMissingRights(const std::string& language, const std::string& letters,
                                   QWidget* parent = nullptr);
    static std::string MissingRightsText(const std::string& language, const std::string& letters);

protected:
    void OnInitDialog() override;
    void OnCancel() override { EndDialog(gui::IDCANCEL); }

private:
    char text_[188] = {};
};
