#pragma once
// The program services of the tests: rights checks and permission prompts answered from settable
// answers and recorded, the firm picker replaced by a handler, the end recorded instead of run.

#include <functional>
#include <string>
#include <vector>

#include "ui/program_services.h"

class ScriptedProgramServices : public ProgramServices {
public:
    struct Request {
        std::string letters;
        std::string action;  // empty for a permission prompt
    };

    int rightsAnswer = 1;
    int permissionAnswer = 1;
    // Runs in place of the firm picker; without one the picker is cancelled.
    std::function<int()> selectFirm;

    const std::vector<Request>& Requests() const { return requests_; }
    // The exit codes of the ends that were asked for.
    const std::vector<int>& Ends() const { return ends_; }

    int CheckRights(const char* letters, const char* action) override;
    int AskPermission(const char* letters, int keep) override;
    int SelectFirm() override { return selectFirm ? selectFirm() : 0; }
    void TerminateApplication(int exitCode) override { ends_.push_back(exitCode); }

private:
    std::vector<Request> requests_;
    std::vector<int> ends_;
};
