/*
 * Surrounds each test with a temporary central database and program settings that point to it.
 * SetUp goes on only when the base fixture has a session and the ODBC driver is installed;
 * TearDown therefore has to cope with a set-up that stopped half-way. The query helpers look at
 * the central side through the fixture's own connection, apart from the program's connections.
 */
#include "central/testing/central_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "central/central_link.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/text.h"
#include "platform/paths/paths.h"

namespace central::testing {

void CentralTest::SetUp() {
    DocumentTest::SetUp();
    if (session == nullptr)
        return;
    if (odbc::testing::SqliteOdbcDriver().empty())
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    AttachProgramConnection(fake);
    source = std::make_unique<odbc::testing::SqliteDataSource>();
    // The old value is kept before it is overwritten, and hadRoot tells a variable that was set
    // from one that was absent.
    if (const char* root = std::getenv("BROVAN_ROOT")) {
        hadRoot = true;
        savedRoot = root;
    }
    setenv("BROVAN_ROOT", source->Folder().c_str(), 1);
    std::filesystem::create_directories(MapPath(std::string(kRootFolderName) + "\\DATA_ZUK"));
    central.Open(source->ConnectionString(), 5);
    CreateCentralTables(central);

    // Starts from default settings so that nothing carries over from an earlier test. The send and
    // main settings name the same source and so reach one database.
    g_registrySettings = RegistrySettings{};
    RegistrySettings& r = g_registrySettings;
    StrCopyBounded(r.Blagajna, "01");
    StrCopyBounded(r.FirSifra, "1");
    StrCopyBounded(r.SendDns, source->Name());
    StrCopyBounded(r.SendServer, "MELVO");
    StrCopyBounded(r.ZukDns, source->Name());
    StrCopyBounded(r.ZukServer, "MELVO");
    StrCopyBounded(r.DefSqlPassword, kDefaultSqlPassword);
    StrCopyBounded(r.ConnectSuffix, kDefaultConnectSuffix);
    r.SendLoginTime = 5;
    r.ZukLoginTime = 5;
    StrCopyBounded(qparams.LangDefault, "CRO");
    scopedHost = std::make_unique<gui::ScopedHost>(host);
    scopedServices = std::make_unique<ScopedProgramServices>(services);
}

void CentralTest::TearDown() {
    // The scopes go first and the connections are closed before the data source they use is
    // destroyed.
    scopedServices.reset();
    scopedHost.reset();
    MainDbClose();
    SendDbClose();
    central.Close();
    // Without a source the environment was not changed; restoring it then would remove a
    // BROVAN_ROOT that was never replaced.
    if (source != nullptr) {
        if (hadRoot)
            setenv("BROVAN_ROOT", savedRoot.c_str(), 1);
        else
            unsetenv("BROVAN_ROOT");
    }
    source.reset();
    DocumentTest::TearDown();
}

std::string CentralTest::CentralText(const std::string& sql) {
    odbc::Statement st(central);
    st.ExecDirect(sql);
    std::string value;
    if (st.Fetch())
        st.GetText(1, &value);
    return value;
}

// A query without a row gives 0, just like a count of zero.
int CentralTest::CentralCount(const std::string& sql) {
    return std::atoi(CentralText(sql).c_str());
}

// The directory walk has no fixed order, so with several logs only the order of lines within one
// file can be relied on.
std::string CentralTest::MonthLogText() {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source->Folder())) {
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
    }
    return all;
}

}  // namespace central::testing
