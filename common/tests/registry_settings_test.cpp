/*
 * Checks how RegInit turns the settings file into the program's settings, flags, printer names,
 * connection and start parameters. Each test gets its own temporary config home and root folder,
 * stores values or writes the file directly, calls Run and then compares the filled structures
 * with what a fresh store reads from disk. Reader loads and messages arrive through callbacks that
 * record into globals, which SetUp clears. The environment variable, the paths root and the trace
 * are process-wide, so TearDown has to put them back.
 */
#include "common/registry_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/matrix_layout.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

// The callbacks are free functions without access to the fixture, so what they record is kept in
// globals.
std::string g_loadedReader;
int g_readerLoads = 0;
std::vector<std::string> g_shown;
void RecordMessage(const char* text) { g_shown.emplace_back(text); }
void RecordReaderLoad(const char* name) {
    g_loadedReader = name;
    ++g_readerLoads;
}

class RegInitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/brovan_reginit_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        // A variable that was not set and one that was set to an empty text are restored
        // differently, so the flag is kept apart from the text.
        hadOld = old != nullptr;
        if (old)
            oldHome = old;
        // Set before the store is created, so that the test's settings file lies in the temporary
        // folder and not in the user's own configuration.
        setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
        PathsSetRoot((dir / "root").string());
        store = std::make_unique<SettingsStore>(kProfileRoot, kProfileProgram);
        // A reader load with an empty name is a valid outcome. This start value tells it apart
        // from no load at all.
        g_loadedReader = "untouched";
        g_readerLoads = 0;
        g_shown.clear();
        std::memset(&connection, 0x5a, sizeof connection);  // stale values must not survive
        std::memset(&settings, 0x5a, sizeof settings);
    }
    void TearDown() override {
        // The trace file lies below the temporary folder, so tracing ends before the folder is
        // removed.
        TraceEnd();
        PathsSetRoot("");
        if (hadOld)
            setenv("BROVAN_CONFIG_HOME", oldHome.c_str(), 1);
        else
            unsetenv("BROVAN_CONFIG_HOME");
        fs::remove_all(dir);
    }
    // The structures are members and keep their contents between calls, so a test that runs twice
    // sees the second start working over the results of the first.
    int Run(const char* computerName = "KASA1") {
        RegInitTargets targets{&settings, &flags, &printers, &connection, &params, RecordReaderLoad, RecordMessage};
        return RegInit(*store, computerName, targets);
    }
    // What a later start reads from the file, not from this store's memory.
    std::string OnDisk(const char* section, const char* name) {
        SettingsStore fresh(kProfileRoot, kProfileProgram);
        // The fallback differs from an empty text, so a key stored as "" can be told from a key
        // that is absent.
        return fresh.GetString(section, name, "<missing>");
    }
    int IntOnDisk(const char* section, const char* name) {
        SettingsStore fresh(kProfileRoot, kProfileProgram);
        // A fallback that no test stores, so an absent key cannot pass for a stored 0.
        return fresh.GetInt(section, name, -99);
    }

    fs::path dir;
    bool hadOld = false;
    std::string oldHome;
    std::unique_ptr<SettingsStore> store;
    RegistrySettings settings;
    SettingsFlags flags;
    ActivePrinterNames printers;
    DbConnection connection;
    RegInitParams params;
};

TEST_F(RegInitTest, NewPcGetsItsDefaultsWrittenBack) {
    ASSERT_EQ(Run(), 1);

    struct TextCase {
        const char* name;
        const char* inMemory;
        const char* onDisk;
    };
    // The last column is the expected value for memory and file alike. The empty texts for host,
    // database and instance mean that those keys are present in the file with no content; an
    // absent key would read as "<missing>".
    const TextCase texts[] = {
        {"PrinterI", settings.PrinterI, "1"},
        {"PrinterII", settings.PrinterII, "2"},
        {"PrinterIII", settings.PrinterIII, "3"},
        {"PrinterIV", settings.PrinterIV, "4"},
        {"PrinterV", settings.PrinterV, "5"},
        {"Lcd", settings.Lcd, "1"},
        {"sReader", settings.sReader, "1"},
        {"SocketIp", settings.SocketIp, kDefaultSocketIp},
        {"Blagajna", settings.Blagajna, "1"},
        {"BaseBlag", settings.BaseBlag, "1"},
        {"user", connection.user, "sa"},
        {"password", connection.password, kDefaultSqlPassword},
        {"host", connection.host, ""},
        {"database", connection.database, ""},
        {"instance", connection.instance, ""},
    };
    for (const TextCase& c : texts) {
        EXPECT_STREQ(c.inMemory, c.onDisk) << c.name;
        EXPECT_EQ(OnDisk("Params", c.name), c.onDisk) << c.name;
    }
    EXPECT_EQ(IntOnDisk("Params", "Trace"), 0);

    // Defaults kept in memory only.
    for (const char* name : {"BarCut", "DefStol", "engine", "DefSqlPassword"}) {
        EXPECT_EQ(OnDisk("Params", name), "<missing>") << name;
    }
    struct IntCase {
        const char* name;
        int32_t value;
        int32_t expected;
    };
    // The values are copied when the array is built, which is why it stands after Run.
    const IntCase ints[] = {
        {"BarCut", settings.BarCut, 1},
        {"SifraBegin", settings.SifraBegin, 11},
        {"SifraLen", settings.SifraLen, 4},
        {"ZukLoginTime", settings.ZukLoginTime, 20},
        {"SendLoginTime", settings.SendLoginTime, 20},
        {"bDblRow2", flags.bDblRow2, 1},
        {"iDfltMkd", flags.iDfltMkd, 1},
        {"Touch", settings.Touch, 0},
        {"bLogReader", flags.bLogReader, 0},
        {"port", connection.port, 0},
        {"ConnectTimeout", connection.connectTimeout, 10},
        {"bLocalServer", params.bLocalServer, 1},
        {"SendConnected", settings.SendConnected, 0},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_STREQ(settings.TipRacuna, "R1");
    EXPECT_STREQ(flags.szDevName, ";TempMSR");
    EXPECT_STREQ(connection.engine, "sqlite");
    EXPECT_STREQ(connection.connectionName, "");
    EXPECT_STREQ(settings.DefCjenik, "");
    EXPECT_STREQ(settings.DefSqlPassword, kDefaultSqlPassword);
    EXPECT_STREQ(settings.ConnectSuffix, kDefaultConnectSuffix);
    // The first active printer follows PrinterI, whose default is "1". The second has no default
    // of its own and stays empty.
    EXPECT_STREQ(printers.Printer[0], "1");
    EXPECT_STREQ(printers.Printer[1], "");
    // sReader has the default "1", but bLogReader is 0, so the name passed on is empty. The load
    // callback still runs once, with that empty name.
    EXPECT_STREQ(params.CardReaderName, "");
    EXPECT_EQ(g_readerLoads, 1);
    EXPECT_EQ(g_loadedReader, "");
}

TEST_F(RegInitTest, StoredValuesAreTrimmedCutAndCombinedAsRead) {
    // Stored through the store before Run. The values carry blanks, line ends, excess length or a
    // wrong type, so that each reading rule leaves a visible trace in the results.
    const struct {
        const char* section;
        const char* name;
        const char* value;
    } texts[] = {
        {"Params", "PrinterI", "  POS1  "},
        {"Params", "PrinterIII", "   "},
        {"Params", "sReader", " RDR7 "},
        {"rAvtivPrinter", "rAvtivPrinterI", "OTHER"},
        {"rAvtivPrinter", "rAvtivPrinterIII", "POS3"},
        {"Params", "Blagajna", "0123456789ABCDEF"},
        {"Params", "BaseBlag", "02  \r\n"},
        {"Params", "DefStol", "1  "},
        {"Bool", "LangDefault", "SLOX"},
        {"ZUK", "FirVlasnik", "Pekarna Čokolino d.o.o.   "},
        {"ZUK", "FirSifra", "xŠĐŽČĆš"},  // the tenth byte is inside Ć
        {"Params", "user", "  kasa  "},
        {"Params", "password", "Lozinka1  "},
        {"Params", "host", "server-a  "},
        {"Params", "database", "dkolmar2024"},
        {"Params", "engine", "postgresql"},
        {"Params", "SocketPort", "9100"},
        {"Params", "ports", " 5432,5433 "},
    };
    for (const auto& t : texts)
        ASSERT_EQ(store->SetString(t.section, t.name, t.value), 1) << t.name;
    // bTform is 1 while Touch is 0, and Touch is expected to come out as 1: the two settings are
    // combined, and Touch alone does not decide.
    ASSERT_EQ(store->SetInt("Params", "bTform", 1), 1);
    ASSERT_EQ(store->SetInt("Params", "Touch", 0), 1);
    ASSERT_EQ(store->SetInt("Reader", "bLogReader", 1), 1);
    ASSERT_EQ(store->SetInt("Params", "port", 5433), 1);
    // A stored 0 has to win over the default of 1; treating zero as missing would bring the
    // default back.
    ASSERT_EQ(store->SetInt("Params", "BarCut", 0), 1);
    // SifraLen stored as the text "6" does not count as a number, so the default 4 is used.
    ASSERT_EQ(store->SetString("Params", "SifraLen", "6"), 1);  // a text where a number belongs

    // The host is stored as "server-a  ", so it equals this computer name only after trimming and
    // conversion to upper case.
    ASSERT_EQ(Run("SERVER-A"), 1);
    EXPECT_STREQ(settings.PrinterI, "POS1");
    // A printer name of blanks counts as missing: the default is used and also written back to the
    // file.
    EXPECT_STREQ(settings.PrinterIII, "3");
    EXPECT_EQ(OnDisk("Params", "PrinterIII"), "3");
    EXPECT_STREQ(printers.Printer[0], "POS1");  // follows PrinterI, not rAvtivPrinterI
    EXPECT_STREQ(printers.Printer[2], "POS3");
    // Sixteen characters are stored and the first ten are kept.
    EXPECT_STREQ(settings.Blagajna, "0123456789");
    EXPECT_STREQ(settings.BaseBlag, "02");
    EXPECT_EQ(OnDisk("Params", "BaseBlag"), "02  \r\n") << "a register the file names stays as written";
    EXPECT_STREQ(settings.DefStol, "1");
    // The field holds three characters, so "SLOX" is cut to "SLO".
    EXPECT_STREQ(params.LangDefault, "SLO");
    EXPECT_STREQ(settings.FirVlasnik, "Pekarna Čokolino d.o.o.");
    // x takes one byte and Š, Đ, Ž and Č two each, nine in all. A tenth byte would be half of Ć,
    // so the cut falls back to the end of the last whole letter.
    EXPECT_STREQ(settings.FirSifra, "xŠĐŽČ");
    EXPECT_EQ(settings.Touch, 1);
    // With bLogReader on, the trimmed sReader is used as the card reader name, and the callback
    // receives the same text.
    EXPECT_STREQ(params.CardReaderName, "RDR7");
    EXPECT_EQ(g_loadedReader, "RDR7");
    EXPECT_STREQ(connection.user, "kasa");
    EXPECT_STREQ(connection.password, "Lozinka1");
    EXPECT_STREQ(connection.host, "SERVER-A");
    EXPECT_STREQ(connection.engine, "postgresql");
    EXPECT_EQ(connection.port, 5433);
    EXPECT_STREQ(connection.ports, "5432,5433");
    EXPECT_EQ(params.bLocalServer, 1);  // the host is this PC
    EXPECT_EQ(settings.BarCut, 0);
    EXPECT_EQ(settings.SifraLen, 4);
    EXPECT_STREQ(settings.SocketPort, "9100");

    // The file still names SERVER-A. Under another computer name that host is a different machine,
    // so the local flag turns off.
    ASSERT_EQ(Run("KASA2"), 1);
    EXPECT_EQ(params.bLocalServer, 0);
}

// The report program takes the working register from the file only: whatever the program uses in
// place of a register the file lacks as a text must be in the file after the start.
TEST_F(RegInitTest, ARegisterTheFileLacksAsATextIsWrittenAsTheOneInUse) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. An ASSERT
        // that fails inside one of them ends just that lambda.
        void (*store)(SettingsStore&);
        const char* inUse;
        const char* onDisk;
    };
    // A stored number is not accepted as a register: 7 is replaced by the text "1" in memory and
    // on disk. A text of blanks does count as a text and stays as it is, unlike the printer names,
    // where blanks bring the default back.
    const Case cases[] = {
        {"missing", [](SettingsStore&) {}, "1", "1"},
        {"a number", [](SettingsStore& s) { ASSERT_EQ(s.SetInt("Params", "Blagajna", 7), 1); }, "1", "1"},
        {"blank text", [](SettingsStore& s) { ASSERT_EQ(s.SetString("Params", "Blagajna", "  "), 1); }, "  ", "  "},
        {"a text", [](SettingsStore& s) { ASSERT_EQ(s.SetString("Params", "Blagajna", "04"), 1); }, "04", "04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the file, a value written by the previous case cannot be read from disk in this
        // one.
        fs::remove(store->FilePath());
        c.store(*store);
        ASSERT_EQ(Run(), 1);
        EXPECT_STREQ(settings.Blagajna, c.inUse);
        EXPECT_EQ(OnDisk("Params", "Blagajna"), c.onDisk);
    }
}

// The local flag says the database runs on this computer: a socket folder and the loopback names
// are this computer as much as its own name is.
TEST_F(RegInitTest, ASocketFolderKeepsItsCaseAndCountsAsThisComputer) {
    struct Case {
        const char* host;
        const char* kept;
        int local;
    };
    const Case cases[] = {
        {"/var/run/PostgreSQL", "/var/run/PostgreSQL", 1},
        {"/tmp/Sock  ", "/tmp/Sock", 1},
        {"kasa1", "KASA1", 1},
        {"Kasa1.local", "KASA1.LOCAL", 0},
        {"", "", 1},
        {"localhost", "LOCALHOST", 1},
        {"127.0.0.1", "127.0.0.1", 1},
        {"::1", "::1", 1},
        {"127.0.0.2", "127.0.0.2", 0},
        {"server", "SERVER", 0},
        // A host list stays a list, each server handled alone; it is this computer when all are.
        {" kasa-a,kasa-b ", "KASA-A,KASA-B", 0},
        {"localhost,/tmp/Sock,kasa1", "LOCALHOST,/tmp/Sock,KASA1", 1},
        {"/tmp/Sock,srv", "/tmp/Sock,SRV", 0},
        {"127.0.0.2,127.0.0.1", "127.0.0.2,127.0.0.1", 0},
    };
    // A blank user would make RegInit clear the connection settings, and the host under test with
    // them.
    ASSERT_EQ(store->SetString("Params", "user", "kasa"), 1);
    for (const Case& c : cases) {
        ASSERT_EQ(store->SetString("Params", "host", c.host), 1);
        ASSERT_EQ(Run("KASA1"), 1);
        EXPECT_STREQ(connection.host, c.kept) << c.host;
        EXPECT_EQ(params.bLocalServer, c.local) << c.host;
        // The host is held in upper case, so a computer name in lower case matches only if the
        // comparison ignores case.
        ASSERT_EQ(Run("kasa1"), 1);
        EXPECT_EQ(params.bLocalServer, c.local) << c.host << ", computer name in lower case";
    }
}

// What RegInit makes of a settings file it cannot read whole or cannot write: the values read are
// used, and the problem is shown with the file (and the line) it lies in.
TEST_F(RegInitTest, SettingsProblemsAreShownAndTheValuesReadAreUsed) {
    using namespace std::string_literals;
    const std::string file = store->FilePath();
    struct Case {
        const char* what;
        std::string content;
        bool blockWrites;
        std::string shown;  // empty: no message
    };
    const std::string written = "[Params]\nuser=\"kasa\"\nPrinterI=\"P1\"\nPrinterII=\"2\"\nPrinterIII=\"3\"\n"
                                "PrinterIV=\"4\"\nPrinterV=\"5\"\nLcd=\"1\"\nsReader=\"1\"\nSocketIp=\"10.0.0.1\"\n";
    // The first case has texts without quotes, which are accepted. The second lacks the closing
    // quote. The third needs the s suffix, since a plain literal converted to a string would end
    // at the NUL byte. The last has sound contents but a folder standing in the way of the
    // temporary file.
    const Case cases[] = {
        {"bare texts", written + "engine=postgresql\nhost=/run/postgresql\n", false, ""},
        {"damaged line", written + "engine=\"postgresql\"\nhost=\"/run/post\n", false,
         "Postavke programa nisu ispravne:\ndamaged settings file " + file +
             " at line 12\nProgram nastavlja s ispravno pročitanim vrijednostima."},
        {"NUL in a text", written + "engine=\"postgresql\"\nhost=\"/run/post\0gres\"\n"s, false,
         "Postavke programa nisu ispravne:\ndamaged settings file " + file +
             " at line 12\nProgram nastavlja s ispravno pročitanim vrijednostima."},
        {"unwritable", "[Params]\nengine=postgresql\n", true,
         "Postavke programa se ne mogu spremiti:\ncannot write " + file + ".new: File exists"},
    };
    for (const Case& c : cases) {
        // Removes the folder left by a blocking case, so that the next case can write again.
        fs::remove_all(file + ".new");
        fs::create_directories(fs::path(file).parent_path());
        // The text is put on disk without going through the store, so RegInit has to read the file
        // to see it.
        std::ofstream(file, std::ios::binary) << c.content;
        if (c.blockWrites)
            fs::create_directories(file + ".new");  // stands where the new file must go
        g_shown.clear();
        ASSERT_EQ(Run(), 1) << c.what;
        // The whole list is compared: a problem gives exactly one message, and a sound file gives
        // none.
        EXPECT_EQ(g_shown, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown})
            << c.what;
        // In the damaged cases the engine stands on the line before the damage, and its value must
        // still be used.
        EXPECT_STREQ(connection.engine, "postgresql") << c.what;
    }
    fs::remove_all(file + ".new");
}

TEST_F(RegInitTest, BlankUserStartsTheConnectionSettingsOver) {
    // Blanks are trimmed away, so this user counts as empty and the stored password, host,
    // database and instance are dropped.
    ASSERT_EQ(store->SetString("Params", "user", "   "), 1);
    ASSERT_EQ(store->SetString("Params", "password", "Staro1"), 1);
    ASSERT_EQ(store->SetString("Params", "host", "srv"), 1);
    ASSERT_EQ(store->SetString("Params", "database", "dkolmar2023"), 1);
    ASSERT_EQ(store->SetString("Params", "instance", "SQLEXPRESS"), 1);
    ASSERT_EQ(store->SetInt("Params", "Trace", 1), 1);
    // The built-in login is a setting too.
    ASSERT_EQ(store->SetString("Params", "DefSqlPassword", "Drugi1"), 1);

    ASSERT_EQ(Run(), 1);
    EXPECT_STREQ(connection.user, "sa");
    // The password comes from DefSqlPassword as stored, neither from the old connection password
    // nor from the built-in constant.
    EXPECT_STREQ(connection.password, "Drugi1");
    EXPECT_STREQ(connection.host, "");
    EXPECT_STREQ(connection.database, "");
    EXPECT_STREQ(connection.instance, "");
    // Trace was stored as 1 and is set back to 0 on disk. It has no effect on this start either,
    // since no trace file appears.
    EXPECT_EQ(IntOnDisk("Params", "Trace"), 0);
    EXPECT_FALSE(fs::exists(dir / "root" / "TRACE_MKOLMAR.INI"));
}

TEST_F(RegInitTest, NoSecretReachesTheTrace) {
    const char* secrets[] = {"SqlTajna9", "ZukTajna9", "SendTajna9", "SufiksX1"};
    // A blank user would reset Trace to 0, and there would be no trace to examine.
    ASSERT_EQ(store->SetString("Params", "user", "kasa"), 1);
    ASSERT_EQ(store->SetString("Params", "password", secrets[0]), 1);
    ASSERT_EQ(store->SetString("Params", "ZukPwd", secrets[1]), 1);
    ASSERT_EQ(store->SetString("Params", "SendPwd", secrets[2]), 1);
    ASSERT_EQ(store->SetString("Params", "ConnectSuffix", secrets[3]), 1);
    ASSERT_EQ(store->SetInt("Params", "Trace", 1), 1);

    ASSERT_EQ(Run(), 1);
    std::ifstream in(dir / "root" / "TRACE_MKOLMAR.INI");
    std::stringstream trace;
    trace << in.rdbuf();
    // Proves that the trace was really written; in an empty file the search for secrets would
    // succeed without meaning anything.
    EXPECT_NE(trace.str().find("RegInit, result = 1"), std::string::npos) << trace.str();
    for (const char* secret : secrets)
        EXPECT_EQ(trace.str().find(secret), std::string::npos) << secret;
    // The secrets did reach the settings, so their absence from the trace is not because they were
    // never read.
    EXPECT_STREQ(settings.ZukPwd, secrets[1]);
    EXPECT_STREQ(settings.ConnectSuffix, secrets[3]);
}

TEST_F(RegInitTest, TheMatrixViewBlockStartsEmpty) {
    // MatrixLayout is global and may hold values from an earlier session. A few fields are
    // dirtied, and the whole block is then compared byte by byte, so fields not set here count
    // too.
    MatrixLayout.rootShown = 1;
    MatrixLayout.rows = 13;
    std::strcpy(MatrixLayout.currentMatrixId, "11");
    ASSERT_EQ(Run(), 1);
    const MatrixLayoutRec empty{};
    EXPECT_EQ(std::memcmp(&MatrixLayout, &empty, sizeof empty), 0);
}

}  // namespace
