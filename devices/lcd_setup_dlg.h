#pragma once
// Setup of the customer display (dialog 284): model, port and line settings written to the
// display's configuration rows, the display switched on or off for the register, a test text and a
// scrolling preview that counts how many texts per second the port takes.

#include <string>

#include "devices/setup_controls.h"
#include "platform/gui/dialog.h"

class CLcdSetupDlg : public gui::Dialog, public devsetup::FormIds {
public:
    static constexpr int kTemplateId = 284;
    static constexpr int kMessage = 1303;
    static constexpr int kLength = 1305;
    static constexpr int kTitleText = 1306;
    static constexpr int kOpenPort = 1322;
    static constexpr int kPerSecond = 1323;
    static constexpr int kMaxSpeed = 1324;
    static constexpr int kPreviewTimer = 1;

    explicit CLcdSetupDlg(const std::string& titleText, QWidget* parent = nullptr);
    ~CLcdSetupDlg() override;

    // Where the preview stands: the position in the scroll text and the window last sent.
    int ScrollPosition() const { return position_; }
    const std::string& Window() const { return window_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnTimer(int id) override;
    // Every way out of the dialog (Cancel, Escape, the close box) ends here.
    void OnCancel() override;

private:
    void ShowSettings();
    void ClosePort();
    // Stops the preview and closes the port.
    void Stop();
    // Reloads and shows the settings and opens the port; false (message shown) when it does not open.
    bool ReloadAndOpen();
    void OnActive();
    void OnTest();
    void OnOpenPort();
    void OnMaxSpeed();
    void OnMessageChanged();
    bool Save();
    int Interval() const;

    std::string titleText_;
    bool testing_ = false;
    std::string scrollText_;
    int scrollLength_ = 0;
    int position_ = 0;
    int ticks_ = 0;
    int lastSecond_ = -1;
    std::string window_;
};
