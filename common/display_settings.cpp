/*
 * Loads the customer display's settings from the configuration into the shared g_lcdDisplay, while
 * the message text goes to qparams. QGetLcdParams drives the load: it clears the record, reads the
 * device settings, then the translation table, and last the escape commands, which depend on the
 * model name read before. Each device setting is read with a default, such as COM2 at 9600.
 */
#include "common/display_settings.h"

#include <cstring>

#include "common/db_config.h"
#include "common/params.h"
#include "common/text.h"
#include "common/trace.h"

LcdDisplayRec g_lcdDisplay = {};

namespace {

constexpr char kDisplayGroup[] = "ppos_zlcd";
constexpr char kDisplayEscGroup[] = "tpos";

}  // namespace

int QGetLcdDeviceParams() {
    LcdDisplayRec& d = g_lcdDisplay;
    const char* name = qparams.iLcd;
    char text[16];
    ConfigGetString(name, kDisplayGroup, "", "naziv", "LCD-IBM", d.naziv, 64);
    ConfigGetString(name, kDisplayGroup, "", "port", "COM2", d.device.port, 10);
    d.device.speed = ConfigGetInt(name, kDisplayGroup, "", "speed", 0, 128000, 9600);
    ConfigGetString(name, kDisplayGroup, "", "parity", "NONE", text, 10);
    d.device.parity = ParityCode(text);
    d.device.dataBits = ConfigGetInt(name, kDisplayGroup, "", "databits", 5, 8, 8);
    d.device.stopBits = ConfigGetInt(name, kDisplayGroup, "", "stopbits", 0, 2, 0);
    ConfigGetString(name, kDisplayGroup, "", "PorukaLcd", "Hvala na posjeti     dođite nam ponovo..", qparams.PorukaLcd,
                    80);
    ConfigGetString(name, kDisplayGroup, "", "flowcontrol", "NONE", text, 10);
    d.device.flowControl = FlowControlCode(text);
    return 1;
}

void QGetLcdCmd(const char* model, int slot, const char* key) {
    TraceWrite("QGetLcdCmd()");
    // Slots run from 0 to 16; another number is ignored and leaves the stored commands as they
    // are.
    if (slot < 0 || slot >= kLcdCmdCount) {
        return;
    }
    char text[kConfigValueSize];
    ConfigGetString(kConfigProgramWide, kDisplayEscGroup, model, key, "", text, 256);
    // Emptied first, so that a shorter or missing command leaves no bytes of an earlier one
    // behind.
    std::memset(g_lcdDisplay.escapes[slot], 0, kEscCmdSize);
    ParseByteList(text, g_lcdDisplay.escapes[slot], kEscCmdSize, true);
}

int QGetLcdEsc(const char* model) {
    TraceWrite("QGetLcdEsc()");
    QGetLcdCmd(model, kLcdCmdInit, "CMD_INIT");
    QGetLcdCmd(model, kLcdCmdPrefix, "CMD_PREFIX");
    QGetLcdCmd(model, kLcdCmdSufix, "CMD_SUFIX");
    QGetLcdCmd(model, kLcdCmdDrawer, "CMD_DRAWER");
    TraceWrite("QGetLcdEsc(), ok  = 1");
    return 1;
}

int QGetLcdParams() {
    TraceWrite("QGetLcdParams():");
    // This also resets comm to none, and a blank iLcd then leaves the whole record empty.
    std::memset(&g_lcdDisplay, 0, sizeof g_lcdDisplay);
    if (StrIsSpaces(qparams.iLcd) != 0) {
        return 0;
    }
    QGetLcdDeviceParams();
    ConfigGetString(qparams.iLcd, kDisplayGroup, "", "CMD_CP", "1250->852", g_lcdDisplay.CMD_CP, 12);
    // A failure here is only traced: the escape commands are still loaded and the result stays 1.
    if (QGetCodeTrans(g_lcdDisplay.CMD_CP, g_lcdDisplay.codeTable.from, g_lcdDisplay.codeTable.to) == 0) {
        TraceWrite("Error  QGetCodeTrans !!");
    }
    // Must follow QGetLcdDeviceParams, which fills naziv, the subgroup the commands are looked up
    // under.
    QGetLcdEsc(g_lcdDisplay.naziv);
    TraceWrite("QGetLcdParams():  ok = %1d", 1);
    return 1;
}
