#include "platform/process/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Cosine = double(double);

struct Case {
    const char* label;
    const char* file;
    const char* function;
    // A part of the failure text, or null when the function is found.
    const char* failure;
};

TEST(SharedLibraryTest, OpensTheLibraryAndFindsItsFunctionsOrSaysWhyNot) {
    const Case cases[] = {
        {"present", "libm.so.6", "cos", nullptr},
        {"library missing", "libbrovan-missing.so.1", "cos", "libbrovan-missing.so.1"},
        {"function missing", "libm.so.6", "brovan_missing_function",
         "libm.so.6 lacks the function brovan_missing_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Cosine* cosine = nullptr;
        const std::string failure = OpenLibraryFunctions(c.file, {{c.function, cosine}});
        if (c.failure == nullptr) {
            EXPECT_EQ(failure, "");
            ASSERT_NE(cosine, nullptr);
            EXPECT_EQ(cosine(0.0), 1.0);
        } else {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            EXPECT_EQ(cosine, nullptr);
        }
    }
}

}  // namespace
