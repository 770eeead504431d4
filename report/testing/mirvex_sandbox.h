#pragma once
// The sandbox of the report program's tests: a root folder of its own, the main program's settings
// of a register "01" on SQLite, a fixture database in the data folder (the whole schema, the home
// currency "EUR" of register 01), request files written as the main program writes them, and whole
// runs of the program in-process with a scripted host.

#include <functional>
#include <string>
#include <vector>

#include "common/report_request.h"
#include "platform/gui/scripted_host.h"
#include "platform/print/testing/pdf_text.h"
#include "platform/process/clock.h"
#include "platform/sql/record.h"
#include "report/page/report_catalog.h"

class CMirvexApp;

namespace report::testing {

inline constexpr char kFixtureDatabase[] = "DKOLMAR2026";

class MirvexSandbox {
public:
    MirvexSandbox();
    ~MirvexSandbox();
    MirvexSandbox(const MirvexSandbox&) = delete;
    MirvexSandbox& operator=(const MirvexSandbox&) = delete;

    const std::string& Root() const { return root_; }

    // Writes a request of the codes for the fixture database, named for the time; fill may change
    // the record before it is written. The file's full path.
    std::string AddRequest(const char* program, const char* report, const char* printMode,
                           const LocalTime& time = {2026, 12, 14, 10, 0, 0, 0},
                           const std::function<void(ReportRequest&)>& fill = {});
    // Writes one record into the fixture database through the field table; the new id, 0 on failure.
    int32_t InsertFixtureRow(const char* table, sql::Fields fields, const void* rec) const;

    // Writes one db_config value into the fixture database (fails the test when it cannot).
    void SetConfig(const char* config, const char* group, const char* subgroup, const char* key,
                   const char* value) const;

    // The names in the request folder, sorted.
    std::vector<std::string> RequestFolderNames() const;

    // A whole run of the program of that name, with the host, a 10 ms dispatch timer and the idle
    // timer given; whileRunning runs once, 100 ms after the start-up. A run still going after 20 s is ended
    // with 99. The exit code.
    int Run(const char* programName, ReportCatalog catalog, gui::ScriptedHost& host, int idleMs = 300,
            const std::function<void(CMirvexApp&)>& whileRunning = {});

private:
    std::string root_;
};

using print_testing::PdfText;

// A request of program "002" for the report code (filled by fill) printed by a whole run of
// "mirvex002" into a PDF of the sandbox (a run that does not end with 0 fails the test); the PDF's
// text as PdfText gives it, the file removed.
std::string PrintedPdfText(MirvexSandbox& sandbox, ReportCatalog catalog, const char* code,
                           const std::function<void(ReportRequest&)>& fill);

// 8 KiB of random bytes of the seed, the first one a byte that never begins UTF-8: a request file
// damaged in its first line.
std::string DamagedRequestBytes(unsigned seed);

// Sets the file's times the given number of seconds back.
void AgeFile(const std::string& path, int seconds);

}  // namespace report::testing
