/*
 * Checks how the configuration table is loaded into the global parameter blocks and how defaults
 * flow back into it. QUpdateParams reads each key, converts the value for its field, and writes
 * the default where a key is missing or blank, but not where the read failed. The fixture attaches
 * the fake session as the program's connection and points the settings folder at a temporary
 * directory. The blocks are globals, so they are reset before and after each test, and values such
 * as WorkYear have to be set after SetUp and before the load.
 */
#include "common/number.h"
#include "common/params.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/display_settings.h"
#include "common/registry_settings.h"
#include "common/translations.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace fs = std::filesystem;

namespace {

// RecordMessage has no object to write to, so the text is kept here. A later message replaces an
// earlier one, and SetUp empties it.
std::string g_shown;
void RecordMessage(const char* text) {
    g_shown = text;
}

TEST(ParamsTest, InitAppZeroesTheBlock) {
    // Filling the block with a nonzero pattern first makes each byte that InitApp misses visible,
    // padding included.
    std::memset(&qparams, 0x5a, sizeof qparams);
    EXPECT_EQ(InitApp(), 1);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&qparams);
    for (size_t i = 0; i < sizeof qparams; ++i) {
        // ASSERT stops at the first wrong byte instead of reporting each one in the block.
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

class ParamsDbTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // Without a session there is nothing to attach to, so the rest of the preparation is left
        // out and store stays null.
        if (!session) {
            return;
        }
        // QUpdateParams is not given a connection, so the fake session has to be in place as the
        // program's own before it runs.
        AttachProgramConnection(fake);
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("brovan-params-" + NumberText(getpid()));
        fs::create_directories(folder);
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        oldHome = old != nullptr ? old : "";
        // Set before the store is created, so that the store already finds the temporary folder.
        setenv("BROVAN_CONFIG_HOME", folder.c_str(), 1);
        store = std::make_unique<SettingsStore>("BrovanParamsTest", "Brovan");
        std::memset(&g_registrySettings, 0, sizeof g_registrySettings);
        std::memset(&g_settingsFlags, 0, sizeof g_settingsFlags);
        std::memset(&g_activePrinterNames, 0, sizeof g_activePrinterNames);
        // Register 01 is the one whose keys the tests store and read back; the display name LCD9
        // is what a blank iLcd key falls back to.
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
        std::snprintf(g_registrySettings.Lcd, sizeof g_registrySettings.Lcd, "LCD9");
        InitApp();
        g_shown.clear();
    }
    void TearDown() override {
        // The store is released before its folder is deleted.
        store.reset();
        if (oldHome.empty()) {
            unsetenv("BROVAN_CONFIG_HOME");
        } else {
            setenv("BROVAN_CONFIG_HOME", oldHome.c_str(), 1);
        }
        // With an error_code remove_all reports a failure there instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        std::memset(&g_registrySettings, 0, sizeof g_registrySettings);
        std::memset(&g_settingsFlags, 0, sizeof g_settingsFlags);
        InitApp();
        DataAccessTest::TearDown();
    }
    void Set(const char* config, const char* group, const char* key, const char* value) {
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, "", key, value, errmsg), 1) << errmsg;
    }
    // The stored value of a key, or "<missing>".
    std::string Stored(const char* config, const char* group, const char* key) {
        char value[kConfigValueSize] = "";
        // A return of 0 covers a failed read as well as an absent key, so the marker alone does
        // not tell the two apart.
        if (DbGetString(&g_dbConnection, config, group, "", key, value, errmsg) == 0) {
            return "<missing>";
        }
        return value;
    }
    // Rows per "config/group".
    std::map<std::string, int> RowsByGroup() {
        ListClear(list);
        EXPECT_EQ(QDbGetKonfig(&g_dbConnection, list, errmsg), 1) << errmsg;
        std::map<std::string, int> counts;
        for (const auto* row = ListFirstAs<ConfigRowRec>(list); row != nullptr; row = ListNextAs(row)) {
            // The first array is wrapped in std::string because character arrays cannot be joined
            // with +. A new key starts at 0 in the map, so the first row makes it 1.
            ++counts[std::string(row->conf_broj_blagajne) + "/" + row->conf_grupa];
        }
        return counts;
    }
    fs::path folder;
    std::string oldHome;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(ParamsDbTest, AnEmptyTableReceivesEveryKeyWithItsDefault) {
    ASSERT_EQ(QUpdateParams(*store, RecordMessage), 1);

    // Comparing the whole map also proves that no row landed in another group; 68 + 11 + 5 makes
    // 84 rows.
    EXPECT_EQ(RowsByGroup(), (std::map<std::string, int>{{"0/params", 68}, {"01/params", 11}, {"01/pkorisnik", 5}}))
        << "every key but the header lines, footer and note";
    EXPECT_EQ(Stored("01", "pkorisnik", "RedJedan"), "<missing>");
    EXPECT_EQ(Stored("0", "params", "DfltLang"), "0");
    // The row stores the word HOME, while the field checked below holds the actual folder: the
    // word is translated on loading and is not written back as a path.
    EXPECT_EQ(Stored("01", "params", "szHome"), "HOME");
    EXPECT_EQ(Stored("01", "params", "TecajValDva"), "0.00000000");

    EXPECT_DOUBLE_EQ(qparams.MaxKolicina, 500.0);
    EXPECT_DOUBLE_EQ(qparams.TecajValDva, 0.0);
    EXPECT_STREQ(qparams.szHome, kHomeDataFolder);
    EXPECT_STREQ(qparams.DflVd, "DFL");
    EXPECT_STREQ(qparams.GlobGot, "GOT");
    EXPECT_EQ(qparams.bJointMt, 1);
    EXPECT_EQ(qparams.bSebrin, 0);
    EXPECT_STREQ(qparams.LangDefault, "SLO");
    EXPECT_STREQ(qparams.ValuDefault, "EUR");
    EXPECT_STREQ(qparams.ValuSecond, "SIT");
    EXPECT_STREQ(qparams.FiskOznPros, "POSL1");
    EXPECT_STREQ(qparams.szVlRacR1, "R1");
    EXPECT_STREQ(qparams.LoadedRegister, "01");
    EXPECT_STREQ(qparams.iLcd, "") << "no display on the first run";
    EXPECT_EQ(g_settingsFlags.bVelepFakt, 1);
    EXPECT_EQ(g_settingsFlags.bPartMatic, 1);
    EXPECT_EQ(g_settingsFlags.bIzdatNab, 1);
    EXPECT_EQ(g_settingsFlags.bDisStorno, 0);
    EXPECT_STREQ(g_settingsFlags.szVdDescr, "509");
    EXPECT_STREQ(g_settingsFlags.DecimalSep, ",");
    EXPECT_STREQ(g_settingsFlags.GroupingSep, ".");
    EXPECT_EQ(store->GetString("Bool", "LangDefault"), "SLO");
    EXPECT_STREQ(UiText(17), "*Pregledovanje*");
    EXPECT_EQ(g_shown, "") << "WorkYear 0 keeps the year check silent";

    // The second load finds the rows written by the first. The iLcd key now exists but is blank,
    // so the display comes from the registry settings as LCD9.
    ASSERT_EQ(QUpdateParams(*store, RecordMessage), 1);
    EXPECT_STREQ(qparams.iLcd, "LCD9") << "a blank display key names the display of the settings";
    EXPECT_STREQ(g_lcdDisplay.naziv, "LCD-IBM");
    EXPECT_EQ(RowsByGroup().size(), 3u);
}

TEST_P(ParamsDbTest, StoredValuesAreClampedConvertedAndBlanksRewritten) {
    const struct {
        const char* config;
        const char* group;
        const char* key;
        const char* value;
    } stored[] = {
        {"0", "params", "iCopyZe", "9"},           {"0", "params", "bJointMt", "ja"},
        {"01", "params", "MaxKolicina", "   "},    {"01", "params", "TecajValDva", "-7.53"},
        {"01", "params", "szHome", " /srv/kasa "}, {"01", "params", "DflVd", "ABCDEFGH"},
        {"0", "params", "bDecComma", "0"},         {"0", "params", "bSebrin", "1"},
        {"0", "params", "bDisStorno", "5"},        {"01", "pkorisnik", "ValuDefault", "HRK"},
        {"01", "pkorisnik", "RedJedan", "  Obrt Čvorak"}, {"01", "pkorisnik", "FiskOznPros", "  "},
        {"01", "params", "iLcd", "DISP2"},
    };
    // The rows are stored before the load, so each one meets the conversion of its key instead of
    // the insertion of a default.
    for (const auto& s : stored) {
        Set(s.config, s.group, s.key, s.value);
    }
    ASSERT_EQ(session->Execute("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne) VALUES ('01', 'Caffe Lipa')"), 0)
        << session->last().message;
    // InitApp in SetUp left the year at 0, which skips the check; 9999 differs from any current
    // year and triggers the message.
    qparams.WorkYear = 9999;
    ASSERT_EQ(QUpdateParams(*store, RecordMessage), 1);

    struct Check {
        const char* what;
        std::string actual;
        std::string expected;
    };
    // Each result is turned into text so that rows and fields share one table. The bJointMt row
    // keeps "ja" while the field becomes 0, but the blank MaxKolicina row is rewritten to 500.
    // -7.53 loses its sign, ABCDEFGH is cut to five characters, and bDisStorno 5 becomes 1. Outer
    // blanks go from szHome but stay in RedJedan, where they are part of the printed line.
    const Check checks[] = {
        {"iCopyZe row", Stored("0", "params", "iCopyZe"), "9"},
        {"bJointMt row", Stored("0", "params", "bJointMt"), "ja"},
        {"bJointMt", NumberText(qparams.bJointMt), "0"},
        {"MaxKolicina row", Stored("01", "params", "MaxKolicina"), "500"},
        {"MaxKolicina", NumberText(qparams.MaxKolicina), "500.000000"},
        {"TecajValDva", NumberText(qparams.TecajValDva), "7.530000"},
        {"szHome", qparams.szHome, "/srv/kasa"},
        {"DflVd", qparams.DflVd, "ABCDE"},
        {"DecimalSep", g_settingsFlags.DecimalSep, "."},
        {"GroupingSep", g_settingsFlags.GroupingSep, ","},
        {"bDisStorno", NumberText(g_settingsFlags.bDisStorno), "1"},
        {"DfltLang row", Stored("0", "params", "DfltLang"), "1"},
        {"LangDefault", qparams.LangDefault, "CRO"},
        {"ValuDefault", qparams.ValuDefault, "HRK"},
        {"ValuSecond", qparams.ValuSecond, "EUR"},
        {"RedJedan", qparams.RedJedan, "  Obrt Čvorak"},
        {"FiskOznPros row", Stored("01", "pkorisnik", "FiskOznPros"), "POSL1"},
        {"iLcd", qparams.iLcd, "DISP2"},
        {"UiText 25", UiText(25), "Istekao datum"},
        {"year check", g_shown, "NE ISPRAVNA GODINA KNJIŽENJA ???"},
        {"register description", g_registrySettings.OpisBlagajne, "Caffe Lipa"},
    };
    for (const Check& c : checks) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

TEST_P(ParamsDbTest, AKeyThatCannotBeReadKeepsItsStoredValue) {
    Set("01", "params", "szHome", "/srv/kasa");
    Set("0", "params", "bJointMt", "0");
    // The first six reads (PrefBarcod .. bJointMt) fail.
    fake->Fail(sql::FakeOp::Execute, "SELECT conf_opis", 6);
    ASSERT_EQ(QUpdateParams(*store, nullptr), 1);

    // Both stored values differ from their defaults, so the fields show that the default was used
    // and the rows show that it was not saved.
    EXPECT_STREQ(qparams.szHome, kHomeDataFolder) << "the default is used";
    EXPECT_EQ(qparams.bJointMt, 1);
    EXPECT_EQ(Stored("01", "params", "szHome"), "/srv/kasa") << "and not written over the stored value";
    EXPECT_EQ(Stored("0", "params", "bJointMt"), "0");
    // An absent key is not created either when its read fails, since the program cannot know
    // whether a value exists.
    EXPECT_EQ(Stored("01", "params", "PrefBarcod"), "<missing>");
    EXPECT_EQ(Stored("01", "params", "bDvaReda"), "<missing>");
    EXPECT_EQ(Stored("01", "params", "blogAfterOrd"), "0") << "the keys after them are written as usual";
}

// Runs each ParamsDbTest once per engine; the plain ParamsTest above needs no database and runs
// once.
INSTANTIATE_TEST_SUITE_P(Engines, ParamsDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
