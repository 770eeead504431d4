/*
 * Keeps a list of save functions and runs them around Google Test suites and tests, so that
 * changed program-wide state is put back. Registration happens while namespace-scope constants are
 * initialised; a Snapshot later calls each save in that order and holds the restores they return.
 * The listener stacks snapshots, a suite's below its current test's, and each end event pops the
 * one its start event pushed.
 */
#include "platform/testing/program_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace program_state {

namespace {

std::vector<Save>& Registered() {
    // A function's static is made on first use, so registrations from other files' initialisers
    // work whatever order those run in.
    static std::vector<Save> registered;
    return registered;
}

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return variables;
}

// Tests point BROVAN_ROOT, BROVAN_CONFIG_HOME and the like at folders of their own; only what
// changed is written back, so that the unchanged values stay where their readers found them.
Restore SaveEnvironment() {
    return [saved = Environment()] {
        // Environment() returns a new map, so unsetenv does not disturb the loop.
        for (const auto& [name, value] : Environment()) {
            if (saved.count(name) == 0) {
                ::unsetenv(name.c_str());
            }
        }
        for (const auto& [name, value] : saved) {
            const char* now = std::getenv(name.c_str());
            if (now == nullptr || value != now) {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
    };
}

Restore SaveWorkingFolder() {
    std::error_code error;
    // On an error the path is empty, and the restore then leaves the folder alone.
    std::filesystem::path saved = std::filesystem::current_path(error);
    return [saved] {
        std::error_code ignored;
        if (!saved.empty() && std::filesystem::current_path(ignored) != saved) {
            std::filesystem::current_path(saved, ignored);
        }
    };
}

Restore SaveLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by a later call, so the closure keeps its own
    // copy.
    return [saved = std::string(current != nullptr ? current : "C")] {
        const char* now = std::setlocale(LC_ALL, nullptr);
        if (now == nullptr || saved != now) {
            std::setlocale(LC_ALL, saved.c_str());
        }
    };
}

// RegisterProgramState returns true, so the && chain runs on through all three in this order.
[[maybe_unused]] const bool kProcessState = RegisterProgramState(SaveEnvironment) &&
                                            RegisterProgramState(SaveWorkingFolder) &&
                                            RegisterProgramState(SaveLocale);

// A copy before each test suite and each test, put back after it: the suite's copy undoes what
// its SetUpTestSuite and TearDownTestSuite left behind.
class StateListener : public ::testing::EmptyTestEventListener {
  public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override { Take(); }
    void OnTestStart(const ::testing::TestInfo&) override { Take(); }
    void OnTestEnd(const ::testing::TestInfo&) override { PutBack(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { PutBack(); }

  private:
    void Take() { taken_.push_back(std::make_unique<Snapshot>()); }
    void PutBack() {
        if (!taken_.empty()) {
            taken_.back()->RestoreNow();
            taken_.pop_back();
        }
    }

    std::vector<std::unique_ptr<Snapshot>> taken_;
};

// The listener list takes ownership of the object, which is why it is not deleted here.
[[maybe_unused]] const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateListener);
    return true;
}();

}  // namespace

bool RegisterProgramState(Save save) {
    Registered().push_back(std::move(save));
    return true;
}

Snapshot::Snapshot() {
    restores_.reserve(Registered().size());
    for (const Save& save : Registered()) {
        restores_.push_back(save());
    }
}

void Snapshot::RestoreNow() {
    for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) {
        (*it)();
    }
    // Emptied, so a second RestoreNow does nothing.
    restores_.clear();
}

}  // namespace program_state
