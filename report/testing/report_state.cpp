// The report program's state block, its home currency, its POS printer and the remover tests put
// in place of unlink for the request files.

#include "common/testing/common_state.h"
#include "platform/testing/program_state.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/shell/request_intake.h"

namespace {

using program_state::RegisterProgramState;
using program_state::Restore;

Restore SavePosPrinter() {
    return [saved = g_posPrinterParams] {
        PosPrinterRec printer = g_posPrinterParams.printer;
        common_testing::RestorePosPrinter(printer, saved.printer);
        g_posPrinterParams = saved;
        g_posPrinterParams.printer = printer;
    };
}

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(g_reportState) && RegisterProgramState(DefaultCurrency) &&
    RegisterProgramState(&SavePosPrinter) &&
    RegisterProgramState(&RequestFileRemoverInUse, &SetRequestFileRemover);

}  // namespace
