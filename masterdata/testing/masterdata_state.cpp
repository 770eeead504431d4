// What the pickers last accepted, and the barcode scanner the program hands the article edit.

#include "masterdata/group_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(SelectedGroupCode) && RegisterProgramState(SelectedPartner) &&
    RegisterProgramState(&BarcodeScannerStarter, &SetBarcodeScannerStart);

}  // namespace
