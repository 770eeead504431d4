// The trace of the serial layer, which the programs install at start and tests replace.

#include "platform/serial/serial_port.h"
#include "platform/testing/program_state.h"

namespace {

[[maybe_unused]] const bool kRegistered = program_state::RegisterProgramState(&CommTrace, &CommSetTrace);

}  // namespace
