/*
 * Ends a run once, keeping a failure's reason; the flag is set first, so a nested call does
 * nothing.
 */
#include "report/shell/run_control.h"

#include <utility>

RunControl::RunControl(std::function<void(int exitCode)> end) : end_(std::move(end)) {}

void RunControl::EndRun(int exitCode) {
    if (ended_) {
        return;
    }
    ended_ = true;
    end_(exitCode);
}

void RunControl::FailRun(std::string reason) {
    if (ended_) {
        return;
    }
    failure_ = std::move(reason);
    EndRun(1);
}
