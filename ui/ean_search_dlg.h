#pragma once
// The barcode search: a code typed, or scanned by a scanner that types like a keyboard, and framed
// as "#" + code + "#" ends the dialog by itself; OK takes the typed code. The serial barcode
// reader delivers its codes through AcceptScannedCode.

#include <string>

#include "platform/gui/dialog.h"

class QLineEdit;

class CEanSearchDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 640;
    static constexpr int kEditCode = 1914;
    // Codes typed into the field are at most this long; the result holds one more character.
    static constexpr int kMaxTypedChars = 15;
    static constexpr int kMaxCodeChars = 23;

    explicit CEanSearchDlg(QWidget* parent = nullptr);

    // The code accepted by OK, without '#'.
    std::string ResultCode() const { return resultCode_; }

    // The serial reader's code: shown in the field and confirmed as OK. A code longer than the
    // result holds is refused with a beep, since a cut code would find another article. 1 when
    // the code was taken.
    int AcceptScannedCode(const std::string& code);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnCodeChanged();

    QLineEdit* edit_;
    char resultCode_[kMaxCodeChars + 1] = {};
    bool framing_ = false;
};
