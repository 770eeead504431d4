/*
 * Checks how configuration rows are classed, written, read back, listed and deleted. The database
 * tests go through the program-wide connection, onto which the fixture attaches a fake session:
 * statements still reach a real database, but a chosen one can be made to fail or be counted. What
 * one call writes is verified through another, either a single-key read or the full listing, so
 * return codes, message text and stored rows are checked against each other. A failure has to be
 * armed just before the call meant to meet it, and the steps inside a test build on the rows left
 * by earlier ones.
 */
#include "common/db_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/registry_settings.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

// Message checks compare only the start where the database's own error text follows the fixed
// heading. A text shorter than the prefix does not match, because the comparison stops at its
// terminator.
bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

TEST(DbConfigTest, InsertedRowsTakeTheClassOfTheirGroup) {
    struct Case {
        const char* group;
        int32_t rowClass;
    };
    // The match is on the exact, case-sensitive name: "params" gives 0 while "Params" falls to 7,
    // as do the empty name and the unlisted "upos_cp".
    const Case cases[] = {{"params", 0},    {"pkorisnik", 1}, {"ppos_printer", 2}, {"ppos_zlcd", 3},
                          {"ppos_zsrd", 3}, {"upos_cp", 7},   {"Params", 7},       {"", 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigGroupClass(c.group), c.rowClass) << c.group;
    }
}

class DbConfigDbTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // Without a session from the base fixture there is nothing to attach, so the globals stay
        // as they are.
        if (!session) {
            return;
        }
        AttachProgramConnection(fake);
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
    }
    // The rows of the table, read back through QDbGetKonfig.
    std::vector<ConfigRowRec> Rows() {
        // The list is shared by the whole fixture, so rows of an earlier call are cleared first;
        // the returned vector holds copies that outlive the next clearing.
        ListClear(list);
        EXPECT_EQ(QDbGetKonfig(&g_dbConnection, list, errmsg), 1) << errmsg;
        std::vector<ConfigRowRec> rows;
        for (const auto* p = ListFirstAs<ConfigRowRec>(list); p != nullptr; p = ListNextAs(p)) {
            rows.push_back(*p);
        }
        return rows;
    }
};

TEST_P(DbConfigDbTest, SetInsertsMissingKeysAndUpdatesPresentOnes) {
    // A set tries the update first and inserts when no row was there. The call succeeds with 1
    // although the text of the missed update remains, so success must be judged by the return
    // value, not by errmsg.
    ASSERT_EQ(DbSetString(&g_dbConnection, "PRN1", "ppos_printer", "", "port", "COM1", errmsg), 1) << errmsg;
    EXPECT_TRUE(StartsWith(errmsg, "Error update :\n")) << "the failed update stays in the text: " << errmsg;
    ASSERT_EQ(DbSetString(&g_dbConnection, "0", "upos_cp", "1250->852", "from", "138,154", errmsg), 1) << errmsg;
    ASSERT_EQ(DbSetString(&g_dbConnection, "PRN1", "ppos_printer", " ", "port", "COM3   ", errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "DbSetString") << "an update leaves only the function's name";

    std::vector<ConfigRowRec> rows = Rows();
    ASSERT_EQ(rows.size(), 2u) << "a subgroup of one blank is the empty subgroup";
    EXPECT_STREQ(rows[0].conf_grupa, "ppos_printer");
    EXPECT_STREQ(rows[0].conf_opis, "COM3");
    EXPECT_STREQ(rows[0].conf_sort, "zad");
    // The caller passes no class; the insert derives it from the group, here 2 for ppos_printer
    // and below 7 for upos_cp.
    EXPECT_EQ(rows[0].conf_bool, 2);
    EXPECT_STREQ(rows[1].conf_podgrupa, "1250->852");
    EXPECT_EQ(rows[1].conf_bool, 7);

    char value[kConfigValueSize] = "untouched";
    EXPECT_EQ(DbGetString(&g_dbConnection, "PRN1", "ppos_printer", "", "port", value, errmsg), 1);
    EXPECT_STREQ(value, "COM3");
    // Starts at the opposite of the expected outcome, so the check proves that the call wrote it.
    // A missing key leaves the value buffer alone, unlike ConfigGetString, which fills in the
    // default.
    ConfigRead how = ConfigRead::Found;
    strcpy(value, "untouched");
    EXPECT_EQ(DbGetString(&g_dbConnection, "PRN2", "ppos_printer", "", "port", value, errmsg, &how), 0);
    EXPECT_EQ(how, ConfigRead::Missing);
    EXPECT_STREQ(value, "untouched");
}

TEST_P(DbConfigDbTest, AccessorsCutClampAndKeepRegistersApart) {
    ASSERT_EQ(ConfigSetString("01", "params", "", "DflVd", "Čćđšžab"), 1);
    ASSERT_EQ(ConfigSetString("1", "params", "", "DflVd", "OTHER"), 1);
    char dest[32] = "";
    ConfigRead how = ConfigRead::Missing;
    // The limit counts characters: these four letters take eight bytes in UTF-8 plus the
    // terminator, so the buffer must be larger than the limit suggests.
    EXPECT_EQ(ConfigGetString("01", "params", "", "DflVd", "x", dest, 4, &how), 1);
    EXPECT_STREQ(dest, "Čćđš") << "four characters, not four bytes";
    EXPECT_EQ(how, ConfigRead::Found);
    EXPECT_EQ(ConfigGetString("1", "params", "", "DflVd", "x", dest, 10), 1);
    EXPECT_STREQ(dest, "OTHER") << "\"1\" and \"01\" are different registers";
    EXPECT_EQ(ConfigGetString("001", "params", "", "DflVd", "DFL", dest, 5, &how), 0);
    EXPECT_STREQ(dest, "DFL");
    EXPECT_EQ(how, ConfigRead::Missing);

    struct Case {
        const char* stored;
        int minimum;
        int maximum;
        int expected;
    };
    // The default 99 lies outside the tested ranges that could hide it, so a result shows the
    // stored text was used. "abc" reads as 0 rather than the default, " 12x" as 12, and
    // "99999999999", too big for 32 bits, ends at the maximum 2.
    const Case cases[] = {
        {"7", 0, 1, 1}, {"-3", 0, 1, 0}, {"abc", 0, 1, 0}, {"9", 0, 5, 5}, {" 12x", 0, 100, 12}, {"99999999999", 0, 2, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ConfigSetString("0", "params", "", "iCopyZe", c.stored), 1);
        EXPECT_EQ(ConfigGetInt("0", "params", "", "iCopyZe", c.minimum, c.maximum, 99), c.expected) << c.stored;
    }
    // The default is returned unclamped: 99 comes back although the range is 0 to 1.
    EXPECT_EQ(ConfigGetInt("0", "params", "", "noSuchKey", 0, 1, 99, &how), 99);
    EXPECT_EQ(how, ConfigRead::Missing);
    ASSERT_EQ(ConfigSetInt("0", "params", "", "WorkYear", 2025), 1);
    EXPECT_EQ(ConfigGetInt("0", "params", "", "WorkYear", 1999, 2037, 99), 2025);
}

TEST_P(DbConfigDbTest, ADatabaseErrorIsNoMissingKeyAndAFailedWriteIsLogged) {
    ASSERT_EQ(ConfigSetInt("0", "params", "", "bJointMt", 0), 1);
    // An injected failure hits one matching statement and is then spent, which is why the second
    // read below succeeds.
    fake->Fail(sql::FakeOp::Execute, "SELECT conf_opis");
    ConfigRead how = ConfigRead::Found;
    EXPECT_EQ(ConfigGetInt("0", "params", "", "bJointMt", 0, 1, 99, &how), 99);
    EXPECT_EQ(how, ConfigRead::Failed);
    EXPECT_EQ(ConfigGetInt("0", "params", "", "bJointMt", 0, 1, 99, &how), 0) << "the stored value is still there";

    // The setup above has already inserted a row, so the count is compared with this baseline, not
    // with zero.
    const int inserts = fake->Count(sql::FakeOp::Execute, "INSERT INTO db_config");
    fake->Fail(sql::FakeOp::Execute, "UPDATE db_config");
    EXPECT_EQ(ConfigSetString("0", "params", "", "bJointMt", "1"), 0);
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "INSERT INTO db_config"), inserts) << "no insert behind a failed update";
    // szPacket has no row yet, so its update finds nothing and the insert is reached, which then
    // fails.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO db_config");
    EXPECT_EQ(ConfigSetString("0", "params", "", "szPacket", ""), 0);
    EXPECT_EQ(ConfigGetInt("0", "params", "", "bJointMt", 0, 1, 99), 0);

    ListAnchor* events = ListCreate();
    ASSERT_EQ(QDbGetLlog(&g_dbConnection, events, g_serverDateTime.dateText, errmsg), 1) << errmsg;
    // One event for each of the two failed writes; the failed read added none.
    ASSERT_EQ(ListCount(events), 2u);
    EXPECT_STREQ(ListFirstAs<TraceLogRowRec>(events)->tr_opis, "Error - Set config: params , bJointMt");
    ListDestroy(&events);
}

TEST_P(DbConfigDbTest, WholeRowsAreSavedByModeAndListedInOrder) {
    struct Step {
        const char* config;
        const char* group;
        const char* sort;
        const char* key;
        const char* value;
        int mode;
        int result;
        const char* errorPrefix;
    };
    // Mode 2 inserts, 1 updates and 3 deletes; 7 reports success but stores nothing. The order
    // matters: the fourth step fails because the second already holds that key. The update finds
    // its row despite a different sort and changes it from "a" to "z", whereas a delete must match
    // sort and value too: "0" against the stored "1" and "x" against "b" are both refused.
    const Step steps[] = {
        {"01", "params", "a", "bJUV", "0", 2, 1, "QDbSaveConfig"},
        {"0", "params", "b", "bJUV", "1", 2, 1, "QDbSaveConfig"},
        {"LCD1", "ppos_zlcd", "c", "port", " COM2 ", 2, 1, "QDbSaveConfig"},
        {"0", "params", "b", "bJUV", "1", 2, 0, "Error insert configuration:\n"},
        {"01", "params", "z", "bJUV", "1", 1, 1, "QDbSaveConfig"},
        {"02", "params", "z", "bJUV", "1", 1, 0, "Error update configuration:\n"},
        {"0", "params", "b", "bJUV", "0", 3, 0, "Error delete :\n"},
        {"0", "params", "x", "bJUV", "1", 3, 0, "Error delete :\n"},
        {"0", "params", "b", "bJUV", "1", 3, 1, "QDbSaveConfig"},
        {"0", "params", "b", "bJUV", "1", 7, 1, "QDbSaveConfig"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(QDbSaveConfig(&g_dbConnection, s.config, s.group, "", s.sort, s.key, s.value, 0, s.mode, errmsg),
                  s.result)
            << s.config << " mode " << s.mode << ": " << errmsg;
        EXPECT_TRUE(StartsWith(errmsg, s.errorPrefix)) << s.config << " mode " << s.mode << ": " << errmsg;
    }
    std::vector<ConfigRowRec> rows = Rows();
    // Three inserts less one delete; mode 7 did not bring the deleted row back.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].conf_broj_blagajne, "01");
    EXPECT_STREQ(rows[0].conf_sort, "z");
    EXPECT_STREQ(rows[0].conf_opis, "1");
    EXPECT_STREQ(rows[1].conf_grupa, "ppos_zlcd");
    EXPECT_STREQ(rows[1].conf_opis, "COM2") << "trimmed on both sides";

    EXPECT_EQ(QDbDeleteConfig(&g_dbConnection, errmsg), 1) << errmsg;
    EXPECT_TRUE(Rows().empty());
    // The first call emptied the table, and deleting from an empty table counts as an error.
    EXPECT_EQ(QDbDeleteConfig(&g_dbConnection, errmsg), 0);
    EXPECT_TRUE(StartsWith(errmsg, "Error delete :\n")) << errmsg;

    // A commit the database refuses (a full disk, a lost server): nothing is stored, and the message
    // gives the reason rather than the writer's name.
    fake->Fail(sql::FakeOp::Commit);
    EXPECT_EQ(QDbSaveConfig(&g_dbConnection, "0", "params", "", "a", "bJUV", "1", 0, 2, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error COMMIT :\n Injected failure of COMMIT");
    EXPECT_TRUE(Rows().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DbConfigDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
