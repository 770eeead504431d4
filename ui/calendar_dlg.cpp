/*
 * Builds a dialog round one calendar widget in the constructor and leaves colours and placing to
 * the dialog's initialisation; the selected date is read straight from the widget, with no copy
 * kept.
 */
#include "ui/calendar_dlg.h"

#include <QCalendarWidget>
#include <QPushButton>

#include "ui/dialog_look.h"

CCalendarDlg::CCalendarDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Kalendar");
    calendar_ = new QCalendarWidget;
    AttachControl(kCalendar, calendar_, QRect(10, 10, 300, 200));
    CreateButton(gui::IDOK, "OK", QRect(10, 220, 80, 28))->hide();
    AddDialogButton(*this, gui::IDCANCEL, "", QRect(230, 216, 80, 38), 162, 178);
}

QDate CCalendarDlg::SelectedDate() const { return calendar_->selectedDate(); }

void CCalendarDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kSmallDialogBack, 0xFFFFFF);
    PlaceForTouch(*this, 190, 190);
}
