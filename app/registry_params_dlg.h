#pragma once
// The registry parameters dialog (144): shows and edits the settings of this PC that start-up
// reads: device names, the database login, the working and base register, the two connections to
// the central system, barcode and code settings, order and printing switches, touch options and
// the direct-backup folder. OK checks, writes every value and ends the program (the values are
// read at the next start); Cancel and the close box end it with 0. Passwords are shown masked.

#include <span>

#include "platform/gui/dialog.h"

class CRegistryParamsDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 144;

    enum ControlId {
        kYear = 1028,
        kYearCombo = 1029,
        kHeightPlus = 1618,
        kHeightPlusPlus = 1628,
        kComputerName = 1022,
        kSocketIp = 1400,
        kSocketPort = 1401,
        kPortSpin = 1402,
        kPrefixHelp = 1575,
        kBackupHelp = 2181,
        kKeyboard = 1704,
    };

    // One value of the settings file the dialog shows, read by the rules of the settings keys.
    enum class Kind { Text, Int, Check, Shown };
    struct Field {
        int id;
        const char* label;
        const char* section;
        const char* name;
        Kind kind;
        int limit;  // characters that can be typed; 0 none
        bool masked;
        int column;
    };
    static std::span<const Field> Fields();

    CRegistryParamsDlg();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool TakeInt(int id, int minimum, int maximum, bool ranged, int* value);
};
