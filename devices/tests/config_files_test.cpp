#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/db_backup.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "devices/config_transfer.h"
#include "devices/tests/program_tables.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "schema/testing/database_test.h"
#include "ui/scripted_program_services.h"

namespace fs = std::filesystem;

namespace {

// The service menu's file functions on the program's connection, under a root folder of their own.
class ConfigFilesTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        if (session == nullptr)
            return;
        char pattern[] = "/tmp/brovan_cfgfiles_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        PathsSetRoot(root.string());
        SqlAttachSession(&g_dbConnection, fake);
        ASSERT_GE(SqlExec("DELETE FROM db_config"), 0) << SqlErrorText;
    }
    void TearDown() override {
        if (!root.empty()) {
            SqlDisconnect(&g_dbConnection);
            SqlClearConnection(&g_dbConnection);
            PathsSetRoot("");
            fs::remove_all(root);
        }
        DataAccessTest::TearDown();
    }

    void Add(const char* config, const char* group, const char* subgroup, const char* key, const char* value,
             int32_t type) {
        ASSERT_EQ(QDbSaveConfig(&g_dbConnection, config, group, subgroup, "5", key, value, type, 2, errmsg), 1) << errmsg;
    }
    std::vector<std::string> Rows() { return servicetest::ConfigRows(); }
    std::vector<std::string> EventLines() { return servicetest::EventLines(); }
    fs::path File(const char* systemPath) const { return MapPath(systemPath); }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
    gui::ScriptedHost host;
    ScriptedProgramServices program;
    ScopedProgramServices scopedProgram{program};
};

TEST_P(ConfigFilesTest, AnExportedFileImportsAsTheSameRowsAndEndsTheProgram) {
    Add("01", "params", "iPos_I", "Port", "COM1 9600", 7);
    Add("0", "qbackup", "a", "1", "echo backup", -3);
    Add("POS", "ppos_printer", "cmd", "init", "27 64", 0);
    Add("0", "params", "x", "semi", "a;b", 1);
    std::vector<std::string> expected = Rows();
    expected.erase(std::remove(expected.begin(), expected.end(), "0|params|x|5|semi|a;b|1"), expected.end());
    ASSERT_EQ(expected.size(), 3u);

    host.QueueYesNo(true);
    EXPECT_EQ(ExportConfiguration(host), 1);
    ASSERT_EQ(host.Texts().size(), 2u);
    EXPECT_EQ(host.Texts()[1],
              "EXPORT CONFIGURACIJE JE USPJEŠNO NAPRAVLJEN (CONFIGE.INI)!!!\nZA IMPORT POTREBNO JE PROMJENITI IME "
              "DATOTEKE U (CONFIG.INI)\n\nREDOVI SA ZNAKOM ; U VRIJEDNOSTI NISU IZVEZENI:\n0 params x semi");
    const std::string exported = Read(File(kConfigExportFile));
    EXPECT_NE(exported.find("01 ; params ; iPos_I ; 5 ; Port ; COM1 9600  ;  7 ;\n"), std::string::npos) << exported;

    // A second export finds the file and leaves it alone; No asks nothing further.
    host.Clear();
    host.QueueYesNo(true);
    EXPECT_EQ(ExportConfiguration(host), 0);
    EXPECT_EQ(host.Texts().back(), "EXPORT KONFIGURACIJE NIJE DOSTUPAN !!!");
    host.Clear();
    host.QueueYesNo(false);
    EXPECT_EQ(ExportConfiguration(host), 0);
    EXPECT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(Read(File(kConfigExportFile)), exported);

    fs::rename(File(kConfigExportFile), File(kConfigImportFile));
    ASSERT_EQ(SqlExec("DELETE FROM db_config WHERE conf_grupa = 'qbackup'"), 0);
    Add("02", "params", "new", "k", "v", 2);
    host.Clear();
    EXPECT_EQ(ImportConfiguration(host), 1);
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(fs::exists(File(kConfigImportFile)));
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"IMPORT CONFIGURACIJE JE USPJEŠNO NAPRAVLJEN !!!",
                                                      "DA BI PARAMETRI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI "
                                                      "PROGRAM!!!!"}));
    EXPECT_EQ(program.Ends(), std::vector<int>{0});
    EXPECT_EQ(EventLines(), (std::vector<std::string>{"Izvršen Export konfiguracije!!!", "Izvršen import konfiguracije!!!"}));
}

TEST_P(ConfigFilesTest, ImportReadsTheFileFormAndRefusesAFileWithAnyBadLineWhole) {
    Add("01", "params", "keep", "k", "old", 4);
    const std::vector<std::string> before = Rows();
    const std::string good = "\r\n01 ; params ; a ; 1 ; k ; v  ;  5 ;\r\n   \t\n01 ; ] ; a ; 1 ; k ; v ; 1\n"
                             "01 ; params ;; 2 ; k2 ; v ; 3\n0 ; params ; b ; ] ; k ; ]x ; 2 ; extra\n";
    struct Case {
        const char* what;
        std::string file;
        std::string message;
    };
    fs::create_directories(File(kConfigImportFile).parent_path());
    const Case refused[] = {
        {"a duplicate row in the middle", good + "01 ; params ; a ; 9 ; k ; dup ; 0\n" + good.substr(2),
         "Nije primio parametar: params  a  dup "},
        {"a line over 499 characters", good + "0 ; grp ; sub ; 1 ; k ; " + std::string(480, 'v') + " ; 0\n",
         "Nije primio parametar: grp  sub  " + std::string(256, 'v') + " "},
    };
    for (const Case& c : refused) {
        std::ofstream(File(kConfigImportFile)) << c.file;
        host.Clear();
        EXPECT_EQ(ImportConfiguration(host), 0) << c.what;
        EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_TRUE(fs::exists(File(kConfigImportFile))) << c.what;
    }
    EXPECT_TRUE(program.Ends().empty());

    std::ofstream(File(kConfigImportFile)) << good;
    host.Clear();
    EXPECT_EQ(ImportConfiguration(host), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0|params|b||k||2", "01|params|2|k2|v|3|0", "01|params|a|1|k|v|5"}));

    fs::remove(File(kConfigImportFile));
    host.Clear();
    EXPECT_EQ(ImportConfiguration(host), 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"PODACI ZA UNOS CONFIGURACIJE NISU DOSTUPNI !!!"});
}

TEST_P(ConfigFilesTest, RestoreWithoutABackupFileOnlySaysSo) {
    host.QueueYesNo(true);
    EXPECT_EQ(RestoreDatabase(host), 0);
    EXPECT_EQ(host.Texts().back(), "PODACI ZA RESTORE NISU DOSTUPNI,  !!!");
    EXPECT_EQ(host.Texts().size(), 2u);
    EXPECT_EQ(g_dbConnection.connected, 1);
    EXPECT_TRUE(program.Ends().empty());
}

TEST_P(ConfigFilesTest, RestoreDeletesTheBackupOnlyAfterItWasRestored) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "the PostgreSQL restore runs on a database of its own in DbBackupPostgres";
    // The program's connection as the settings describe it, opened for real.
    SqlDisconnect(&g_dbConnection);
    std::snprintf(g_dbConnection.engine, sizeof g_dbConnection.engine, "sqlite");
    std::snprintf(g_dbConnection.database, sizeof g_dbConnection.database, "%s", sqlitePath.c_str());
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlErrorText;
    Add("01", "params", "a", "k", "at backup", 1);
    fs::create_directories(File(kRestoreFile).parent_path());
    std::string error;
    ASSERT_TRUE(BackupFor(g_dbConnection)->Backup(File(kRestoreFile).string(), &error)) << error;
    ASSERT_EQ(QDbSaveConfig(&g_dbConnection, "01", "params", "a", "5", "k", "later", 1, 1, errmsg), 1) << errmsg;

    // A file that is no backup: refused, kept, the program ends all the same.
    const std::string backupFile = Read(File(kRestoreFile));
    std::ofstream(File(kRestoreFile)) << "junk";
    host.QueueYesNo(true);
    EXPECT_EQ(RestoreDatabase(host), 1);
    EXPECT_EQ(host.Texts().back().rfind("RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\nsqlite restore: ", 0), 0u)
        << host.Texts().back();
    EXPECT_TRUE(fs::exists(File(kRestoreFile)));
    EXPECT_EQ(program.Ends(), std::vector<int>{0});
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlErrorText;
    EXPECT_EQ(Rows(), std::vector<std::string>{"01|params|a|5|k|later|1"});

    std::ofstream(File(kRestoreFile), std::ios::binary) << backupFile;
    host.Clear();
    host.QueueYesNo(true);
    EXPECT_EQ(RestoreDatabase(host), 1);
    EXPECT_EQ(host.Texts().back(), "DA BI PODACI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    EXPECT_FALSE(fs::exists(File(kRestoreFile)));
    EXPECT_EQ(program.Ends(), (std::vector<int>{0, 0}));
    ASSERT_EQ(g_dbConnection.connected, 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"01|params|a|5|k|at backup|1"});
    EXPECT_EQ(EventLines(), std::vector<std::string>{"IZVRŠEN RESTORE SQL BAZE PODATAKA !!!"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ConfigFilesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
