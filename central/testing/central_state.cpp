// The central system's clock block and its two connections: a connection a test left open is
// closed, since the next test would otherwise find itself connected.

#include "central/central_link.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;
using program_state::Restore;

Restore SaveConnections() {
    return [mainOpen = MainServerDb.IsOpen(), sendOpen = SendServerDb.IsOpen()] {
        if (!mainOpen) {
            MainServerDb.Close();
        }
        if (!sendOpen) {
            SendServerDb.Close();
        }
    };
}

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(MainServerTime) && RegisterProgramState(&SaveConnections);

}  // namespace
