#include "masterdata/edit_look.h"

#include <QRect>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <tuple>

#include "platform/gui/dialog.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
#include "ui/date_value.h"
#include "ui/edit_classes.h"
#include "ui/list_dialog_helpers.h"

void AddEditButtons(gui::Dialog& dialog, int y) {
    for (const auto& [id, caption, x, icon, hover] :
         {std::tuple{gui::IDOK, "OK", 10, 184, 185}, std::tuple{gui::IDCANCEL, "Cancel", 140, 162, 178}}) {
        CFlatButton* button = AddDialogButton(dialog, id, caption, {x, y, 120, 36}, icon, hover);
        button->SetColors(0x000000, 0x00FF00, kLayoutIconLeft, 12);
        button->SetButtonFont("MS Sans Serif");
    }
}

CFlatButton* AddListButton(gui::Dialog& dialog, int id, const char* caption, const QRect& rect, int icon, int hover) {
    CFlatButton* button = AddDialogButton(dialog, id, caption, rect, icon, hover);
    button->SetColors(0x000000, 0xFFFF00, kLayoutIconLeft, 12);
    button->SetButtonFont("MS Sans Serif");
    return button;
}

int AddEditFields(gui::Dialog& dialog, std::span<const EditField> fields, int labelWidth, int x, int y) {
    for (const EditField& f : fields) {
        AddLabel(&dialog, f.label, {10, y, labelWidth, 22});
        dialog.CreateEdit(f.id, {x, y, f.width, 24});
        if (f.limit > 0) {
            dialog.LimitText(f.id, f.limit);
        } else {
            dialog.SetItemReadOnly(f.id, true);
        }
        y += 30;
    }
    return y;
}

int ComboIndexStartingWith(std::span<const char* const> items, const char* text) {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0) {
        return -1;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::strlen(items[i]) >= length && strncasecmp(items[i], text, length) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

DateTimeValue ParseDate(const std::string& text) {
    int day = 0;
    int month = 0;
    int year = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2d.%2d.%4d%c", &day, &month, &year, &tail) != 3) {
        return {};
    }
    return DateTimeValue::Make(year, month, day);
}

}  // namespace

std::string StoredDate(const std::string& text) {
    const DateTimeValue date = ParseDate(TrimmedText(text));
    if (!date.valid) {
        return {};
    }
    char out[16];
    std::snprintf(out, sizeof out, "%02d.%02d.%04d", date.day, date.month, date.year);
    return out;
}

int DateYear(const std::string& text) {
    const DateTimeValue date = ParseDate(TrimmedText(text));
    return date.valid ? date.year : 0;
}

DatePair SavedDates(const std::string& from, const std::string& to, int minFromYear) {
    const int fromYear = DateYear(from);
    const int toYear = DateYear(to);
    DatePair saved;
    if (fromYear >= minFromYear && fromYear <= toYear) {
        saved.from = StoredDate(from);
    }
    if (toYear != 0 && toYear < 2101 && toYear >= fromYear) {
        saved.to = StoredDate(to);
    }
    return saved;
}

void SetNumberField(gui::Dialog& dialog, int id, double value) {
    if (auto* edit = dynamic_cast<CNumericEdit*>(dialog.Item(id))) {
        edit->SetDouble(value, false);
    }
}
