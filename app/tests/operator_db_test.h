#pragma once
// The database fixture of the login and rights tests: the sandbox, the program's connection on the
// test database (both engines) and a few operators of register 01.

#include <memory>
#include <string>

#include "app/tests/app_sandbox.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "schema/testing/database_test.h"

inline constexpr char kNotFound[] = "Operater not found : ? ******* ?";

class OperatorDbTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (session == nullptr) {
            return;
        }
        sandbox_ = std::make_unique<AppSandbox>();
        AttachProgramConnection(session);
        std::string error;
        const OperatorSpec operators[] = {
            {"0000001", "4711", "", "Ana Anić Dugoimenić Prezimenović", "", "VM"},
            {"0000002", "5000", "", "Neaktivni", "", "VM", 0},
            {"0000003", "6000", "", "Prvi", "", "M"},
            {"0000004", "6000", "", "Drugi", "", "M"},
            {"0000005", "4711", "", "Na drugoj blagajni", "A", "", 1, 0, "02"},
            {"0000006", "abc1", "", "Mala slova", "", "V"},
            {"0000007", "2468", "tajna", "Kartica", "", "VM"},
            {"0000008", "9000", "", "Admin", "A", ""},
            {"0000009", "9100", "", "Voditelj", "", "MOIEC"},
        };
        for (const OperatorSpec& op : operators) {
            ASSERT_TRUE(AddOperator(op, &error)) << error;
        }
    }
    void TearDown() override {
        sandbox_.reset();
        DatabaseTest::TearDown();
    }

    // The current operator as a marker, with the code to look up.
    static void Present(const char* code) {
        g_currentOperator = MakeOperator("marker", "Marker", "", "X");
        StrCopyBounded(g_currentOperator.sifra, code);
    }

    // promjenjivost of the card operator's row on a register.
    static int32_t Passed(const char* registerCode) {
        char reg[11];
        StrCopyBounded(reg, registerCode);
        int32_t passed = -1;
        SqlExec("SELECT promjenjivost FROM operateri WHERE sifra_blagajne = @p1 AND id_radnika = '0000007'",
                dbaccess::HostList{sql::In(reg)}, dbaccess::HostList{sql::Out(passed)});
        return passed;
    }

    std::unique_ptr<AppSandbox> sandbox_;
    char errmsg[kErrMsgSize] = "";
};
