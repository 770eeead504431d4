/*
 * Asks for one date or a from/to pair and hands the result back through the public char fields.
 * OnInitDialog fills the gaps the caller left from the server's clock, limits both entry fields to
 * the chosen year and then sets their texts. OnOK lets the fields check themselves, compares the
 * two dates and only then writes dateFrom and dateTo.
 */
#include "ui/date_entry_dialog.h"

#include <cstdio>
#include <cstring>

#include "ui/list_dialog_helpers.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/text.h"
#include "ui/edit_classes.h"

namespace {

constexpr const char kDateFormat[] = "%02d.%02d.%04d";

// "dd.mm.yyyy" of the date.
void DateText(char (&out)[32], int day, int month, int year) {
    std::snprintf(out, sizeof out, kDateFormat, day, month, year);
}

void DateText(char (&out)[32], const DateTimeValue& date) { DateText(out, date.day, date.month, date.year); }

}  // namespace

void RefreshServerDateTime() {
    ServerDateTime now{};
    if (SqlGetDateTime(&g_dbConnection, &now) == 1) {
        g_serverDateTime = now;
    }
}

CDateDlg::CDateDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent), range(0), year(0) {
    dateFrom[0] = dateTo[0] = captionFrom[0] = captionTo[0] = '\0';
    SetTitle("Unesi datum ( dd.mm.yyyy )");

    AddLabel(this, "Najmanj datum:", {10, 10, 110, 22});
    AttachControl(kYearFirst, new CDateEdit, {130, 10, 100, 24});
    AddLabel(this, "Najveći datum:", {10, 40, 110, 22});
    AttachControl(kYearLast, new CDateEdit, {130, 40, 100, 24});
    CreateStatic(kLabelFrom, "", {10, 80, 200, 22});
    AttachControl(kDateFrom, new CDateEdit, {10, 104, 100, 24});
    CreateStatic(kLabelTo, "", {130, 80, 200, 22});
    AttachControl(kDateTo, new CDateEdit, {130, 104, 100, 24});
    CreateButton(gui::IDOK, "OK", {10, 144, 100, 28});
    CreateButton(gui::IDCANCEL, "Odustani", {130, 144, 100, 28});

    // The caption asks for dd.mm.yyyy, whatever the regional settings say.
    for (int id : {kYearFirst, kYearLast, kDateFrom, kDateTo}) {
        // Set before OnInitDialog puts in any text, because the date fields find the year by
        // searching for the current separator.
        Edit(id)->SetSeparatorChar(u'.');
        Edit(id)->SetDayFirst(true);
    }
    SetItemReadOnly(kYearFirst, true);
    SetItemReadOnly(kYearLast, true);
}

// The id must be one of the four date fields: for another control the cast yields null, and the
// callers use the result directly.
CDateEdit* CDateDlg::Edit(int id) const { return dynamic_cast<CDateEdit*>(Item(id)); }

void CDateDlg::OnInitDialog() {
    RefreshServerDateTime();

    // Trimming comes before the test for an empty caption, so one made of blanks gets the standard
    // label.
    StrTrim(captionFrom, 1);
    StrTrim(captionTo, 1);
    // One date alone is no "from" date.
    const char* standardFrom = range != 0 ? "UNESI DATUM OD" : "UNESI DATUM:";
    SetItemText(kLabelFrom, captionFrom[0] != '\0' ? captionFrom : standardFrom);
    SetItemText(kLabelTo, captionTo[0] != '\0' ? captionTo : "UNESI DATUM DO");

    // Needs the server date read above; the year filled in stays in the public field after the
    // dialog closes.
    if (year == 0) {
        year = g_serverDateTime.year;
    }
    char first[32];
    char last[32];
    DateText(first, 1, 1, year);
    DateText(last, 31, 12, year);

    // The caller's fields change only on OK; an empty date starts as the server date.
    char from[32];
    char to[32];
    StrCopyBounded(from, dateFrom[0] != '\0' ? dateFrom : g_serverDateTime.dateText);
    StrCopyBounded(to, dateTo[0] != '\0' ? dateTo : g_serverDateTime.dateText);
    // Read as dates and written back in full: 1.2.2024 becomes 01.02.2024.
    for (char(*date)[32] : {&from, &to}) {
        // The first date field serves as converter for both texts; what the loop leaves in it is
        // replaced by the final from date below.
        Edit(kDateFrom)->SetDateText(*date);
        DateText(*date, Edit(kDateFrom)->GetDate());
    }

    Edit(kYearFirst)->SetDateText(first);
    Edit(kYearLast)->SetDateText(last);
    for (int id : {kDateFrom, kDateTo}) {
        Edit(id)->SetRange(DateTimeValue::Make(year, 1, 1), DateTimeValue::Make(year, 12, 31));
        Edit(id)->ModifyFlags(CEditBehavior::LeaveBeepInvalid, 0);
    }
    Edit(kDateFrom)->SetDateText(from);
    Edit(kDateTo)->SetDateText(to);

    if (range == 0) {
        ShowItem(kDateTo, false);
        ShowItem(kLabelTo, false);
    }
    gui::Dialog::OnInitDialog();
}

void CDateDlg::OnOK() {
    // A field left without a whole date is refused with the field's own message.
    if (!Edit(kDateFrom)->CheckValue(true) || (range != 0 && !Edit(kDateTo)->CheckValue(true))) {
        return;
    }
    // The hidden second date of one-date mode still limits the first.
    const DateTimeValue from = Edit(kDateFrom)->GetDate();
    const DateTimeValue to = Edit(kDateTo)->GetDate();
    // Equal dates pass, which allows a period of a single day.
    if (from > to) {
        Message("DATUM DO: mora biti veći ili jednak !!");
        return;
    }
    DateText(dateFrom, from);
    DateText(dateTo, to);
    EndDialog(1);
}

// dateFrom and dateTo keep what the caller put in; trimmed captions and a filled-in year stay
// changed.
void CDateDlg::OnCancel() { EndDialog(0); }
