#pragma once
// Settings of the customer display of this workstation: model, port and line settings (group
// "ppos_zlcd" under the display's configuration name iLcd of the parameter block), its escape
// commands (config "0", group "tpos") and its code-page translation table. The message it shows
// is PorukaLcd of the parameter block.

#include <cstddef>
#include <cstdint>

#include "common/pos_printer_settings.h"

inline constexpr int kLcdCmdCount = 17;

// Slots of the display's commands; the slots between stay empty.
enum LcdCmdSlot : int {
    kLcdCmdInit = 0,
    kLcdCmdDrawer = 1,
    kLcdCmdPrefix = 15,
    kLcdCmdSufix = 16,
};

struct LcdDisplayRec {
    char naziv[74];  // display model; subgroup of its escape commands
    CommDeviceRec device;
    CommDesc* comm;  // the open port, none when closed
    char CMD_CP[64];
    CodeTransTable codeTable;
    // A display command ends at its first zero byte.
    unsigned char escapes[kLcdCmdCount][kEscCmdSize];
};

extern LcdDisplayRec g_lcdDisplay;

// Clears and loads the display's settings; 0 when the display configuration name is blank (no
// display), else 1. Nothing is written back.
int QGetLcdParams();
// Reads the ppos_zlcd rows except CMD_CP (PorukaLcd into the parameter block). Always 1.
int QGetLcdDeviceParams();
// Loads the four command slots of the model. Always 1.
int QGetLcdEsc(const char* model);
void QGetLcdCmd(const char* model, int slot, const char* key);
