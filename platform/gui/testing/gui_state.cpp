// The modal host, touch mode and regional settings of the dialogs.

#include "platform/gui/dialog.h"
#include "platform/gui/host.h"
#include "platform/gui/locale_info.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;

[[maybe_unused]] const bool kRegistered =
    program_state::RegisterScopedProgramState<gui::ScopedHost>(&gui::DefaultHost) &&
    RegisterProgramState(&gui::TouchMode, &gui::SetTouchMode) &&
    RegisterProgramState(&gui::UserLocale, &gui::SetUserLocale);

}  // namespace
