// The report program's connect waits a bounded time for a PostgreSQL server that does not answer
// (restarting), and no time for one that answers with a refusal.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/testing/pg_server.h"
#include "platform/gui/scripted_host.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/testing/own_server.h"
#include "report/shell/mirvex_params.h"

namespace {

using Clock = std::chrono::steady_clock;

class ConnectRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) {
            GTEST_SKIP() << server.why();
        }
    }
    void TearDown() override {
        if (g_dbConnection.connected != 0) {
            SqlDisconnect(&g_dbConnection);
        }
    }

    // The main program's settings with the wait, then the request's server and database.
    void Settings(int retrySeconds, const std::string& host, int port, const char* database) {
        SettingsStore store("Talvek_ZUK_retry", kProfileProgram);
        std::filesystem::remove(store.FilePath());
        store.SetString("Params", "Blagajna", "01");
        store.SetString("Params", "PrinterI", "1");
        store.SetString("Params", "user", "brovan");
        store.SetString("Params", "password", "");
        store.SetString("Params", "engine", "postgresql");
        store.SetInt("Params", "port", port);
        store.SetInt("Params", "ConnectRetrySeconds", retrySeconds);
        std::memset(&g_dbConnection, 0, sizeof g_dbConnection);
        std::snprintf(g_dbConnection.host, sizeof g_dbConnection.host, "%s", host.c_str());
        std::snprintf(g_dbConnection.database, sizeof g_dbConnection.database, "%s", database);
        gui::ScriptedHost shown;
        gui::ScopedHost scoped(shown);
        ASSERT_EQ(ReadRegParams(store), 1);
        std::filesystem::remove(store.FilePath());
    }

    // The server's socket folder and port.
    DbConnection Server() const {
        DbConnection record{};
        PostgresServerOf(server.conninfo(), &record);
        return record;
    }

    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    sql::testing::OwnServer server;
};

TEST_F(ConnectRetryTest, AServerComingBackWithinTheBoundIsConnectedTo) {
    std::string why;
    ASSERT_TRUE(server.Stop(&why)) << why;
    std::thread starter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.Start(&why);
    });
    Settings(30, Server().host, Server().port, "brovan_test");
    const auto start = Clock::now();
    std::string failure;
    const int connected = ConnectReportDatabase(&failure);
    const double waited = Seconds(start);
    starter.join();
    EXPECT_EQ(connected, 1) << failure << why;
    EXPECT_GE(waited, 1.4);
    EXPECT_LT(waited, 15.0);
}

// A server that stays away is given up after the bound (0: at once); one that answers with a
// refusal (a database that is not there) at once, whatever the bound.
TEST_F(ConnectRetryTest, TheWaitIsBoundedAndOnlyForAServerThatIsAway) {
    const struct {
        const char* what;
        int retrySeconds;
        bool away;
        double atLeast;
        double below;
    } cases[] = {
        {"server away, 2 s", 2, true, 1.4, 6.0},
        {"server away, no wait", 0, true, 0.0, 1.0},
        {"missing database", 30, false, 0.0, 3.0},
    };
    std::string why;
    bool up = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (up == c.away) {
            ASSERT_TRUE(c.away ? server.Stop(&why) : server.Start(&why)) << why;
            up = !c.away;
        }
        Settings(c.retrySeconds, Server().host, Server().port, c.away ? "brovan_test" : "no_such_database");
        const auto start = Clock::now();
        std::string failure;
        EXPECT_EQ(ConnectReportDatabase(&failure), 0);
        const double waited = Seconds(start);
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LT(waited, c.below);
        EXPECT_NE(failure.find("Spajanje na bazu podataka nije uspjelo."), std::string::npos) << failure;
    }
}

}  // namespace
