/*
 * Checks the event log from the station key, through writing with Llog, to listing a day's rows
 * with QDbGetLlog. Llog takes only a format and its values: the connection comes from
 * g_dbConnection and the register and station from g_registrySettings, so the fixture sets both
 * before the first event.
 */
#include "common/db_event_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "schema/testing/database_test.h"

namespace {

// The limit counts characters, not bytes: "1234567-ABCDEF" becomes "1234567-AB", while "Č1-Ž"
// stays whole although its letters take two bytes each in UTF-8.
TEST(DbEventLogTest, KeyIsRegisterDashStationCutAfterTenCharacters) {
    struct Case {
        const char* reg;
        const char* station;
        const char* key;
    };
    const Case cases[] = {{"01", "1", "01-1"}, {"1234567", "ABCDEF", "1234567-AB"}, {"Č1", "Ž", "Č1-Ž"}};
    for (const Case& c : cases) {
        char key[15];
        EventLogKey(c.reg, c.station, key);
        EXPECT_STREQ(key, c.key);
    }
}

TEST(DbEventLogTest, LlogWithoutAConnectionWritesNothing) {
    // The global record is saved and put back whole, as the other tests use it too.
    DbConnection saved = g_dbConnection;
    g_dbConnection.connected = 0;
    EXPECT_EQ(Llog("Aplikacija ZUK počela sa radom!!"), 0);
    g_dbConnection = saved;
}

class DbEventLogDbTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Without a session the list is never created, which is why TearDown checks it for null.
        if (!session) {
            return;
        }
        AttachProgramConnection(session);
        // Register "01" and station "1" give the key "01-1" expected in the listed rows.
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
        std::snprintf(g_registrySettings.DefStol, sizeof g_registrySettings.DefStol, "1");
        list = ListCreate();
    }
    void TearDown() override {
        if (list != nullptr) {
            ListDestroy(&list);
        }
        DatabaseTest::TearDown();
    }
    ListAnchor* list = nullptr;
    char errmsg[kErrMsgSize] = "";
};

TEST_P(DbEventLogDbTest, EventsAreStampedCutAndListedByDate) {
    std::string hundred(100, 'x');
    // Five two-byte letters replace the first ten of 100 bytes, leaving 95 characters. The cut at
    // 63 therefore keeps these 5 and 58 of the x's, 68 bytes in all.
    std::memcpy(hundred.data(), "Čćđšž", std::strlen("Čćđšž"));
    ASSERT_EQ(Llog("%s", hundred.c_str()), 1);
    ASSERT_EQ(Llog("Error - Set config: %s , %s", "params", "WorkYear"), 1);

    EXPECT_EQ(QDbGetLlog(&g_dbConnection, list, g_serverDateTime.dateText, errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 2u);
    TraceLogRowRec* first = ListFirstAs<TraceLogRowRec>(list);
    TraceLogRowRec* second = ListNextAs(first);
    EXPECT_LT(first->id, second->id);
    EXPECT_EQ(first->tr_trace_log, 1);
    EXPECT_STREQ(first->tr_broj_blagajne, "01-1");
    EXPECT_STREQ(first->tr_datum, g_serverDateTime.dateText);
    EXPECT_EQ(std::strlen(first->tr_vrijeme), 8u);
    EXPECT_EQ(std::string(first->tr_opis), "Čćđšž" + std::string(58, 'x')) << "cut after 63 characters";
    EXPECT_STREQ(second->tr_opis, "Error - Set config: params , WorkYear");

    ListClear(list);
    // A day without events is a success with an empty list and no message, not an error.
    EXPECT_EQ(QDbGetLlog(&g_dbConnection, list, "01.01.2001", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);
    EXPECT_STREQ(errmsg, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, DbEventLogDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
