#pragma once
// The rate of the second currency: shown with 8 decimals, edited as a decimal number, and on OK
// kept as the rate in use and written to the configuration table for the working register.

#include <functional>
#include <string>

#include "platform/gui/dialog.h"

class DecimalField;
class QGroupBox;

// What the dialog shows and where the rate goes; the opener fills it from the parameter block and
// reads the rate back after OK.
struct ExchangeRateSettings {
    std::string homeCurrency;
    std::string secondCurrency;
    std::string language;
    std::string workingRegister;
    double rate = 0;
    // The translated caption of the exit button.
    std::string exitCaption = "Izlaz";
    // Writes one configuration value (config name, group, subgroup, key, value); 1 when written.
    std::function<int(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&)>
        storeConfig;
    std::function<void()> startKeyboard;
};

class CExchangeRateDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 271;
    static constexpr int kEditRate = 1252;
    static constexpr int kButtonKeyboard = 1131;
    static constexpr int kGroupCurrencies = 1422;
    static constexpr int kLabelHome = 1343;
    static constexpr int kLabelSecond = 1421;
    static constexpr int kRateDecimals = 8;
    static constexpr int kMaxRateChars = 16;

    explicit CExchangeRateDlg(ExchangeRateSettings& settings, QWidget* parent = nullptr);

    std::string GroupCaption() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    ExchangeRateSettings& settings_;
    QGroupBox* group_;
    DecimalField* field_;
};
