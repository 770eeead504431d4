#include "platform/settings/testing/settings_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace settings_testing {

std::string MakeTempFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

namespace {

class SettingsHome : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = MakeTempFolder("brovan-config-");
        ::setenv("BROVAN_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

private:
    std::string home_;
};

[[maybe_unused]] const auto* const kHome = ::testing::AddGlobalTestEnvironment(new SettingsHome);

}  // namespace

}  // namespace settings_testing
