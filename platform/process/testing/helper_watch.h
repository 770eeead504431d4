#pragma once
// Tests that kill a program while its helper runs: is the helper still running, and does it end
// within a time.

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process/process.h"

// A process that exists and is not a zombie waiting for its reaper.
inline bool ProcessRuns(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// True when pid stops running within milliseconds.
inline bool EndsWithin(pid_t pid, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (ProcessRuns(pid) && std::chrono::steady_clock::now() < deadline)
        SleepMs(10);
    return !ProcessRuns(pid);
}
