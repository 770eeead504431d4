// The characters the serial readers have received but not yet cut into a code.

#include "devices/reader_line.h"
#include "platform/testing/program_state.h"

namespace {

[[maybe_unused]] const bool kRegistered = program_state::RegisterProgramState(ReaderRxBuffer);

}  // namespace
