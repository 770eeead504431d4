/*
 * Lets the user edit the rate between two currencies. The constructor builds the controls,
 * OnInitDialog fills them from the settings, and OnOK writes the rate back. The settings are held
 * by reference, so they must outlive the dialog, and leaving without OK keeps the old rate.
 */
#include "ui/exchange_rate_dlg.h"

#include <QGroupBox>
#include <QLineEdit>

#include <cmath>

#include "common/number.h"
#include "ui/decimal_field.h"
#include "ui/decimal_filter.h"
#include "ui/dialog_look.h"

CExchangeRateDlg::CExchangeRateDlg(ExchangeRateSettings& settings, QWidget* parent)
    : gui::Dialog(kTemplateId, parent), settings_(settings) {
    SetTitle("Unos i izmjena tečaja");
    group_ = new QGroupBox;
    AttachControl(kGroupCurrencies, group_, QRect(8, 4, 320, 70));
    CreateStatic(kLabelHome, "", QRect(20, 34, 60, 24));
    QLineEdit* edit = CreateEdit(kEditRate, QRect(84, 32, 170, 26));
    CreateStatic(kLabelSecond, "", QRect(262, 34, 60, 24));
    AddDialogButton(*this, gui::IDOK, "Ok", QRect(8, 84, 100, 38), 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "", QRect(116, 84, 110, 38), 162, 178);
    AddDialogButton(*this, kButtonKeyboard, "", QRect(234, 84, 40, 38), 201, 332);
    // The filter makes the edit its QObject parent and is deleted with it.
    field_ = new DecimalField(edit, kRateDecimals, kMaxRateChars);
    OnCommand(kButtonKeyboard, [this] {
        if (settings_.startKeyboard) {
            settings_.startKeyboard();
        }
    });
}

std::string CExchangeRateDlg::GroupCaption() const { return group_->title().toStdString(); }

void CExchangeRateDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kSmallDialogBack, 0x000000);
    SetItemText(gui::IDCANCEL, settings_.exitCaption);
    group_->setTitle(QString::fromStdString(settings_.homeCurrency + " -> " + settings_.secondCurrency));
    SetItemText(kLabelHome, "1 " + settings_.homeCurrency + " =");
    SetItemText(kLabelSecond, settings_.secondCurrency);
    // Setting the text runs the field's filter, so the rate is subject to the same length limit as
    // typed text.
    SetItemText(kEditRate, FixedText(settings_.rate, kRateDecimals));
    // Replaces the title set in the constructor.
    if (settings_.language == "SLO") {
        SetTitle("Vnos in sprememba tečaja");
    }
    PlaceForTouch(*this, 320, 90);
}

void CExchangeRateDlg::OnOK() {
    // The filter lets a leading '-' through, so the sign is dropped here: "-7.5" gives 7.5.
    const double rate = std::fabs(LeadingDecimal(field_->Text()));
    settings_.rate = rate;
    // A failed write is logged by the writer; the new rate is in use either way.
    if (settings_.storeConfig) {
        // Written as text with the field's number of decimals, while settings_ keeps the double.
        settings_.storeConfig(settings_.workingRegister, "params", "", "TecajValDva", FixedText(rate, kRateDecimals));
    }
    EndDialog(gui::IDOK);
}
