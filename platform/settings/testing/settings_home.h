#pragma once
// Test support: a test program that links this gets a settings folder of its own
// (BROVAN_CONFIG_HOME), chosen before its first test reads a setting and removed after the last.
// What a test writes into it is taken away after that test.

#include <string>

namespace settings_testing {

// A new empty folder in the temporary folder, its name starting with prefix; empty on failure.
std::string MakeTempFolder(const char* prefix);

}  // namespace settings_testing
