#pragma once
// A data source for tests: a temporary folder with its own odbc.ini naming the SQLite ODBC driver
// (libsqliteodbc) and a database file, made visible through ODBCINI and ODBCSYSINI for the life
// of the object. The previous environment comes back afterwards. The driver's entry (odbcinst.ini,
// ODBCSYSINI) lies in one folder for the whole process.

#include <string>

namespace odbc::testing {

// The driver library, or empty when it is not installed (BROVAN_SQLITE_ODBC_DRIVER overrides).
std::string SqliteOdbcDriver();

class SqliteDataSource {
public:
    // Data source `name` with a serial number on the file `database` (made in the temporary folder
    // when relative).
    explicit SqliteDataSource(const std::string& name = "BrovanCentral", const std::string& database = "central.db");
    ~SqliteDataSource();
    SqliteDataSource(const SqliteDataSource&) = delete;
    SqliteDataSource& operator=(const SqliteDataSource&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& DatabasePath() const { return database_; }
    const std::string& Folder() const { return folder_; }
    // "DSN=<name>;" for a bare connection.
    std::string ConnectionString() const { return "DSN=" + name_ + ";"; }

private:
    std::string name_;
    std::string database_;
    std::string folder_;
    std::string savedIni_, savedSysIni_;
    bool hadIni_ = false, hadSysIni_ = false;
};

}  // namespace odbc::testing
