#pragma once
// Whether the run of a request ended, and the one way to end it. The application owns it and says
// what ending does; the view holds it, so the view never reaches the application. A run ends printed
// (or with nothing to print, which is told and done), or failed: a failed run's request is kept aside
// with its reason, since it was never printed.

#include <functional>
#include <string>

class RunControl {
public:
    // end: what ending the run does, with its exit code.
    explicit RunControl(std::function<void(int exitCode)> end);
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    bool Ended() const { return ended_; }
    // Ends the run with the exit code, once: later calls do nothing.
    void EndRun(int exitCode);
    // Ends the run, once, as failed for the reason: its request was not printed. Exit code 1.
    void FailRun(std::string reason);
    // Why the run failed; empty when it did not.
    const std::string& Failure() const { return failure_; }
    // The run ended before there was anything to end (no view ran it).
    void MarkEnded() { ended_ = true; }
    // The run of the next request begins.
    void Restart() {
        ended_ = false;
        failure_.clear();
    }

private:
    std::function<void(int)> end_;
    bool ended_ = false;
    std::string failure_;
};
