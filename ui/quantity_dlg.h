#pragma once
// The entry of a quantity: a number field with its decimals (none for an article that cannot be
// divided), refusing zero and quantities beyond the limit unless told otherwise.

#include <functional>
#include <string>

#include "platform/gui/dialog.h"

class DecimalField;

class CQuantityDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 270;
    static constexpr int kEditQuantity = 1247;
    static constexpr int kLabelQuantity = 1815;
    static constexpr int kLabelUnit = 1248;
    static constexpr int kButtonKeyboard = 1249;

    explicit CQuantityDlg(QWidget* parent = nullptr);

    // Set by the opener before DoModal; the quantity is the result after OK.
    double quantity = 1.0;
    int maxLength = 12;
    int decimals = 2;
    std::string title;
    std::string labelText;
    bool allowZero = false;
    bool skipLimitCheck = false;
    double quantityLimit = 500;  // the largest quantity either way
    std::string language;
    std::function<void()> startKeyboard;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    DecimalField* field_;
};
