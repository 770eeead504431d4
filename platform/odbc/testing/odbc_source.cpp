#include "platform/odbc/testing/odbc_source.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace odbc::testing {

namespace fs = std::filesystem;

std::string SqliteOdbcDriver() {
    if (const char* given = std::getenv("BROVAN_SQLITE_ODBC_DRIVER"); given != nullptr && *given != '\0')
        return given;
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                                  "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                                  "/usr/lib/odbc/libsqlite3odbc.so", "/usr/lib64/libsqlite3odbc.so"}) {
        if (fs::exists(candidate))
            return candidate;
    }
    return {};
}

namespace {
void Remember(const char* name, std::string* saved, bool* had) {
    const char* value = std::getenv(name);
    *had = value != nullptr;
    if (value != nullptr)
        *saved = value;
}
void Restore(const char* name, const std::string& saved, bool had) {
    if (had)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}

// The driver manager reads the folder of odbcinst.ini (ODBCSYSINI) once in a process: the driver's
// entry lies in one folder for the whole process, removed as the process ends.
struct DriverFolder {
    DriverFolder() {
        std::string pattern = (fs::temp_directory_path() / "brovan-odbcinst-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
        // The driver stays loaded until the process ends, so that leak reports can name it.
        std::ofstream(fs::path(path) / "odbcinst.ini") << "[BrovanSQLite3]\nDriver=" << SqliteOdbcDriver()
                                                      << "\nDontDLClose=1\n";
    }
    ~DriverFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& DriverFolderPath() {
    static const DriverFolder folder;
    return folder.path;
}

}  // namespace

SqliteDataSource::SqliteDataSource(const std::string& name, const std::string& database) {
    // The driver manager keeps what it read of earlier odbc.ini files: each source has a name of
    // its own.
    static int made = 0;
    name_ = name + std::to_string(++made);
    std::string pattern = (fs::temp_directory_path() / "brovan-odbc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    database_ = fs::path(database).is_absolute() ? database : (fs::path(folder_) / database).string();
    std::ofstream ini(fs::path(folder_) / "odbc.ini");
    ini << "[" << name_ << "]\n"
        << "Driver=BrovanSQLite3\n"
        << "Database=" << database_ << "\n"
        << "Timeout=5000\n"
        << "SyncPragma=NORMAL\n";
    Remember("ODBCINI", &savedIni_, &hadIni_);
    Remember("ODBCSYSINI", &savedSysIni_, &hadSysIni_);
    setenv("ODBCINI", (fs::path(folder_) / "odbc.ini").c_str(), 1);
    setenv("ODBCSYSINI", DriverFolderPath().c_str(), 1);
}

SqliteDataSource::~SqliteDataSource() {
    Restore("ODBCINI", savedIni_, hadIni_);
    Restore("ODBCSYSINI", savedSysIni_, hadSysIni_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace odbc::testing

// The driver manager unloads drivers when the last connection closes; a driver's own leaks then
// show under an unknown module. Test processes keep every library loaded, so that the report names
// the driver, and leave the driver's and driver manager's own leaks out of it.
extern "C" int dlclose(void*) {
    return 0;
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsqlite3odbc\nleak:libodbc\nleak:libltdl\n";
}
