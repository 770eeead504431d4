/*
 * Sends one slip header in order: the init and drawer commands, then five rows, each ended by a
 * line feed, with the cutter command slipped in before the row that iSjekac names.
 */
#include "common/pos_firm_header.h"

#include <string>

#include "common/params.h"
#include "common/pos_output.h"
#include "common/registry_settings.h"
#include "common/text.h"

namespace {

constexpr int kWidth = 40;

}  // namespace

void PrintFirmHeader(int32_t n) {
    const std::string margin = PosLeftMargin(n);
    const bool upHeader = PosHasUpHeader(n) != 0;
    // PosHasUpHeader also answers 0 for a number outside 1..5, so the range test is what protects
    // the array index.
    const int cut = !upHeader && n >= 1 && n <= kPosPrinterCount ? g_posPrinters[n - 1].iSjekac : 0;
    const char* line5 = StrIsSpaces(g_registrySettings.LocalRow5) != 0 ? qparams.RedPet : g_registrySettings.LocalRow5;
    const char* lines[5] = {qparams.RedJedan, qparams.RedDva, qparams.RedTri, qparams.RedCetiri, line5};
    const bool doubleHeight[5] = {false, g_settingsFlags.bDblRow2 != 0, g_settingsFlags.bDblRow3 != 0, false, false};

    QPosCmd(n, kCmdInit);
    QPosCmd(n, kCmdDrawer);
    for (int row = 1; row <= 5; ++row) {
        if (cut == row) {
            QPosCmd(n, kCmdCut);
        }
        const char* text = lines[row - 1];
        if (doubleHeight[row - 1]) {
            // The margin goes out before double height is switched on, so its blanks keep their
            // normal size; this text is not centred.
            QPosPrintf(n, "%s", margin.c_str());
            QPosCmd(n, kCmdDblOn);
            QPosPrintf(n, "%s", text);
            QPosCmd(n, kCmdDblOff);
        } else {
            QPosPrintf(n, "%s%s", margin.c_str(), StrCenter(text, kWidth).c_str());
        }
        QPosCmd(n, kCmdLf);
    }
    if (!upHeader) {
        if (cut == 6) {
            QPosCmd(n, kCmdLf);
            QPosCmd(n, kCmdCut);
        }
        QPosCmd(n, kCmdLf);
    }
}
