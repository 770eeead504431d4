#pragma once
// A month calendar to look at; the Cancel button closes it.

#include <QDate>

#include "platform/gui/dialog.h"

class QCalendarWidget;

class CCalendarDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 243;
    static constexpr int kCalendar = 1232;

    explicit CCalendarDlg(QWidget* parent = nullptr);

    QDate SelectedDate() const;

protected:
    void OnInitDialog() override;

private:
    QCalendarWidget* calendar_;
};
