/*
 * Checks that Program() hands out the services of the innermost live scope and goes back to the
 * enclosing ones when that scope ends; with no scope installed the calls tried here answer 0.
 */
#include <gtest/gtest.h>

#include "ui/program_services.h"
#include "ui/scripted_program_services.h"

namespace {

TEST(ProgramServices, WithoutTheProgramNothingPassesAndAScopePutsThePreviousBack) {
    EXPECT_EQ(Program().CheckRights("VMOIEC", "Ulaz u Načine plaćanja"), 0);
    EXPECT_EQ(Program().AskPermission("A", 0), 0);
    EXPECT_EQ(Program().SelectFirm(), 0);

    ScriptedProgramServices outer;
    outer.rightsAnswer = 1;
    {
        ScopedProgramServices installOuter(outer);
        ScriptedProgramServices inner;
        inner.rightsAnswer = 0;
        inner.selectFirm = [] { return 1; };
        {
            ScopedProgramServices installInner(inner);
            EXPECT_EQ(Program().CheckRights("AF", "Rad aplikacije"), 0);
            EXPECT_EQ(Program().SelectFirm(), 1);
            // The scripted services record the exit code and return, so the test goes on.
            Program().TerminateApplication(3);
        }
        EXPECT_EQ(Program().CheckRights("VMOIEC", "Ulaz u default VD"), 1);
        // inner saw only the rights check made in its own scope; the one after it went to outer.
        ASSERT_EQ(inner.Requests().size(), 1u);
        EXPECT_EQ(inner.Requests()[0].action, "Rad aplikacije");
        EXPECT_EQ(inner.Ends(), std::vector<int>{3});
    }
    EXPECT_EQ(outer.Requests().size(), 1u);
    EXPECT_EQ(Program().CheckRights("VMOIEC", "x"), 0);
}

}  // namespace
