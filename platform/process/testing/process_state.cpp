// The frozen clock, the sleep hook and the folder of the instance marks of tests.

#include <optional>

#include "platform/process/clock.h"
#include "platform/process/instance_mark.h"
#include "platform/process/process.h"
#include "platform/testing/program_state.h"

namespace {

using program_state::RegisterProgramState;

std::optional<LocalTime> FixedClock() {
    LocalTime fixed{};
    return ClockFixed(&fixed) ? std::optional<LocalTime>(fixed) : std::nullopt;
}

void SetFixedClock(const std::optional<LocalTime>& fixed) {
    ClockSetFixed(fixed ? &*fixed : nullptr);
}

[[maybe_unused]] const bool kRegistered =
    RegisterProgramState(&FixedClock, &SetFixedClock) && RegisterProgramState(&SleepHook, &SleepSetHook) &&
    RegisterProgramState(&InstanceMarkFallbackOverride, &InstanceMarkSetFallbackFolder);

}  // namespace
