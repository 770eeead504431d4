/*
 * Gives the wall clock as local calendar fields, or a copy of one process-wide frozen time while
 * the flag is set.
 */
#include "platform/process/clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {
std::mutex g_fixedLock;
// Atomic, so LocalNow takes the mutex only while the clock is frozen.
std::atomic<bool> g_isFixed{false};
LocalTime g_fixed{};
}  // namespace

LocalTime LocalNow() {
    if (g_isFixed.load()) {
        std::lock_guard<std::mutex> lock(g_fixedLock);
        return g_fixed;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return LocalTime{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000)};
}

void ClockSetFixed(const LocalTime* fixed) {
    std::lock_guard<std::mutex> lock(g_fixedLock);
    if (fixed)
        g_fixed = *fixed;
    g_isFixed.store(fixed != nullptr);
}

bool ClockFixed(LocalTime* fixed) {
    std::lock_guard<std::mutex> lock(g_fixedLock);
    *fixed = g_fixed;
    return g_isFixed.load();
}
