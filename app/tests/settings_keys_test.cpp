// Start-up, the registry parameters dialog and the service menu read the same settings keys: on a
// new PC's empty file and on a file whose every value differs from its default, each key means the
// same to every reader of it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/registry_params_dlg.h"
#include "app/tests/app_sandbox.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/settings_keys.h"
#include "common/trace.h"
#include "devices/service_params_dlg.h"
#include "platform/gui/scripted_host.h"
#include "platform/settings/settings_store.h"
#include "schema/testing/database_test.h"

namespace fs = std::filesystem;

namespace {

// What start-up filled.
struct StartUp {
    RegistrySettings settings;
    SettingsFlags flags;
    ActivePrinterNames printers;
    DbConnection connection;
    RegInitParams params;

    // The result points into this object, so it must not outlive it. StartUpHolds relies on that
    // to let a key's fill write into a copy.
    SettingBlocks Blocks() { return {&settings, &flags, &printers, &connection, &params}; }
};

// Runs per engine with a database, an application sandbox holding the settings file, and a
// scripted host that stands in for the desktop while the dialogs are open.
class SettingsKeysTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Without a session there is nothing to attach, and sandbox_ stays null. TearDown still
        // runs then, and its reset of a null pointer does nothing.
        if (session == nullptr)
            return;
        sandbox_ = std::make_unique<AppSandbox>();
        AttachProgramConnection(session);
    }
    void TearDown() override {
        // The trace is ended while the sandbox still stands, and the base's part comes last, after
        // everything built on top of it is gone.
        TraceEnd();
        sandbox_.reset();
        DatabaseTest::TearDown();
    }

    // A value unlike the key's default and every other key's: texts of two upper-case characters
    // (the dialog's shortest fields hold two, and start-up upper-cases a host name).
    static SettingValue Unlike(const SettingKey& key, int index) {
        // A default of 0 becomes 1, 1 becomes 0 and 5 would become 6, so a switch stays within 0
        // and 1. For texts, index 0 gives "A0" and index 27 gives "C7"; the first character stays
        // a letter up to index 259.
        SettingValue value;
        if (key.type == SettingType::Int)
            value.number = key.number == 0 ? 1 : key.number == 1 ? 0 : key.number + 1;
        else
            value.text = {static_cast<char>('A' + index / 10), static_cast<char>('0' + index % 10)};
        return value;
    }

    // Start-up on the file as it is; the file is then put back, so the dialogs read what start-up read.
    static StartUp RunStartUp() {
        const std::string path = ProgramSettings().FilePath();
        // Tells a missing file from an empty one: a missing one is removed again afterwards, an
        // empty one is written back empty.
        std::optional<std::string> before;
        if (fs::exists(path)) {
            std::ifstream in(path, std::ios::binary);
            before = (std::stringstream() << in.rdbuf()).str();
        }
        StartUp s;
        // Clears the padding as well as the members, because StartUpHolds compares whole objects
        // byte by byte.
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        RegInit(ProgramSettings(), "KASA1",
                {&s.settings, &s.flags, &s.printers, &s.connection, &s.params, nullptr, nullptr});
        if (before)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *before;
        else
            fs::remove(path);
        return s;
    }

    // True when start-up holds value for key: putting it into the filled blocks changes nothing.
    static bool StartUpHolds(const StartUp& started, const SettingKey& key, const SettingValue& value) {
        // If start-up stored 1 and value is 1, fill writes the same bytes and the comparison gives
        // 0; had it stored 0, the copy would now differ. The started blocks themselves stay as
        // they were for the next key.
        StartUp probe;
        std::memcpy(static_cast<void*>(&probe), &started, sizeof probe);
        key.fill(probe.Blocks(), value);
        return std::memcmp(&probe, &started, sizeof probe) == 0;
    }

    std::unique_ptr<AppSandbox> sandbox_;
    // Declared before scopedHost_, which refers to it: members are destroyed in reverse order, so
    // the scope ends before its host does.
    gui::ScriptedHost host_;
    gui::ScopedHost scopedHost_{host_};
};

// Each pass collects the expected value of every key in places, then lets start-up, the two
// dialogs and the lists report what they read. A wrong value and a key that nobody read fail
// separately.
TEST_P(SettingsKeysTest, EveryReaderOfAKeyReadsTheSameValue) {
    struct Place {
        const char* section;
        const SettingKey* key;
        SettingValue expected;
        int readers = 0;
    };
    for (const bool unlike : {false, true}) {
        SCOPED_TRACE(unlike ? "values unlike the defaults" : "empty file");
        fs::remove(ProgramSettings().FilePath());
        std::map<std::string, Place> places;  // by "section\name"
        // Runs on across the sections and also counts the number keys, so no two texts of a pass
        // are equal.
        int index = 0;
        for (const SettingSection& section : SettingSections()) {
            for (const SettingKey& key : section.keys) {
                Place place{section.name, &key, {}};
                if (unlike) {
                    place.expected = Unlike(key, index++);
                    if (key.type == SettingType::Int)
                        ASSERT_EQ(ProgramSettings().SetInt(section.name, key.name, place.expected.number), 1);
                    else
                        ASSERT_EQ(ProgramSettings().SetString(section.name, key.name, place.expected.text), 1);
                }
                // Section and name together are the identity of a key; a second entry with the
                // same pair would replace the first here.
                places[std::string(section.name) + "\\" + key.name] = place;
            }
        }
        if (!unlike) {
            // With no file to read, what ReadSetting returns is the default, and the other readers
            // are held to it.
            for (auto& [name, place] : places)
                place.expected = ReadSetting(ProgramSettings(), place.section, *place.key);
            EXPECT_EQ(places.at("Params\\user").expected.text, kDefaultSqlUser);
            EXPECT_EQ(places.at("Params\\password").expected.text, kDefaultSqlPassword);
        }
        // An unknown key is reported as a failure, but the first place is returned so that the
        // remaining checks can still run.
        auto place = [&](const char* section, const char* name) -> Place& {
            const auto found = places.find(std::string(section) + "\\" + name);
            EXPECT_NE(found, places.end()) << section << "\\" << name << " is in no table";
            return found != places.end() ? found->second : places.begin()->second;
        };
        // The reader is counted even when its value is wrong, so the last loop reports only keys
        // that were not looked at.
        auto shownText = [&](const char* reader, const char* section, const char* name, const std::string& shown) {
            Place& p = place(section, name);
            ++p.readers;
            EXPECT_EQ(shown, p.expected.text) << reader << ", " << section << "\\" << name;
        };
        // The dialogs show numbers as text, so the comparison is made on decimal digits without
        // blanks or leading zeros.
        auto shownInt = [&](const char* reader, const char* section, const char* name, const std::string& shown) {
            Place& p = place(section, name);
            ++p.readers;
            EXPECT_EQ(shown, std::to_string(p.expected.number)) << reader << ", " << section << "\\" << name;
        };
        // A check box can tell only zero from nonzero, so a stored 2 counts as checked just like
        // 1.
        auto shownCheck = [&](const char* reader, const char* section, const char* name, bool shown) {
            Place& p = place(section, name);
            ++p.readers;
            EXPECT_EQ(shown, p.expected.number != 0) << reader << ", " << section << "\\" << name;
        };

        const StartUp started = RunStartUp();
        for (auto& [name, p] : places) {
            // A key without fill goes into none of start-up's blocks; a dialog or the lists must
            // then account for it.
            if (p.key->fill == nullptr)
                continue;
            ++p.readers;
            EXPECT_TRUE(StartUpHolds(started, *p.key, p.expected)) << "start-up, " << name;
        }

        // RunStartUp filled blocks of its own, so they are copied to the program's globals before
        // either dialog opens.
        g_registrySettings = started.settings;
        g_settingsFlags = started.flags;
        {
            CRegistryParamsDlg dlg;
            dlg.Begin();
            using Kind = CRegistryParamsDlg::Kind;
            for (const CRegistryParamsDlg::Field& f : CRegistryParamsDlg::Fields()) {
                if (f.kind == Kind::Check)
                    shownCheck("registry dialog", f.section, f.name, dlg.IsChecked(f.id));
                else if (f.kind == Kind::Int)
                    shownInt("registry dialog", f.section, f.name, dlg.ItemText(f.id));
                else
                    shownText("registry dialog", f.section, f.name, dlg.ItemText(f.id));
            }
            // Two boxes stand for one number: the double plus gives 2 whatever the other box
            // shows, the single plus alone gives 1, and neither gives 0.
            const int height = dlg.IsChecked(CRegistryParamsDlg::kHeightPlusPlus) ? 2
                               : dlg.IsChecked(CRegistryParamsDlg::kHeightPlus)   ? 1
                                                                                   : 0;
            shownInt("registry dialog", "Params", "Height", std::to_string(height));
            shownText("registry dialog", "Params", "SocketIp", dlg.ItemText(CRegistryParamsDlg::kSocketIp));
            shownText("registry dialog", "Params", "SocketPort", dlg.ItemText(CRegistryParamsDlg::kSocketPort));
            // Left with Cancel, since the service menu and the lists still have to read the values
            // of this pass.
            dlg.PressButton(gui::IDCANCEL);
        }
        {
            CServiceParamsDlg dlg(ServiceMenuHooks{});
            dlg.Begin();
            using S = CServiceParamsDlg;
            const struct {
                int id;
                const char* section;
                const char* name;
            } checks[] = {
                {S::kDblRow2, "Bool", "bDblRow2"},         {S::kDblRow3, "Bool", "bDblRow3"},
                {S::kBarcRs232, "Bool", "bBarcRS232"},     {S::kCheckTem, "Bool", "bCheckTem"},
                {S::kCheckItemCr, "Bool", "bCheckItemCr"}, {S::kAutoLock, "Bool", "bAutoLockN"},
            };
            for (const auto& c : checks)
                shownCheck("service menu", c.section, c.name, dlg.IsChecked(c.id));
            shownText("service menu", "Bool", "sPortParams", dlg.ItemText(S::kPortParams));
            shownInt("service menu", "Bool", "iDfltMkd", dlg.ItemText(S::kDefaultMkd));
            shownText("service menu", "ZUK", "FirVlasnik", dlg.ItemText(S::kCompany));
            shownText("service menu", "ZUK", "FirVl2", dlg.ItemText(S::kNote));
            dlg.PressButton(gui::IDCANCEL);
        }
        // The lists read the row height as they open.
        shownInt("lists", "Params", "Height", std::to_string(ListRowHeight(ProgramSettings())));
        // Catches a key that was added to the tables but that no reader, or no check above,
        // covers.
        for (const auto& [name, p] : places)
            EXPECT_GT(p.readers, 0) << name << " is read by none of them";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SettingsKeysTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
