/*
 * Tests the export and import of db_config through a text file, and the restore of the whole
 * database from a backup file. The fixture gives each test a root folder of its own, an emptied
 * db_config, a scripted host that answers questions and collects texts, and program services that
 * record when the program is told to end. A test puts a file in place, queues the answer, calls
 * the function and then compares four things: the texts shown, the rows, whether the file is still
 * there, and the recorded ends. A refusal must leave rows and file as they were. The PostgreSQL
 * restore has a test outside the fixture, because it needs a database it may replace.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_backup.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/testing/pg_server.h"
#include "common/text.h"
#include "devices/config_transfer.h"
#include "devices/tests/program_tables.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "schema/schema.h"
#include "schema/testing/database_test.h"
#include "ui/scripted_program_services.h"

namespace fs = std::filesystem;

namespace {

// The service menu's file functions on the program's connection, under a root folder of their own.
class ConfigFilesTest : public schema::testing::DataAccessTest {
protected:
    // Without a session from the base class the set-up stops before root is set, and TearDown
    // takes the empty root as the sign that there is no folder to remove. The program's connection
    // is attached to fake, which lets a test make a chosen database operation fail.
    void SetUp() override {
        DataAccessTest::SetUp();
        if (session == nullptr)
            return;
        char pattern[] = "/tmp/brovan_cfgfiles_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        PathsSetRoot(root.string());
        AttachProgramConnection(fake);
        ASSERT_GE(SqlExec("DELETE FROM db_config"), 0) << SqlErrorText;
    }
    // The root for paths is global to the process, so it is reset before the folder behind it
    // disappears.
    void TearDown() override {
        if (!root.empty()) {
            PathsSetRoot("");
            fs::remove_all(root);
        }
        DataAccessTest::TearDown();
    }

    // The rows written here have 5 as their fourth field. Add("0", "params", "x", "semi", "a;b",
    // 1) is listed by Rows() as 0|params|x|5|semi|a;b|1.
    void Add(const char* config, const char* group, const char* subgroup, const char* key, const char* value,
             int32_t type) {
        ASSERT_EQ(QDbSaveConfig(&g_dbConnection, config, group, subgroup, "5", key, value, type, 2, errmsg), 1) << errmsg;
    }
    std::vector<std::string> Rows() { return servicetest::ConfigRows(); }
    std::vector<std::string> EventLines() { return servicetest::EventLines(); }
    fs::path File(const char* systemPath) const { return MapPath(systemPath); }
    // A file that cannot be opened reads as an empty string.
    std::string Read(const fs::path& path) const {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
    gui::ScriptedHost host;
    ScriptedProgramServices program;
    // Declared after program, which it refers to, so it is built later and destroyed earlier.
    ScopedProgramServices scopedProgram{program};
};

TEST_P(ConfigFilesTest, AnExportedFileImportsAsTheSameRowsAndEndsTheProgram) {
    Add("01", "params", "iPos_I", "Port", "COM1 9600", 7);
    Add("0", "qbackup", "a", "1", "echo backup", -3);
    Add("POS", "ppos_printer", "cmd", "init", "27 64", 0);
    // The semicolon separates the fields of the file, so a value that holds one cannot be written.
    // The row is left out of the export and named in the closing message, and it is missing from
    // expected for the same reason.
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
    EXPECT_EQ(fs::status(File(kConfigExportFile)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the whole configuration is the user's alone, as a backup is";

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

    // The export and the import use different names, so the file has to be renamed by hand, as the
    // closing message tells the user.
    fs::rename(File(kConfigExportFile), File(kConfigImportFile));
    // The table is changed in both directions before the import: the qbackup row is gone and a row
    // of 02 is new. The rows equal expected only if the import brings the first back and drops the
    // second, so it replaces the table and does not merge into it.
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

// A file is taken whole or not at all, with the same result on both engines: a line the table cannot
// hold as it stands (not UTF-8, a NUL, a field longer than its column) and a file without any row
// are refused before the table is touched, and the file stays.
TEST_P(ConfigFilesTest, ImportReadsTheFileFormAndRefusesAFileWithAnyBadLineWhole) {
    using namespace std::string_literals;
    Add("01", "params", "keep", "k", "old", 4);
    const std::vector<std::string> before = Rows();
    // 255 letters of two bytes each, 510 bytes in all. The value fills its column exactly, and its
    // line has 284 characters but 539 bytes, so both the column limit and the limit of 499 for a
    // line must count characters.
    std::string longest;
    for (int i = 0; i < 255; ++i)
        longest += "š";
    const std::string good = "\r\n01 ; params ; a ; 1 ; k ; v  ;  5 ;\r\n   \t\n01 ; ] ; a ; 1 ; k ; v ; 1\n"
                             "01 ; params ;; 2 ; k2 ; v ; 3\n0 ; params ; b ; ] ; k ; ]x ; 2 ; extra\n"
                             "0 ; params ; c ; 1 ; k ; " + longest + " ; 0\n";
    struct Case {
        const char* what;
        std::string file;
        std::string message;
    };
    const std::string notMade = "IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!\n";
    fs::create_directories(File(kConfigImportFile).parent_path());
    const Case refused[] = {
        {"a duplicate row in the middle", good + "01 ; params ; a ; 9 ; k ; dup ; 0\n" + good.substr(2),
         notMade + "CONFIG.INI, redak 8: Nije primio parametar: params  a  dup "},
        {"a line over 499 characters", good + "0 ; grp ; sub ; 1 ; k ; " + std::string(480, 'v') + " ; 0\n",
         notMade + "CONFIG.INI, redak 8: redak je duži od 499 znakova"},
        {"an empty file", "", notMade + "CONFIG.INI nema nijednog retka konfiguracije."},
        {"blank lines and lines without a group", "\r\n  \t \n01 ; ] ; a ; 1 ; k ; v ; 1\n;;;\n",
         notMade + "CONFIG.INI nema nijednog retka konfiguracije."},
        {"a value that is not UTF-8", good + "0 ; params ; d ; 1 ; k ; cijena \xE8 ; 0\n",
         notMade + "CONFIG.INI, redak 8: tekst nije ispravan UTF-8"},
        {"a NUL in a value", good + "0 ; params ; d ; 1 ; k ; a\0b ; 0\n"s,
         notMade + "CONFIG.INI, redak 8: redak sadrži znak NUL"},
        {"a group longer than its column", "0 ; " + std::string(32, 'g') + " ; d ; 1 ; k ; v ; 0\n" + good,
         notMade + "CONFIG.INI, redak 1: polje 2 (conf_grupa) je duže od 31 znakova"},
        {"a value longer than its column", good + "0 ; params ; d ; 1 ; k ; " + longest + "x ; 0\n",
         notMade + "CONFIG.INI, redak 8: polje 6 (conf_opis) je duže od 255 znakova"},
    };
    for (const Case& c : refused) {
        // The temporary stream truncates the file of the case before and closes at the end of the
        // statement, so the import finds the text complete.
        std::ofstream(File(kConfigImportFile)) << c.file;
        host.Clear();
        EXPECT_EQ(ImportConfiguration(host), 0) << c.what;
        EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_TRUE(fs::exists(File(kConfigImportFile))) << c.what;
    }
    // A refused import changes nothing, so there is no reason to start the program again.
    EXPECT_TRUE(program.Ends().empty());

    std::ofstream(File(kConfigImportFile)) << good;
    host.Clear();
    EXPECT_EQ(ImportConfiguration(host), 1);
    // The row with the key k under keep is gone: a good file replaces the whole table.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0|params|b||k||2", "0|params|c|1|k|" + longest + "|0",
                                                "01|params|2|k2|v|3|0", "01|params|a|1|k|v|5"}));

    // Removing a file that is already gone is no error, so this holds whether or not the import
    // deleted it.
    fs::remove(File(kConfigImportFile));
    host.Clear();
    EXPECT_EQ(ImportConfiguration(host), 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"PODACI ZA UNOS CONFIGURACIJE NISU DOSTUPNI !!!"});
}

// A file saved by another editor: a byte-order mark at its start, CR or CRLF line ends. Blank lines do
// not count toward the limit of rows, and every refusal names its line.
TEST_P(ConfigFilesTest, ImportTakesAFileAsAnotherEditorSavedIt) {
    const std::vector<std::string> three = {"1 ; params ; a ; 1 ; k ; v1 ; 1",
                                            "1 ; params ; b ; 1 ; k ; v2 ; 2",
                                            "2 ; params ; c ; 1 ; k ; v3 ; 3"};
    const std::vector<std::string> threeRows = {"1|params|a|1|k|v1|1", "1|params|b|1|k|v2|2",
                                                "2|params|c|1|k|v3|3"};
    auto joined = [](const std::vector<std::string>& lines, const char* end) {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        return text;
    };
    // The first line is blank, and every hundredth row has a blank line or one without a group before it.
    auto manyRows = [](int count, std::vector<std::string>* rows) {
        std::string text = "\n";
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 0)
                text += i % 200 == 0 ? "   \t\n" : "0 ; ] ; x ; 1 ; k ; v ; 0\n";
            text += StrPrintf("0 ; params ; s%05d ; 1 ; k ; v ; 0\n", i);
            if (rows != nullptr)
                rows->push_back(StrPrintf("0|params|s%05d|1|k|v|0", i));
        }
        return text;
    };
    std::vector<std::string> tenThousand;
    const std::string tenThousandFile = manyRows(10000, &tenThousand);
    const std::string notMade = "IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!\n";
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> rows;  // none: refused with message
        std::string message;
    };
    const Case cases[] = {
        {"a byte-order mark and three rows", "\xEF\xBB\xBF" + joined(three, "\n"), threeRows, ""},
        {"CR line ends", joined(three, "\r"), threeRows, ""},
        {"CRLF line ends", joined(three, "\r\n"), threeRows, ""},
        {"LF line ends, the last one missing", joined(three, "\n").substr(0, joined(three, "\n").size() - 1),
         threeRows, ""},
        {"10,000 rows and blank lines", tenThousandFile, tenThousand, ""},
        {"10,001 rows",
         manyRows(10001, nullptr),
         {},
         notMade + "CONFIG.INI, redak 10103: više od 10000 redaka konfiguracije"},
        {"a duplicate key",
         joined(three, "\n") + "1 ; params ; a ; 2 ; k ; dup ; 0\n" + three[2] + "\n",
         {},
         notMade + "CONFIG.INI, redak 4: Nije primio parametar: params  a  dup "},
    };
    fs::create_directories(File(kConfigImportFile).parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(SqlExec("DELETE FROM db_config"), 0) << SqlErrorText;
        // The row shows which way a case went: it must be gone after an import and still there
        // after a refusal.
        Add("9", "params", "keep", "k", "old", 4);
        const std::vector<std::string> before = Rows();
        std::ofstream(File(kConfigImportFile), std::ios::binary) << c.file;
        host.Clear();
        // The recorded ends add up over the cases, so each case is measured against the count
        // before it.
        const size_t ends = program.Ends().size();
        if (c.rows.empty()) {
            EXPECT_EQ(ImportConfiguration(host), 0);
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(Rows(), before);
            EXPECT_TRUE(fs::exists(File(kConfigImportFile)));
            EXPECT_EQ(program.Ends().size(), ends);
            continue;
        }
        EXPECT_EQ(ImportConfiguration(host), 1);
        EXPECT_EQ(host.Texts(),
                  (std::vector<std::string>{"IMPORT CONFIGURACIJE JE USPJEŠNO NAPRAVLJEN !!!",
                                            "DA BI PARAMETRI BILI PRIHVAČENI POTREBNO JE PONOVO "
                                            "STARTATI PROGRAM!!!!"}));
        // The expected rows are listed in byte order, so the rows read are sorted the same way and
        // the order of the query does not matter.
        std::vector<std::string> rows = Rows();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(fs::exists(File(kConfigImportFile)));
        EXPECT_EQ(program.Ends().size(), ends + 1);
    }
}

// A database that refuses the import (a full disk, a lost server) leaves the table and the file as
// they were, and the refusal says why.
TEST_P(ConfigFilesTest, AnImportTheDatabaseRefusesGivesTheReason) {
    Add("9", "params", "keep", "k", "old", 4);
    const std::vector<std::string> before = Rows();
    fs::create_directories(File(kConfigImportFile).parent_path());
    const std::string notMade = "IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!\n";
    struct Case {
        const char* what;
        sql::FakeOp op;
        const char* match;
        std::string message;
    };
    // The three places where the import can fail: before anything is changed, at the emptying of
    // the table, and at the commit, when the old rows are already deleted and the new one is in.
    // In the last two the old row must be back afterwards, which needs the delete and the inserts
    // to share one transaction.
    const Case cases[] = {
        {"begin", sql::FakeOp::Begin, "", notMade + "Error SqlBeginTransaction : Injected failure of BEGIN"},
        {"emptying the table", sql::FakeOp::Execute, "DELETE FROM db_config",
         notMade + "Error delete :\n SQL Server Message 90001: 'Injected failure of   DELETE FROM db_config  '"},
        {"commit", sql::FakeOp::Commit, "", notMade + "Error COMMIT :\n Injected failure of COMMIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(File(kConfigImportFile)) << "1 ; params ; a ; 1 ; k ; v1 ; 1\n";
        host.Clear();
        // The failure is set after the file is written and just before the call, so the import is
        // what meets it. An empty match goes with the operations that have no statement text to
        // compare.
        fake->Fail(c.op, c.match);
        EXPECT_EQ(ImportConfiguration(host), 0);
        EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Rows(), before);
        EXPECT_TRUE(fs::exists(File(kConfigImportFile)));
    }
    EXPECT_TRUE(program.Ends().empty());
}

// The question is asked first and the missing file is reported after it, hence two texts. The
// connection is still open and the program goes on, unlike after a restore that was tried.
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
    // The same key now holds "later" in the database and "at backup" in the backup, so the value
    // read afterwards tells which of the two is in place.
    ASSERT_EQ(QDbSaveConfig(&g_dbConnection, "01", "params", "a", "5", "k", "later", 1, 1, errmsg), 1) << errmsg;

    // A file that is no backup, and a database that holds the version row but none of the other
    // tables: refused, kept, the program ends all the same, and the database works on.
    const std::string backupFile = Read(File(kRestoreFile));
    const std::string versionOnly = (root / "version_only.db").string();
    {
        sql::ConnectSpec spec;
        spec.database = versionOnly;
        spec.create = true;
        sql::Outcome outcome;
        std::unique_ptr<sql::Session> other = sql::Connect(spec, outcome);
        ASSERT_NE(other, nullptr) << outcome.message;
        ASSERT_EQ(other->ExecuteImmediate("CREATE TABLE data_base_version (id INTEGER PRIMARY KEY, verzija "
                                          "VARCHAR(31), opis_verzije VARCHAR(31))"),
                  0);
        ASSERT_EQ(other->ExecuteImmediate("INSERT INTO data_base_version VALUES (1, 'F.0.0.0', '')"), 0);
    }
    const std::string restoreMessage =
        "RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\nsqlite restore: " + File(kRestoreFile).string() + ": ";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;  // what the message begins with
    };
    // For the file that is no database only the start of the message is fixed, up to the path. The
    // count in the other message is the number of the system's tables less two: data_base_version,
    // which the file holds, and db_trace_log, which is named. With ten tables it would say "and 8
    // more".
    const Case refused[] = {
        {"no database", "junk", restoreMessage},
        {"only the version table", Read(versionOnly),
         restoreMessage + "the backup lacks tables of the system: db_trace_log and " +
             std::to_string(schema::TableNames().size() - 2) + " more"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        std::ofstream(File(kRestoreFile), std::ios::binary) << c.bytes;
        host.Clear();
        host.QueueYesNo(true);
        const size_t ends = program.Ends().size();
        // The result is 1 although nothing was restored: it does not tell success from refusal.
        // The text shown, the file that stays and the rows do.
        EXPECT_EQ(RestoreDatabase(host), 1);
        // rfind with position 0 tries only the start of the text, so this asks whether the text
        // begins with the message.
        EXPECT_EQ(host.Texts().back().rfind(c.message, 0), 0u) << host.Texts().back();
        EXPECT_EQ(Read(File(kRestoreFile)), c.bytes);
        EXPECT_EQ(program.Ends(), std::vector<int>(ends + 1, 0));
        ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlErrorText;
        EXPECT_EQ(Rows(), std::vector<std::string>{"01|params|a|5|k|later|1"});
        // The file with the version table alone has no operateri, so a count that can be read
        // shows that it did not take the database's place.
        EXPECT_GE(dbaccess::ReadCount("SELECT COUNT(*) FROM operateri", {}), 0) << SqlLastMessage();
    }

    std::ofstream(File(kRestoreFile), std::ios::binary) << backupFile;
    host.Clear();
    host.QueueYesNo(true);
    EXPECT_EQ(RestoreDatabase(host), 1);
    EXPECT_EQ(host.Texts().back(), "DA BI PODACI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    EXPECT_FALSE(fs::exists(File(kRestoreFile)));
    // Two refused restores and this one, each ending the program with 0.
    EXPECT_EQ(program.Ends(), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(g_dbConnection.connected, 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"01|params|a|5|k|at backup|1"});
    EXPECT_EQ(EventLines(), std::vector<std::string>{"IZVRŠEN RESTORE SQL BAZE PODATAKA !!!"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ConfigFilesTest, sql::testing::Engines(), sql::testing::EngineName);

// The restore on a PostgreSQL database of its own. pg_restore takes a dump whose table of contents
// is damaged, or one whose version table is empty, with exit code 0; neither may count as restored:
// the backup stays, the failure is shown and no restore is logged. Nor may a dump that is not this
// system's though it holds a version table with its row: another schema's, or that table alone. A
// sound backup then restores.
TEST(ConfigFilesPostgres, ABackupThatRestoresNoVersionRowIsRefusedAndKept) {
    // Declared first and so destroyed last, after the clean-up below has closed the program's
    // connection to this database.
    OwnPostgresDatabase own("brovan_rst");
    if (!own.ok())
        GTEST_SKIP() << own.why();
    std::string why;
    for (const char* tool : {"pg_dump", "pg_restore"}) {
        if (RunAndWait({tool, "--version"}, {}, nullptr, &why) != 0)
            GTEST_SKIP() << tool << " is not installed: " << why;
    }
    char pattern[] = "/tmp/brovan_pgrestore_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    PathsSetRoot(root.string());
    gui::ScriptedHost host;
    ScriptedProgramServices program;
    ScopedProgramServices scopedProgram{program};
    // A failed ASSERT returns from the test at once, so the clean-up stands in a destructor. It is
    // declared after root has been set and works on its own copy of the path.
    struct Cleanup {
        fs::path root;
        ~Cleanup() {
            SqlDisconnect(&g_dbConnection);
            SqlClearConnection(&g_dbConnection);
            PathsSetRoot("");
            fs::remove_all(root);
        }
    } cleanup{root};

    g_dbConnection = own.Connection();
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlErrorText;
    ASSERT_TRUE(schema::CreateDatabase(*SqlCurrentSession(), &why)) << why;
    const std::string sound = (root / "sound.BKP").string();
    const std::string noVersion = (root / "noversion.BKP").string();
    // The four dumps are taken from one database in different states, so their order matters. The
    // sound one comes first, while the version row is there and the schema druga is not.
    ASSERT_TRUE(DumpPostgresDatabase(g_dbConnection, sound, {}, &why)) << why;
    const std::string otherSchema = (root / "other_schema.BKP").string();
    const std::string versionAlone = (root / "version_alone.BKP").string();
    for (const char* statement : {"CREATE SCHEMA druga",
                                  "CREATE TABLE druga.data_base_version (id integer PRIMARY KEY, verzija "
                                  "varchar(31), opis_verzije varchar(31))",
                                  "INSERT INTO druga.data_base_version VALUES (1, 'F.0.0.0', 'druga')"})
        ASSERT_EQ(SqlExec(statement), 0) << statement << ": " << SqlErrorText;
    ASSERT_TRUE(DumpPostgresDatabase(g_dbConnection, otherSchema, {"-n", "druga"}, &why)) << why;
    // The schema goes again before the later dumps, so that only the dump made with -n holds it.
    ASSERT_EQ(SqlExec("DROP SCHEMA druga CASCADE"), 0) << SqlErrorText;
    ASSERT_TRUE(DumpPostgresDatabase(g_dbConnection, versionAlone, {"-t", "public.data_base_version"}, &why))
        << why;
    // The row is not put back. The database now stands as the dump without a version row describes
    // it, so even the case that really restores that dump can be compared with the state taken
    // before the loop.
    ASSERT_EQ(SqlExec("DELETE FROM data_base_version"), 0) << SqlErrorText;
    ASSERT_TRUE(DumpPostgresDatabase(g_dbConnection, noVersion, {}, &why)) << why;
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path backupFile = MapPath(kRestoreFile);
    fs::create_directories(backupFile.parent_path());
    // What a refused backup leaves as it was: the tables of every schema and the version rows.
    auto databaseState = [] {
        std::string state;
        char text[200] = "";
        sql::HostVar out[] = {sql::Out(text)};
        // The first query would show a table that was lost or added in any schema, druga included,
        // and the second a version row that came in from a refused dump.
        for (const char* query :
             {// sql_upkeep is the statement layer's own, written by the connect after a restore.
              "SELECT table_schema || '.' || table_name FROM information_schema.tables WHERE "
              "table_schema NOT IN ('pg_catalog', 'information_schema') AND table_name <> 'sql_upkeep' ORDER BY 1",
              "SELECT verzija || '|' || coalesce(opis_verzije, '') FROM data_base_version ORDER BY 1"}) {
            // The error becomes part of the state, so a failed read shows its reason where the
            // states are compared.
            if (SqlOpen("state_cursor", query) != 0)
                return std::string("cannot read: ") + SqlErrorText;
            while (SqlFetch("state_cursor", out) == 0)
                state += std::string(text) + "\n";
            // Closed so that the next query can open a cursor under the same name.
            SqlClose("state_cursor");
        }
        return state;
    };
    const std::string before = databaseState();

    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // The first three are refused from what the backup lists, the last only after it was restored,
    // when the database is found without a version row. The count of missing tables again leaves
    // out the version table and the one that is named.
    const Case refused[] = {
        {"table of contents damaged", WithNegativeEntryCount(bytesOf(sound)),
         "pg_restore: " + backupFile.string() + ": the backup lists no data of data_base_version"},
        {"another schema's", bytesOf(otherSchema),
         "pg_restore: " + backupFile.string() + ": the backup lists no data of data_base_version"},
        {"the version table alone", bytesOf(versionAlone),
         "pg_restore: " + backupFile.string() + ": the backup lacks tables of the system in schema public: " +
             "db_trace_log and " + std::to_string(schema::TableNames().size() - 2) + " more"},
        // Restored, as the database stood when it was dumped: without its version row.
        {"version table empty", bytesOf(noVersion),
         "restored database " + own.name() + " holds no version row"},
    };
    size_t ends = 0;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // An empty dump would be refused too, but not for the reason the case is about.
        ASSERT_FALSE(c.bytes.empty());
        std::ofstream(backupFile, std::ios::binary) << c.bytes;
        host.Clear();
        host.QueueYesNo(true);
        EXPECT_EQ(RestoreDatabase(host), 1);
        EXPECT_EQ(host.Texts().back(), "RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\n" + c.reason);
        EXPECT_EQ(bytesOf(backupFile.string()), c.bytes) << "the backup stays";
        EXPECT_EQ(program.Ends(), std::vector<int>(++ends, 0)) << "the program ends through its common end";
        // The connection may be open or closed after a refusal, and the event lines and the state
        // need it open.
        if (g_dbConnection.connected == 0) {
            ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlErrorText;
        }
        EXPECT_EQ(servicetest::EventLines(), std::vector<std::string>{});
        EXPECT_EQ(databaseState(), before);
    }

    // The bytes of the dump the damaged case was made from, so the refusal there came from the
    // damage alone.
    std::ofstream(backupFile, std::ios::binary) << bytesOf(sound);
    host.Clear();
    host.QueueYesNo(true);
    EXPECT_EQ(RestoreDatabase(host), 1);
    EXPECT_EQ(host.Texts().back(), "DA BI PODACI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    EXPECT_FALSE(fs::exists(backupFile));
    // Here the connection must be open without a new connect by the test: a restore that succeeds
    // reconnects the program itself.
    ASSERT_EQ(g_dbConnection.connected, 1);
    EXPECT_EQ(servicetest::EventLines(), std::vector<std::string>{"IZVRŠEN RESTORE SQL BAZE PODATAKA !!!"});
}

}  // namespace
