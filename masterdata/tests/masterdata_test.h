#pragma once
// The fixture of the master-data dialogs: the program's connection on the test database (both
// engines, through a fake session that can be scripted to fail), register 01 of firm 1 as the
// working register, the scripted host and the scripted program services.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/list_control.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/settings/testing/settings_home.h"
#include "schema/testing/database_test.h"
#include "ui/scripted_program_services.h"

class MasterDataTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        if (session == nullptr) {
            return;
        }
        AttachProgramConnection(fake);
        g_registrySettings = RegistrySettings{};
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        StrCopyBounded(g_registrySettings.FirSifra, "1");
        StrCopyBounded(g_registrySettings.FirVlasnik, "Alfa d.o.o.");
        StrCopyBounded(qparams.LangDefault, "CRO");
    }

    static std::vector<std::string> Column(const gui::ListControl& list, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.ItemCount(); ++row) {
            texts.push_back(list.ItemText(row, column));
        }
        return texts;
    }
    // The first row whose cell in the column holds the text, or -1.
    static int RowOf(const gui::ListControl& list, int column, const std::string& text) {
        for (int row = 0; row < list.ItemCount(); ++row) {
            if (list.ItemText(row, column) == text) {
                return row;
            }
        }
        return -1;
    }
    static std::vector<std::string> Headers(const gui::ListControl& list) {
        std::vector<std::string> texts;
        for (int column = 0; column < list.ColumnCount(); ++column) {
            texts.push_back(list.headerItem()->text(column).toStdString());
        }
        return texts;
    }
    // The dialogs the host ran, by template id.
    std::vector<std::string> Dialogs() const {
        std::vector<std::string> ids;
        for (const auto& shown : host.History()) {
            if (shown.kind == gui::ScriptedHost::Kind::Dialog) {
                ids.push_back(shown.text);
            }
        }
        return ids;
    }

    gui::ScriptedHost host;
    gui::ScopedHost scopedHost{host};
    ScriptedProgramServices services;
    ScopedProgramServices scopedServices{services};
};

// The same with a root folder of its own, for the dialogs that write the monthly log or request files.
class MasterDataLogTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        root_ = settings_testing::MakeTempFolder("brovan-masterdata-root-");
        PathsSetRoot(root_);
        std::error_code ignored;
        std::filesystem::create_directories(MapPath("C:\\1ORBELAN\\DATA_ZUK"), ignored);
    }
    void TearDown() override {
        PathsSetRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        MasterDataTest::TearDown();
    }
    // The lines of this month's log.
    static std::string MonthLogText() {
        const LocalTime now = LocalNow();
        char name[32];
        std::snprintf(name, sizeof name, "/%04d%02d.log", now.year, now.month);
        std::ifstream in(MapPath("C:\\1ORBELAN\\DATA_ZUK") + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string root_;
};
