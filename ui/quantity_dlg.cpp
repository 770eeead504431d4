/*
 * Lays out the quantity dialog in its constructor and fills it on opening, because the opener sets
 * the public fields between the two. OK reads the text, checks zero and the limit, and changes
 * quantity only when both checks pass.
 */
#include "ui/quantity_dlg.h"

#include <QLineEdit>

#include "common/number.h"
#include "ui/decimal_field.h"
#include "ui/decimal_filter.h"
#include "ui/dialog_look.h"

CQuantityDlg::CQuantityDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Unos količine ");
    CreateStatic(kLabelQuantity, "Količina :", QRect(10, 14, 80, 24));
    QLineEdit* edit = CreateEdit(kEditQuantity, QRect(94, 12, 150, 26));
    CreateStatic(kLabelUnit, "", QRect(250, 14, 80, 24));
    const struct {
        int id;
        const char* caption;
        QRect rect;
        int normal, hover;
    } buttons[] = {{gui::IDOK, "OK", QRect(10, 50, 100, 38), 184, 185},
                   {gui::IDCANCEL, "Cancel", QRect(118, 50, 110, 38), 162, 178},
                   {kButtonKeyboard, "", QRect(236, 50, 40, 38), 201, 332}};
    for (const auto& b : buttons) {
        AddDialogButton(*this, b.id, b.caption, b.rect, b.normal, b.hover);
    }
    // Starts with the default decimals and length; OnInitDialog applies the opener's values.
    field_ = new DecimalField(edit, decimals, maxLength);
    field_->OnSeparatorRefused([this] {
        // language is read when the message is shown, so a value set after construction counts.
        Message(language == "EN"    ? "Error - decimal point not alowed!!"
                : language == "SLO" ? "Napaka decimalen konica ne dovoljen!!"
                                    : "Greška - artikal se ne može dijeliti!!");
    });
    OnCommand(kButtonKeyboard, [this] {
        if (startKeyboard) {
            startKeyboard();
        }
    });
}

void CQuantityDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    if (!title.empty()) {
        SetTitle(title);
    }
    SetItemText(kLabelUnit, labelText);
    field_->SetDecimals(decimals, maxLength);
    SetItemText(kEditQuantity, FixedText(quantity, decimals));
    PlaceForTouch(*this, 350, 100);
}

void CQuantityDlg::OnOK() {
    const double value = LeadingDecimal(field_->Text());
    if (value == 0 && !allowZero) {
        return;
    }
    // The limit itself is allowed: with 500, both 500 and -500 pass and 501 does not. Beyond it
    // the dialog closes with 0 and quantity keeps its earlier value.
    if (!skipLimitCheck && (value > quantityLimit || value < -quantityLimit)) {
        Message("Unesen broj je veći od maximalno dozvoljenog !!!");
        EndDialog(0);
        return;
    }
    quantity = value;
    EndDialog(gui::IDOK);
}
