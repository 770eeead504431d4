#include "platform/process/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Answer = int();

struct Case {
    const char* label;
    const char* file;
    const char* function;
    // A part of the failure text, or null when the function is found.
    const char* failure;
};

// A library no program loads at its start, as the programs' own: reopening one loaded at the start
// (libm, say) leaves an allocation of the loader's that the leak checker cannot see referenced.
TEST(SharedLibraryTest, OpensTheLibraryAndFindsItsFunctionsOrSaysWhyNot) {
    const std::string probe = PROBE_LIBRARY_PATH;
    const std::string lacks = probe + " lacks the function brovan_missing_function";
    const Case cases[] = {
        {"present", probe.c_str(), "brovan_probe_answer", nullptr},
        {"library missing", "libbrovan-missing.so.1", "brovan_probe_answer", "libbrovan-missing.so.1"},
        {"function missing", probe.c_str(), "brovan_missing_function", lacks.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Answer* answer = nullptr;
        const std::string failure = OpenLibraryFunctions(c.file, {{c.function, answer}});
        if (c.failure == nullptr) {
            EXPECT_EQ(failure, "");
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer(), 42);
        } else {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            EXPECT_EQ(answer, nullptr);
        }
    }
}

}  // namespace
