/*
 * Shows the event log of one chosen day and prints journal slips from the rows on show.
 * OnInitDialog sets the picker to the server's date and loads that day; later each change of the
 * picker goes through OnDateChanged to ShowDate, which refills rows_ from the database and then
 * the list control. The print buttons work on the same rows_, so they print from the day that was
 * loaded last.
 */
#include "devices/register_work_log_dlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

#include <cstdio>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "devices/journal_slip.h"
#include "platform/gui/list_control.h"
#include "ui/icon_resources.h"

CRegisterWorkLogDlg::CRegisterWorkLogDlg(QWidget* parent, DbConnection* conn)
    : gui::Dialog(kTemplateId, parent), conn_(conn) {
    SetTitle("PREGLED RADA BLAGAJNE");
    resize(790, 540);
    auto* label = new QLabel(QStringLiteral("ODABERI DATUM"), this);
    label->setGeometry(10, 12, 120, 22);
    CreateDatePicker(kDatePicker, {140, 10, 130, 26});
    list_ = CreateListControl(kList, {10, 46, 770, 380});
    auto* group = new QGroupBox(QStringLiteral(" Print on POS printer : "), this);
    group->setGeometry(10, 436, 650, 90);
    int x = 20;
    for (const JournalEventKind& kind : kJournalEventKinds) {
        CreateButton(kind.buttonId, kind.code, {x, 466, 86, 44});
        EnableItem(kind.buttonId, false);
        // Copied so that the handler keeps the number itself and not a reference to the loop
        // variable.
        const int number = kind.number;
        OnCommand(kind.buttonId, [this, number] { PrintJournalEvents(rows_.get(), number); });
        x += 91;
    }
    CreateButton(gui::IDOK, "IZLAZ", {672, 456, 108, 54});
    connect(ItemAs<QDateEdit>(kDatePicker), &QDateEdit::dateChanged, this, [this] { OnDateChanged(); });
}

void CRegisterWorkLogDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // Starts from the last known server time, which stays in use when the query fails.
    ServerDateTime now = g_serverDateTime;
    if (SqlGetDateTime(conn_, &now) == 1) {
        g_serverDateTime = now;
    }
    const char* today = g_serverDateTime.dateText;
    {
        // Keeps the picker from firing dateChanged here; the first load is the ShowDate call at
        // the end, when the columns exist.
        QSignalBlocker quiet(Item(kDatePicker));
        SetPickerDate(kDatePicker, QDate::fromString(QString::fromUtf8(today), QStringLiteral("dd.MM.yyyy")));
    }
    list_->SetImageList({LoadIconResource(kRowIcon)}, 16);
    list_->InsertColumn(0, "Id", 80);
    list_->InsertColumn(1, "Bl.", 60);
    list_->InsertColumn(2, "Datum", 70);
    list_->InsertColumn(3, "Vrijeme", 60);
    list_->InsertColumn(4, "Opis", 500);
    ready_ = true;
    ShowDate(today);
}

void CRegisterWorkLogDlg::OnDateChanged() {
    if (!ready_) {
        return;
    }
    const QDate date = PickerDate(kDatePicker);
    char text[16];
    // Builds the same dd.MM.yyyy form as the server's date text, for example 05.03.2024, because
    // ShowDate passes either one to the query.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day(), date.month(), date.year());
    ShowDate(text);
}

void CRegisterWorkLogDlg::ShowDate(const char* date) {
    ListClear(rows_.get());
    char errmsg[kErrMsgSize] = "";
    const int ok = QDbGetLlog(conn_, rows_.get(), date, errmsg);
    if (ok == 0) {
        // Nothing of the old date stays on show beside the error.
        ListClear(rows_.get());
        list_->DeleteAllItems();
        Message(errmsg);
        return;
    }
    FillList();
}

void CRegisterWorkLogDlg::FillList() {
    list_->DeleteAllItems();
    int index = 0;
    for (auto* row = ListFirstAs<TraceLogRowRec>(rows_.get()); row != nullptr; row = ListNextAs(row), ++index) {
        char id[16];
        std::snprintf(id, sizeof id, "%12d", row->id);
        const int at = list_->InsertItem(index, id, 0);
        list_->SetItemText(at, 1, row->tr_broj_blagajne);
        list_->SetItemText(at, 2, row->tr_datum);
        list_->SetItemText(at, 3, row->tr_vrijeme);
        list_->SetItemText(at, 4, row->tr_opis);
        // The item points into rows_, so it is valid only until the next ListClear.
        list_->SetItemData(at, reinterpret_cast<std::intptr_t>(row));
    }
}
