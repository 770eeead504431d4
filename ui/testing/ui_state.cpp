// The clock tests put in place of the edits' current date and time, and the program's services.

#include "platform/testing/program_state.h"
#include "ui/date_value.h"
#include "ui/program_services.h"

namespace {

[[maybe_unused]] const bool kRegistered =
    program_state::RegisterProgramState(&DateTimeSource, &SetDateTimeSource) &&
    program_state::RegisterScopedProgramState<ScopedProgramServices>(&Program);

}  // namespace
