#pragma once
// The sandbox of the main program's tests: a root folder of its own for each test, an empty
// settings file, the program's global blocks set to a known register, and helpers to add
// operators and read the monthly log.

#include <string>

#include "common/operators.h"

class AppSandbox {
public:
    AppSandbox();
    ~AppSandbox();
    AppSandbox(const AppSandbox&) = delete;
    AppSandbox& operator=(const AppSandbox&) = delete;

    const std::string& Root() const { return root_; }
    // The lines of this month's log.
    std::string MonthLogText() const;

private:
    std::string root_;
};

struct OperatorSpec {
    const char* id;
    const char* code;
    const char* second;
    const char* name;
    const char* tip;
    const char* letters;
    int active = 1;
    int passed = 0;  // promjenjivost
    const char* registerCode = "01";
};

// Inserts an operator row on the program's connection; false with the error text on failure.
bool AddOperator(const OperatorSpec& spec, std::string* error);

// An operator record as the lookups leave it, for setting the current operator directly.
OperatorRec MakeOperator(const char* id, const char* name, const char* tip, const char* letters);
