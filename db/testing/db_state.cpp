// The document prefix of the day closings (the archive's prefix is the same text).

#include "db/receipt_records.h"
#include "platform/testing/program_state.h"

namespace {

[[maybe_unused]] const bool kRegistered = program_state::RegisterProgramState(ClosingPrefix);

}  // namespace
