/*
 * Registers a record, an array, two order-noting pieces, a getter with its setter and a scoped
 * install, then checks that a Snapshot puts them back after a test has changed them. The tests
 * take their snapshots by hand; the environment and the working folder need no registration here,
 * as program_state.cpp registers them itself.
 */
#include "platform/testing/program_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Record {
    int number;
    std::string text;
};

Record g_record{1, "prvi"};
char g_texts[2][8] = {"a", "b"};
// Two pieces that note the order of their taking and of their putting back.
int g_taken = 0;
std::string g_putBack;

// Each save draws the next number and its restore appends it to g_putBack, so the text shows the
// order of the restores.
program_state::Restore TakeInOrder() {
    const int taken = ++g_taken;
    return [taken] { g_putBack += std::to_string(taken); };
}

// A setting behind accessors, and an installed pointer that a scope puts back as ScopedHost does.
int g_setting = 5;
int Setting() {
    return g_setting;
}
void SetSetting(int value) {
    g_setting = value;
}

const char* g_installed = nullptr;
const char* InstalledName() {
    return g_installed != nullptr ? g_installed : "default";
}

class ScopedName {
  public:
    explicit ScopedName(const char* name) : saved_(g_installed) { g_installed = name; }
    ~ScopedName() { g_installed = saved_; }
    ScopedName(const ScopedName&) = delete;
    ScopedName& operator=(const ScopedName&) = delete;

  private:
    const char* saved_;
};

// The T& overload's requires clause excludes functions, so TakeInOrder is registered as a Save,
// twice to give an order to check.
[[maybe_unused]] const bool kRegistered =
    program_state::RegisterProgramState(g_record) && program_state::RegisterProgramState(g_texts) &&
    program_state::RegisterProgramState(TakeInOrder) && program_state::RegisterProgramState(TakeInOrder) &&
    program_state::RegisterProgramState(&Setting, &SetSetting) &&
    program_state::RegisterScopedProgramState<ScopedName>(&InstalledName);

// Tells a missing variable from an empty one.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "<unset>";
}

TEST(ProgramStateTest, RegisteredGlobalsComeBackAsTakenEvenFromNestedCopies) {
    program_state::Snapshot outer;
    g_record = {2, "drugi"};
    // Seven letters and the terminator fill the 8 bytes of the element exactly.
    std::strcpy(g_texts[1], "izmjena");
    program_state::Snapshot inner;
    g_record = {3, "treci"};
    std::strcpy(g_texts[0], "x");

    // Goes back to the state at inner's taking, not to the first one: the number is 2 and
    // g_texts[1] keeps "izmjena".
    inner.RestoreNow();
    EXPECT_EQ(g_record.number, 2);
    EXPECT_EQ(g_record.text, "drugi");
    EXPECT_STREQ(g_texts[0], "a");
    EXPECT_STREQ(g_texts[1], "izmjena");

    outer.RestoreNow();
    EXPECT_EQ(g_record.number, 1);
    EXPECT_EQ(g_record.text, "prvi");
    EXPECT_STREQ(g_texts[1], "b");
}

// A state whose restore must run before that of a state taken earlier (a host installed over
// another one) is put back last-taken first.
TEST(ProgramStateTest, PiecesArePutBackInTheReverseOrderOfTheirTaking) {
    // Snapshots taken by the listener have already advanced the counter. From 0 the two pieces get
    // 1 and 2, and the reverse order gives "21".
    g_taken = 0;
    g_putBack.clear();
    program_state::Snapshot snapshot;
    snapshot.RestoreNow();
    EXPECT_EQ(g_putBack, "21");
}

TEST(ProgramStateTest, AccessorsAndScopedInstallsComeBack) {
    g_setting = 5;
    // Read before the snapshot, since taking one installs a ScopedName and so writes the pointer
    // itself.
    const char* const before = g_installed;
    program_state::Snapshot snapshot;
    EXPECT_STREQ(InstalledName(), "default");
    SetSetting(7);
    {
        ScopedName nested("nested");
        EXPECT_STREQ(InstalledName(), "nested");
    }
    // The scope's destructor writes the saved pointer back without looking at what is there now.
    g_installed = "left by a test";
    snapshot.RestoreNow();
    EXPECT_EQ(g_setting, 5);
    EXPECT_EQ(g_installed, before);
}

TEST(ProgramStateTest, EnvironmentAndWorkingFolderComeBack) {
    ::setenv("BROVAN_STATE_CHANGED", "staro", 1);
    ::setenv("BROVAN_STATE_REMOVED", "ostaje", 1);
    ::unsetenv("BROVAN_STATE_ADDED");
    const std::filesystem::path folder = std::filesystem::current_path();
    {
        program_state::Snapshot snapshot;
        ::setenv("BROVAN_STATE_CHANGED", "novo", 1);
        ::unsetenv("BROVAN_STATE_REMOVED");
        ::setenv("BROVAN_STATE_ADDED", "dodano", 1);
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        snapshot.RestoreNow();
    }
    EXPECT_EQ(Env("BROVAN_STATE_CHANGED"), "staro");
    EXPECT_EQ(Env("BROVAN_STATE_REMOVED"), "ostaje");
    EXPECT_EQ(Env("BROVAN_STATE_ADDED"), "<unset>");
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

}  // namespace
