/*
 * Gives the master data dialogs a common look for buttons and labelled fields, and common rules
 * for typed dates and combo texts. The layout helpers create controls on the dialog they are given
 * and keep no state. StoredDate and DateYear both go through TypedDateIso, so they agree on what
 * counts as a valid date, and SavedDates builds on the two.
 */
#include "masterdata/edit_look.h"

#include <QRect>

#include <cstring>
#include <strings.h>
#include <optional>
#include <string>
#include <tuple>

#include "common/number.h"
#include "common/text.h"
#include "platform/gui/dialog.h"
#include "platform/sql/host_var.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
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
    // A null text is treated like an empty one and matches nothing.
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0) {
        return -1;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first match wins, so the order of items decides between several: "ka" finds "Kava"
        // before a later "Kakao".
        if (std::strlen(items[i]) >= length && strncasecmp(items[i], text, length) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

// A typed date read whole as "dd.mm.yyyy" (or "d.m.yyyy"), as the date fields take it: years from 100.
std::optional<std::string> TypedDateIso(const std::string& text) {
    std::optional<std::string> iso = sql::DateToIso(TrimmedText(text));
    // The ISO text begins with the year, so its leading number is the year: 2024 for "2024-03-05".
    if (iso && LeadingInt(*iso) < 100) {
        iso.reset();
    }
    return iso;
}

}  // namespace

std::string StoredDate(const std::string& text) {
    const std::optional<std::string> iso = TypedDateIso(text);
    // The way through ISO and back brings a short form such as "5.3.2024" to the stored form.
    return iso ? sql::IsoToDate(*iso).value_or("") : "";
}

int DateYear(const std::string& text) {
    const std::optional<std::string> iso = TypedDateIso(text);
    return iso ? LeadingInt(*iso) : 0;
}

// The two dates are judged separately, so one can be stored without the other. With from in 2020
// and to empty, the to-year is 0 and neither is stored; with to in 2150, from is kept and to is
// dropped.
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
    // Does nothing when the control under this id is not a CNumericEdit.
    if (auto* edit = dynamic_cast<CNumericEdit*>(dialog.Item(id))) {
        edit->SetDouble(value, false);
    }
}
