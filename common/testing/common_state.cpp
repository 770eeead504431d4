// The globals of the shared library: registry settings and flags, the parameter block, the
// interface texts, the program's connection and its statement state, the report request, the
// operator, the POS printers, display and card reader, and the hooks tests put in place.

#include "common/testing/common_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/display_settings.h"
#include "common/launchers.h"
#include "common/matrix_layout.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/pos_printer_settings.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/trace.h"
#include "common/translations.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;
using program_state::Restore;

// A session a test left on the program's connection is ended: a copied record cannot end it, and
// the next test would find itself connected.
Restore SaveConnection() {
    const bool hadSession = SqlCurrentSession() != nullptr;
    return [saved = g_dbConnection, hadSession] {
        if (hadSession) {
            const int32_t connected = g_dbConnection.connected;
            g_dbConnection = saved;
            g_dbConnection.connected = connected;
            return;
        }
        DbConnection current{};
        for (int left = 64; SqlCurrentSession() != nullptr && left > 0; --left) {
            SqlDisconnect(&current);
        }
        g_dbConnection = saved;
    };
}

Restore SavePosPrinters() {
    std::array<PosPrinterRec, kPosPrinterCount> saved;
    std::copy(std::begin(g_posPrinters), std::end(g_posPrinters), saved.begin());
    return [saved] {
        for (size_t i = 0; i < saved.size(); ++i) {
            common_testing::RestorePosPrinter(g_posPrinters[i], saved[i]);
        }
    };
}

// The display's port as the printers' (RestorePosPrinter).
Restore SaveDisplay() {
    return [saved = g_lcdDisplay] {
        CommDesc* const comm = saved.comm != nullptr ? g_lcdDisplay.comm : nullptr;
        g_lcdDisplay = saved;
        g_lcdDisplay.comm = comm;
    };
}

Restore SaveTrace() {
    return [wasOn = TraceOn()] {
        if (!wasOn && TraceOn()) {
            TraceEnd();
        }
    };
}

// The store is opened again by the next test that reads a setting, in that test's config home.
Restore SaveProgramSettings() {
    return [] { CloseProgramSettings(); };
}

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(g_registrySettings) && RegisterProgramState(g_settingsFlags) &&
    RegisterProgramState(g_activePrinterNames) && RegisterProgramState(&SaveProgramSettings) &&
    RegisterProgramState(qparams) && RegisterProgramState(UiTexts) && RegisterProgramState(&SaveConnection) &&
    RegisterProgramState(g_serverDateTime) && RegisterProgramState(SqlLastCode) &&
    RegisterProgramState(SqlErrorText) && RegisterProgramState(SqlOpenRetry) &&
    RegisterProgramState(&SqlDataFolder,
                         [](const std::string& folder) { SqlSetDataFolder(folder.c_str()); }) &&
    RegisterProgramState(g_reportRequest) && RegisterProgramState(g_currentOperator) &&
    RegisterProgramState(g_cardReaderParams) && RegisterProgramState(&SaveDisplay) &&
    RegisterProgramState(&SavePosPrinters) && RegisterProgramState(MatrixLayout) &&
    RegisterProgramState(TaxSplitVat) && RegisterProgramState(TaxSplitPnp) &&
    RegisterProgramState(ProgramFolder) && RegisterProgramState(&DecimalComma, &SetDecimalComma) &&
    RegisterProgramState(&SaveTrace) && RegisterProgramState(&LauncherMessage, &SetLauncherMessage) &&
    RegisterProgramState(&LauncherSettings, &SetLauncherSettings);

}  // namespace

namespace common_testing {

void RestorePosPrinter(PosPrinterRec& printer, const PosPrinterRec& saved) {
    CommDesc* const comm = saved.comm != nullptr ? printer.comm : nullptr;
    FILE* const file = saved.file != nullptr ? printer.file : nullptr;
    printer = saved;
    printer.comm = comm;
    printer.file = file;
}

}  // namespace common_testing
