// The folders tests put in place of the root and the program folder.

#include "platform/paths/paths.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(&PathsRootOverride, &PathsSetRoot) &&
    RegisterProgramState(&PathsProgramFolderOverride, &PathsSetProgramFolder);

}  // namespace
