#pragma once
// The fixture of the central link: the local test database (both engines) as the program's
// connection, and a central system on the SQLite ODBC driver — a data source in a temporary
// odbc.ini whose database holds the central tables made from the local schema. The send and main
// settings name that source; the root folder (month log) is the temporary folder.

#include <memory>
#include <string>

#include "central/testing/central_tables.h"
#include "common/registry_settings.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/scripted_host.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/testing/odbc_source.h"
#include "ui/scripted_program_services.h"

namespace central::testing {

class CentralTest : public dbtest::DocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One value of a query on the central side ("" for none or NULL), and a count.
    std::string CentralText(const std::string& sql);
    int CentralCount(const std::string& sql);
    // The month log's lines so far.
    std::string MonthLogText();

    std::unique_ptr<odbc::testing::SqliteDataSource> source;
    odbc::Connection central;  // the test's own view of the central database
    gui::ScriptedHost host;
    std::unique_ptr<gui::ScopedHost> scopedHost;
    ScriptedProgramServices services;
    std::unique_ptr<ScopedProgramServices> scopedServices;
    std::string savedRoot;
    bool hadRoot = false;
};

}  // namespace central::testing
