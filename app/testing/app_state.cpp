// The command table of the main screen (start-up wires every area dialog into it) and the hook
// tests put in place of ending the process; handing the hook back clears what it recorded.

#include "app/brovan_app.h"
#include "app/main_view.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;

[[maybe_unused]] const bool kRegistered = RegisterProgramState(&WiredAreaDialogs, &SetWiredAreaDialogs) &&
                                          RegisterProgramState(&ProcessEndHook, &SetProcessEndHook);

}  // namespace
