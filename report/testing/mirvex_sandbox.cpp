/*
 * Builds a throw-away installation in a temporary folder and runs the report program against it
 * inside the test process. The constructor points the program's paths at the folder, then writes
 * settings and a SQLite database there; tests add configuration, rows and request files, and Run
 * takes the application through its event loop to an exit code. Paths, settings and the g_ blocks
 * are process-wide, so two sandboxes alive at once would disturb each other. Helpers that write to
 * the database open a session of their own instead of using g_dbConnection.
 */
#include "report/testing/mirvex_sandbox.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/db_access.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"
#include "platform/settings/testing/settings_home.h"
#include "report/shell/mirvex_app.h"
#include "schema/system_database.h"

namespace report::testing {

namespace {

// The constructor connects with create set; later callers leave it false and expect the database
// to exist. A null result means failure, with the reason in outcome.
std::shared_ptr<sql::Session> ConnectFixture(const std::string& dataFolder, sql::Outcome& outcome,
                                             bool create = false) {
    sql::ConnectSpec spec;
    spec.engine = sql::Engine::Sqlite;
    spec.database = kFixtureDatabase;
    spec.dataFolder = dataFolder;
    spec.create = create;
    return sql::Connect(spec, outcome);
}

// The ASSERT macros return only from the function they stand in, which must be void. A failure
// here fails the test, but the constructor still carries on after the call.
void CreateFixtureDatabase(const std::string& dataFolder) {
    sql::Outcome outcome;
    std::shared_ptr<sql::Session> session = ConnectFixture(dataFolder, outcome, true);
    ASSERT_NE(session, nullptr) << outcome.message;
    InitialAccessCodes codes{};
    StrCopyBounded(codes.operatorCode, "47");
    StrCopyBounded(codes.administratorCode, "M7K48");
    std::string error;
    ASSERT_TRUE(schema::CreateSystemDatabase(*session, "01", codes, &error)) << error;
    DbConnection conn{};
    SqlAttachSession(&conn, session);
    char errmsg[kErrMsgSize] = "";
    EXPECT_EQ(DbSetString(&conn, "01", "pkorisnik", "", "ValuDefault", "EUR", errmsg), 1) << errmsg;
    SqlDisconnect(&conn);
}

}  // namespace

MirvexSandbox::MirvexSandbox() : root_(settings_testing::MakeTempFolder("brovan-report-root-")) {
    // Set first, because the settings file, the mapped data folder and the request folder used
    // below are to lie under this root.
    PathsSetRoot(root_);
    PathsSetProgramFolder(root_);
    std::error_code ignored;
    std::filesystem::remove(ProgramSettings().FilePath(), ignored);
    const std::string data = MapPath("C:\\1ORBELAN\\DATA_ZUK");
    std::filesystem::create_directories(data, ignored);
    std::string folderError;
    EnsurePrivateFolder(RequestFolder(), &folderError);
    SettingsStore& store = ProgramSettings();
    store.SetString("Params", "Blagajna", "01");
    store.SetString("Params", "PrinterI", "1");
    store.SetString("Params", "user", "sa");
    store.SetString("Params", "password", "");
    store.SetString("Params", "engine", "sqlite");
    CreateFixtureDatabase(data);
    // Blanked so that a run starts without the request, connection or registry settings of an
    // earlier test.
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    std::memset(&g_dbConnection, 0, sizeof g_dbConnection);
    std::memset(&g_registrySettings, 0, sizeof g_registrySettings);
}

MirvexSandbox::~MirvexSandbox() {
    if (g_dbConnection.connected != 0) {
        SqlDisconnect(&g_dbConnection);
    }
    PathsSetRoot({});
    PathsSetProgramFolder({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string MirvexSandbox::AddRequest(const char* program, const char* report, const char* printMode,
                                      const LocalTime& time, const std::function<void(ReportRequest&)>& fill) {
    ReportRequest request{};
    StrCopyBounded(request.programCode, program);
    StrCopyBounded(request.reportCode, report);
    StrCopyBounded(request.printMode, printMode);
    StrCopyBounded(request.firmName, "FIRMA d.o.o.");
    StrCopyBounded(request.finalFlag, "T");
    // fill can change the defaults above but not filePath, which is set after it. The file name
    // comes from the program and report arguments, so a reportCode changed by fill does not rename
    // the file.
    if (fill) {
        fill(request);
    }
    const std::string path = RequestFolder() + "/" + ReportRequestFileName(program, report, time);
    StrCopyBounded(request.filePath, path);
    DbConnection conn{};
    StrCopyBounded(conn.database, kFixtureDatabase);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary) << ReportRequestText(request, conn);
    return path;
}

std::vector<std::string> MirvexSandbox::RequestFolderNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a folder that cannot be opened yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(RequestFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MIRVEX", 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int MirvexSandbox::Run(const char* programName, ReportCatalog catalog, gui::ScriptedHost& host, int idleMs,
                       const std::function<void(CMirvexApp&)>& whileRunning) {
    gui::ScopedHost scoped(host);
    CMirvexApp app(programName, catalog);
    app.SetTimerIntervals(10, idleMs);
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (whileRunning) {
            whileRunning(app);
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { app.EndRun(99); });
    // Counted from the start of the run's loop, after the start-up.
    QTimer::singleShot(0, &during, [&] { during.start(100); });
    // Started before Run, so the start-up counts towards the 20 seconds. It can fire only while an
    // event loop is turning.
    watchdog.start(20000);
    const int code = app.Run();
    if (g_dbConnection.connected != 0) {
        SqlDisconnect(&g_dbConnection);
    }
    return code;
}

std::string DamagedRequestBytes(unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(8192, '\0');
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every
    // platform. The first byte is replaced after the loop.
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    bytes[0] = '\x80';
    return bytes;
}

void AgeFile(const std::string& path, int seconds) {
    struct timespec times[2];
    // Index 0 is the access time and index 1 the modification time; 120 seconds puts both two
    // minutes back.
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace report::testing

namespace report::testing {

std::string PrintedPdfText(MirvexSandbox& sandbox, ReportCatalog catalog, const char* code,
                           const std::function<void(ReportRequest&)>& fill) {
    sandbox.AddRequest("002", code, "A", {2026, 12, 14, 10, 0, 0, 0}, fill);
    const std::string pdf = sandbox.Root() + "/" + code + ".pdf";
    gui::ScriptedHost host;
    host.QueuePrint({gui::ScriptedHost::PrintAnswer::Kind::Pdf, pdf});
    // The idle interval of 60 s is longer than Run's 20 s watchdog, so the idle timer cannot be
    // what ends the run: the program has to finish by itself, or the 99 fails this check.
    EXPECT_EQ(sandbox.Run("mirvex002", catalog, host, 60000), 0) << code;
    const std::string text = PdfText(pdf);
    std::filesystem::remove(pdf);
    return text;
}

void MirvexSandbox::SetConfig(const char* config, const char* group, const char* subgroup, const char* key,
                              const char* value) const {
    sql::Outcome outcome;
    std::shared_ptr<sql::Session> session = ConnectFixture(MapPath("C:\\1ORBELAN\\DATA_ZUK"), outcome);
    ASSERT_NE(session, nullptr) << outcome.message;
    DbConnection conn{};
    SqlAttachSession(&conn, session);
    char errmsg[kErrMsgSize] = "";
    EXPECT_EQ(DbSetString(&conn, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    SqlDisconnect(&conn);
}

int32_t MirvexSandbox::InsertFixtureRow(const char* table, sql::Fields fields, const void* rec) const {
    sql::Outcome outcome;
    std::shared_ptr<sql::Session> session = ConnectFixture(MapPath("C:\\1ORBELAN\\DATA_ZUK"), outcome);
    if (session == nullptr) {
        return 0;
    }
    DbConnection conn{};
    SqlAttachSession(&conn, session);
    char errmsg[kErrMsgSize] = "";
    int32_t id = 0;
    dbaccess::Writer w({.name = "FixtureInsert"}, &conn, errmsg);
    // The field table and "id" go to both InsertSql and BindAll, so that columns and bound values
    // line up. The new id arrives through sql::Out, but it is returned only when Finish answers 1.
    w.Run(sql::InsertSql(table, fields, "id", "id").c_str(), sql::BindAll(fields, rec, "id"), "Error INSERT :\n %s",
          {sql::Out(id)});
    const int result = w.Finish();
    SqlDisconnect(&conn);
    return result == 1 ? id : 0;
}

}  // namespace report::testing
